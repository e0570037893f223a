"""show-copies' command line: reads the arguments, runs the program, judges and
reports. Exit status 0 when every verdict holds, 1 when one does not, 2 when
the run cannot be shown (the reason in one line on standard error)."""

import argparse
import json
import os
import shutil
import signal
import sys

from .errors import Cannot
from .examine import examine
from .judge import judge
from .model import Run
from .render_text import render
from .start import start
from .travel import travel

USAGE_DEFAULT = "build/dev/byvalue under the source tree"


def parser(default):
    options = argparse.ArgumentParser(
        prog="show-copies",
        description="Shows the records of one run of byvalue as memory: boy before the call, "
                    "the routine's copy p, boy and boy2 after it, how the copy travelled, "
                    "and what the bytes prove.")
    options.add_argument("program", nargs="?" if default else None, default=default,
                         help="the program to run (default: %s)" % USAGE_DEFAULT
                         if default else "the program to run")
    options.add_argument("--moments", metavar="FILE",
                         help="also write what gdb read to FILE, as JSON "
                              "(tools/show_copies/model.py describes it)")
    return options


def width_and_colour(stream):
    if not stream.isatty():
        return 80, False
    columns = shutil.get_terminal_size((80, 24)).columns
    return max(60, columns), "NO_COLOR" not in os.environ


def show(path, keep=None):
    """Runs the program at path and returns (report, status); keep names a
    file for the moments as read."""
    program = examine(path)
    result = start(program)
    moments = result.moments
    if keep:
        try:
            with open(keep, "w") as file:
                json.dump(moments, file, indent=1)
        except OSError as error:
            raise Cannot("cannot write %s: %s" % (keep, error.strerror))
    if moments.get("refusal"):
        raise Cannot(moments["refusal"])
    run = Run(moments)
    judgement = judge(run)
    story = travel(run, program.arch)
    width, colour = width_and_colour(sys.stdout)
    shown = os.path.relpath(path)
    what = "%s (%s), read by %s" % (path if shown.startswith("..") else shown,
                                    program.arch.title, result.debugger)
    report = render(run, judgement, story, result.output, result.errors, width, colour, what)
    return report, 0 if judgement.holds else 1


def main(argv=None, default=None):
    # A reader that stops reading ends show-copies as it ends any other program.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    arguments = parser(default).parse_args(argv)
    try:
        if arguments.program == default and not os.path.lexists(default):
            raise Cannot("there is no file %s: build it first (cmake --workflow --preset dev)"
                         % default)
        report, status = show(arguments.program, arguments.moments)
    except Cannot as why:
        print("show-copies: %s" % why, file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("show-copies: interrupted", file=sys.stderr)
        return 2
    sys.stdout.write(report)
    sys.stdout.flush()
    return status
