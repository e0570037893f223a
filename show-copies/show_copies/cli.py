"""show-copies' command line: reads the arguments, runs the program, judges and
reports, draws or asks. Exit status 0 when every verdict holds, 1 when one does
not, 2 when the run cannot be shown or --predict cannot ask (the reason in one
line on standard error)."""

import argparse
import json
import os
import shutil
import signal
import sys

from .arches import ARCHES, by_gdb_name
from .errors import Cannot
from .examine import examine
from .judge import judge
from . import render_svg
from .model import Run
from .predict import predict
from .render_text import MIN_WIDTH, render
from .start import start
from .travel import travel

USAGE_DEFAULT = "build/dev/byvalue under the source tree"


class Options(argparse.ArgumentParser):
    def error(self, message):
        """A usage error in one line, as every refusal is, and status 2."""
        self.exit(2, "show-copies: %s (show-copies --help tells how to run it)\n" % message)


def parser(default):
    options = Options(
        prog="show-copies",
        description="Shows the records of one run of byvalue as memory: boy before the call, "
                    "the routine's copy p, boy and boy2 after it, how the copy travelled, "
                    "and what the bytes prove.")
    options.add_argument("program", nargs="?", default=default,
                         help="the program to run (default: %s)" % USAGE_DEFAULT
                         if default else "the program to run")
    options.add_argument("--moments", metavar="FILE",
                         help="also write what gdb read to FILE, as JSON "
                              "(model.py in its package describes it)")
    options.add_argument("--svg", metavar="FILE",
                         help="also draw the records as a picture in FILE (SVG): their "
                              "bytes, the changed ones marked, and where pointers point")
    options.add_argument("--predict", action="store_true",
                         help="on a terminal: before each moment is shown, ask what it "
                              "will show, then say which answers were right, and score them")
    options.add_argument("--from-moments", metavar="FILE",
                         help="for testing: show the run that --moments wrote to FILE "
                              "instead of running a program")
    return options


def width_and_colour(stream):
    if not stream.isatty():
        return 80, False
    columns = shutil.get_terminal_size((80, 24)).columns
    # An empty NO_COLOR is as none.
    return max(MIN_WIDTH, columns), not os.environ.get("NO_COLOR")


class Seen:
    """One run, read and judged: all that a renderer takes."""

    def __init__(self, moments, arch, output, errors, what):
        if moments.get("refusal"):
            raise Cannot(moments["refusal"])
        self.run = Run(moments)
        self.judgement = judge(self.run)
        self.story = travel(self.run, arch)
        self.output, self.errors, self.what = output, errors, what

    @property
    def status(self):
        return 0 if self.judgement.holds else 1


def write(path, text):
    try:
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
    except OSError as error:
        raise Cannot("cannot write %s: %s" % (path, error.strerror))


def run_program(path, keep=None):
    """Runs the program at path under gdb; keep names a file for the moments."""
    program = examine(path)
    result = start(program)
    shown = os.path.relpath(path)
    shown = path if shown.startswith("..") else shown
    if keep:
        kept = dict(result.moments, output=result.output.hex(), errors=result.errors.hex(),
                    program={"path": shown, "arch": program.arch.key,
                             "debugger": result.debugger})
        write(keep, json.dumps(kept, indent=1))
    return Seen(result.moments, program.arch, result.output, result.errors,
                "%s (%s), read by %s" % (shown, program.arch.title, result.debugger))


def replay(path):
    """The run that --moments wrote to path, as if it ran again."""
    try:
        with open(path) as file:
            moments = json.load(file)
        if moments.get("refusal"):
            raise Cannot(moments["refusal"])
        program = moments.get("program")
        arch = ARCHES[program["arch"]] if program else by_gdb_name(moments["target"]["arch"])
        if arch is None:
            raise Cannot("%s holds a run on %s, a machine show-copies does not know"
                         % (path, moments["target"]["arch"]))
        output = bytes.fromhex(moments["output"]) if "output" in moments else None
        errors = bytes.fromhex(moments.get("errors", ""))
        if program:
            what = "%s (%s), read by %s; replayed from %s" % (
                program["path"], arch.title, program["debugger"], path)
        else:
            what = "a program (%s), replayed from %s" % (arch.title, path)
        return Seen(moments, arch, output, errors, what)
    except OSError as error:
        raise Cannot("cannot read %s: %s" % (path, error.strerror))
    except (ValueError, KeyError, TypeError, AttributeError) as error:
        raise Cannot("%s is not a run that show-copies --moments wrote (%s: %s)"
                     % (path, type(error).__name__, error))


def show(arguments, default):
    if arguments.from_moments:
        return replay(arguments.from_moments)
    if arguments.program is None:
        raise Cannot("name the program to show")
    if arguments.program == default and not os.path.lexists(default):
        raise Cannot("there is no file %s: build it first (cmake --workflow --preset dev)"
                     % default)
    return run_program(arguments.program, arguments.moments)


def unwritten(why):
    """The report cannot be written: says why, and sends what is left of it
    nowhere, so that Python's last flush at exit does not fail again."""
    print("show-copies: cannot write the report: %s" % why, file=sys.stderr)
    if sys.stdout is not None:
        try:
            os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        except OSError:
            pass
    return 2


def main(argv=None, default=None):
    # A reader that stops reading ends show-copies as it ends any other program.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    options = parser(default)
    arguments = options.parse_args(argv)
    if arguments.from_moments and (arguments.moments or arguments.program != default):
        options.error("--from-moments shows a recorded run: it takes no program and "
                      "no --moments")
    if sys.stdout is None:
        return unwritten("standard output is closed")
    if arguments.predict and not (sys.stdin is not None and sys.stdin.isatty() and
                                  sys.stdout.isatty()):
        print("show-copies: --predict asks questions: run it on a terminal", file=sys.stderr)
        return 2
    try:
        seen = show(arguments, default)
        width, colour = width_and_colour(sys.stdout)
        if arguments.svg:
            write(arguments.svg, render_svg.render(seen.run, seen.judgement, seen.story,
                                                   seen.what))
        if arguments.predict:
            return predict(seen, width, colour, sys.stdin, sys.stdout)
        report = render(seen.run, seen.judgement, seen.story, seen.output, seen.errors,
                        width, colour, seen.what)
    except Cannot as why:
        print("show-copies: %s" % why, file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("show-copies: interrupted", file=sys.stderr)
        return 2
    try:
        sys.stdout.write(report)
        sys.stdout.flush()
    except OSError as error:
        return unwritten(error.strerror)
    return seen.status
