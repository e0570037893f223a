"""Runs recorded by show-copies --moments, for the tests that need no gdb: one
per target for the program itself, and the examples' and fixtures' runs. Each
recording names its own target; a test may change its JSON (a function applied
to it) before it becomes a Run or a Seen."""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "show-copies")
sys.path.insert(0, TOOL)

from show_copies.model import Run  # noqa: E402
from show_copies.seen import Seen  # noqa: E402

MOMENTS = os.path.join(HERE, "moments")
# The program's own runs, one per target.
PROGRAMS = ["x86-64", "i386", "aarch64", "armhf", "s390x", "windows-x86"]
# The three verdicts of the program's own run, as the README gives them.
with open(os.path.join(HERE, "verdicts.txt"), encoding="utf-8") as _file:
    VERDICTS = _file.read().splitlines()
DISTINCT, UNCHANGED, RETURNED = VERDICTS
# Every recording there is.
RECORDINGS = sorted(name[:-len(".json")] for name in os.listdir(MOMENTS)
                    if name.endswith(".json"))


def path(name):
    return os.path.join(MOMENTS, name + ".json")


def moments(name, change=None):
    """The JSON as recorded (a fresh copy each time), changed by change."""
    with open(path(name), encoding="utf-8") as file:
        data = json.load(file)
    if change is not None:
        change(data)
    return data


def run(name, change=None):
    return Run(moments(name, change))


def seen(name, change=None):
    """The Seen of a recording, as --from-moments makes it, without a file."""
    data = moments(name, change)
    program = data["program"]
    return Seen(data, bytes.fromhex(data["output"]), bytes.fromhex(data["errors"]),
                "%s, read by %s" % (program["path"], program["debugger"]))


def record(data, moment, variable=None, role=None):
    """The record of variable (or the one in role) at moment, in the JSON."""
    for found in data["moments"]:
        if found["name"] == moment:
            for one in found["records"]:
                if variable in (None, one["variable"]) and role in (None, one["role"]):
                    return one
    raise KeyError((moment, variable, role))


def region(data, moment, variable, index=0):
    """A region of memory that the record's pointers led to, in the JSON."""
    return record(data, moment, variable)["regions"][index]


def part(data, path, key=None):
    """The part at path of the type key (the first parameter's by default)."""
    key = key or data["parameters"][0]["type"]
    for one in data["types"][key]["parts"]:
        if one["path"] == path:
            return one
    raise KeyError((key, path))


def set_byte(data, moment, variable, offset, value):
    """Sets the byte at offset in the record of variable at moment."""
    one = record(data, moment, variable)
    raw = bytearray.fromhex(one["bytes"])
    raw[offset] = value
    one["bytes"] = raw.hex()
