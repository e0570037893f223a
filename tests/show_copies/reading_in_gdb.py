"""Runs inside gdb: reads one run with show-copies' reader, as the tool does,
noting gdb's own line and function at each moment the reader stops at, and
writes both as JSON where READING_RESULT names. The settings come as JSON in
READING_SETTINGS. test_reader.py starts it and judges what it wrote."""

import json
import os
import sys

import gdb

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "show-copies"))

from show_copies import reader  # noqa: E402

settings = json.loads(os.environ["READING_SETTINGS"])
seen = []


def trace(moment):
    frame = gdb.selected_frame()
    seen.append({"moment": moment, "line": frame.find_sal().line,
                 "function": frame.function().name if frame.function() else None,
                 # gdb's own unwinding of the frame, for the frames' names.
                 "info_frame": gdb.execute("info frame", to_string=True)})


reader.settle()
gdb.execute("set startup-with-shell off")
reading = reader.Reading(settings)
reading.trace = trace
try:
    out = reading.read()
    reading.add_frames(out)
    found = {"out": out, "seen": seen}
except Exception as error:      # the test reports any failure as it is
    found = {"failed": "%s: %s" % (type(error).__name__, error), "seen": seen}
with open(os.environ["READING_RESULT"], "w") as file:
    json.dump(found, file)
