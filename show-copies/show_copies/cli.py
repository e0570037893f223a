"""show-copies' command line: reads the arguments, runs the program (or reads a
recording), and hands the Seen run to the report, the picture or the
questions. Exit status 0 when every verdict holds, 1 when one is proven not
to, 2 when the run cannot be shown truthfully or the questions cannot be
asked (the reason in one line on standard error)."""

import argparse
import importlib
import json
import os
import re
import shutil
import signal
import sys
import textwrap
import threading

from .errors import Broken, Cannot
from .examine import examine
from .start import start
from .words import MIN_WIDTH, visible

# What shows a run, loaded while gdb reads it (see run_program): then the
# learner does not wait for both, one after the other.
SHOWING = ("show_copies.seen", "show_copies.render_text")

DEFAULT_CALL = "modify_by_value"
USAGE_DEFAULT = "build/dev/byvalue under the source tree"


class Options(argparse.ArgumentParser):
    def error(self, message):
        """A usage error in one line, as every refusal is, and status 2."""
        self.exit(2, "show-copies: %s (show-copies --help tells how to run it)\n"
                  % visible(message))


def parser(default):
    options = Options(
        prog="show-copies",
        description="Runs a C++ program under gdb and shows, as bytes in memory, the records "
                    "of the first call of a function that takes a record by value: the "
                    "caller's argument before the call, the routine's copy before it returns, "
                    "the argument and the record that keeps the result after the call, how "
                    "the copy travelled, and what the bytes prove.")
    # No defaults here: main applies them, so that it sees what was named.
    options.add_argument("program", nargs="?",
                         help="the program to run, built with -O0 -g (default: %s)"
                         % USAGE_DEFAULT if default else "the program to run, built with -O0 -g")
    options.add_argument("more", nargs="*", metavar="PROGRAM",
                         help="with --html: more builds of the same sources, each a run on "
                              "the page")
    options.add_argument("--call", metavar="FUNCTION",
                         help="the function whose first call to show: its name, its qualified "
                              "name (ns::f) or its signature (f(point)) (default: %s)"
                              % DEFAULT_CALL)
    options.add_argument("--moments", metavar="FILE",
                         help="also write what gdb read to FILE, as JSON")
    options.add_argument("--svg", metavar="FILE",
                         help="also draw the records as a picture in FILE (SVG): their "
                              "bytes, the changed ones marked, and where pointers point")
    options.add_argument("--html", metavar="FILE",
                         help="also write a lesson page to FILE (HTML, self-contained): the "
                              "source, the moments one step at a time, questions first if "
                              "asked, a worksheet to print; for each program or recording")
    options.add_argument("--predict", action="store_true",
                         help="on a terminal: before each moment is shown, ask what it "
                              "will show, then say which answers were right, and score them")
    options.add_argument("--frames", action="store_true",
                         help="also show the stack at each moment as frames: where each "
                              "frame begins and ends, its return address, saved registers "
                              "and variables, as the program's own frame and debug "
                              "information name them")
    options.add_argument("--color", "--colour", choices=["auto", "always", "never"],
                         default="auto",
                         help="mark changed bytes and failed verdicts in colour: on a "
                              "terminal (auto, unless NO_COLOR is set and not empty, or TERM "
                              "is dumb), always, or never")
    options.add_argument("--from-moments", metavar="FILE", action="append",
                         help="show the run that --moments wrote to FILE instead of running "
                              "a program (with --html, again for each run on the page)")
    return options


def width_and_colour(stream, choice="auto"):
    """The report's width and whether it has colour: a terminal's own width,
    else 80; colour as the choice says, auto on a terminal unless NO_COLOR is
    set (and not empty) or TERM is dumb."""
    tty = stream.isatty()
    width = max(MIN_WIDTH, shutil.get_terminal_size((80, 24)).columns) if tty else 80
    if choice == "always":
        return width, True
    if choice == "never":
        return width, False
    return width, tty and not os.environ.get("NO_COLOR") and os.environ.get("TERM") != "dumb"


def write(path, text):
    try:
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
    except OSError as error:
        raise Cannot("cannot write %s: %s" % (visible(path), error.strerror))


def run_program(path, function, keep=None):
    """Runs the program at path under gdb; keep names a file for the moments."""
    program = examine(path)
    loading = threading.Thread(target=lambda: [importlib.import_module(name)
                                               for name in SHOWING], daemon=True)
    loading.start()
    result = start(program, function)
    loading.join()
    from .seen import ran, recording
    if keep:
        write(keep, json.dumps(recording(result, program), indent=1))
    return ran(result, program)


def show(arguments, default):
    if arguments.from_moments:
        from .seen import replay
        return replay(arguments.from_moments)
    program = default if arguments.program is None else arguments.program
    if program is None:
        raise Cannot("name the program to show")
    if arguments.program is None and not os.path.lexists(default):
        raise Cannot("there is no file %s: build it first (cmake --workflow --preset dev)"
                     % visible(default))
    call = DEFAULT_CALL if arguments.call is None else arguments.call
    return run_program(program, call, arguments.moments)


def page(arguments, default):
    """--html: every run read or recorded, the page of them all, and their
    reports one after another; the worst run's status."""
    from .render_text import render
    from .seen import replay
    if arguments.recordings:
        seens = [replay(path) for path in arguments.recordings]
    else:
        call = DEFAULT_CALL if arguments.call is None else arguments.call
        seens = [show(arguments, default)] + [run_program(path, call)
                                              for path in arguments.more]
    from . import render_html, render_svg      # only what is asked for is loaded
    width, colour = width_and_colour(sys.stdout, arguments.color)
    if arguments.svg:
        write(arguments.svg, render_svg.render(seens[0]))
    write(arguments.html, render_html.render(seens))
    report = "\n".join(render(seen, width, colour) for seen in seens)
    try:
        sys.stdout.write(report)
        sys.stdout.flush()
    except OSError as error:
        return unwritten(error.strerror)
    return max(seen.status for seen in seens)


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


# A refusal takes three lines of an 80-column terminal at the most.
REFUSAL_MOST = 3 * 80


def refusal(why):
    """The refusal's one line, its middle left out (for " ... ") where it
    would take more than three lines of a terminal: its start says what
    could not be done, its end why."""
    line = "show-copies: %s" % why
    if len(line) <= REFUSAL_MOST:
        return line
    # A type's template arguments first, then the folders of long paths:
    # the reason stays whole, and its length does not hang on where the
    # program lies.
    line = templates_shortened(line)
    if len(line) <= REFUSAL_MOST:
        return line
    line = FOLDERS.sub(r".../\1", line)
    if len(line) <= REFUSAL_MOST:
        return line
    # Then the longer of what could not be done and its reason (after the
    # first ": "), by as much as it must, so that both still show.
    said, colon, reason = line[len("show-copies: "):].partition(": ")
    excess = len(line) - REFUSAL_MOST + len(" ... ")
    longer = said if len(said) >= len(reason) else reason
    if colon and len(longer) - excess >= 80:
        middle = (len(longer) - excess) // 2
        head, tail = longer[:middle], longer[len(longer) - (len(longer) - excess - middle):]
        cut = between_words(head, tail)
        return "show-copies: " + (cut + colon + reason if longer is said else
                                  said + colon + cut)
    half = (REFUSAL_MOST - len(" ... ")) // 2
    return between_words(line[:half], line[-half:])


def between_words(head, tail):
    """head " ... " tail, cut between words where a word ends near the cut."""
    space = head.rfind(" ")
    head = head[:space] if space > len(head) - 20 else head
    space = tail.find(" ")
    tail = tail[space + 1:] if 0 <= space < 20 else tail
    return head + " ... " + tail


# An absolute path's folders, before its last name.
FOLDERS = re.compile(r"(?<![\w.])/(?:[^\s/:,()]+/)+([^\s/:,()]+)")


def templates_shortened(line):
    """line with each long list of a template's arguments written <...>, from
    the outermost in (std::basic_string<...>)."""
    out, depth, start = [], 0, 0
    for at, char in enumerate(line):
        if char == "<":
            if depth == 0:
                start = at
            depth += 1
        elif char == ">" and depth:
            depth -= 1
            if depth == 0:
                inside = line[start:at + 1]
                out.append("<...>" if len(inside) > 12 else inside)
            continue
        if depth == 0:
            out.append(char)
    if depth:
        out.append(line[start:])        # a "<" that nothing closes: as it is
    return "".join(out)


def refuse(why):
    """Says why on standard error, in one line; on a terminal, in lines of its
    width, cut between words."""
    line = refusal(why)
    if sys.stderr is not None and sys.stderr.isatty():
        width = width_and_colour(sys.stderr)[0]
        line = "\n".join(textwrap.wrap(line, width, subsequent_indent="  ",
                                       break_on_hyphens=False)) or line
    print(line, file=sys.stderr)
    return 2


def main(argv=None, default=None):
    # A reader that stops reading ends show-copies as it ends any other program.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    options = parser(default)
    arguments = options.parse_args(argv)
    # --from-moments names one recording, or with --html one for each run.
    arguments.recordings = arguments.from_moments or []
    arguments.from_moments = arguments.recordings[0] if arguments.recordings else None
    several = len(arguments.recordings) > 1 or arguments.more
    if several and not arguments.html:
        options.error("unrecognized arguments: %s (only --html shows several runs)"
                      % " ".join(arguments.more or arguments.recordings[1:]))
    if arguments.html and (arguments.predict or several and (arguments.svg or
                                                             arguments.moments)):
        options.error("--html writes a page of its own: it takes no --predict, and with "
                      "several runs no --svg and no --moments")
    if arguments.from_moments and (arguments.moments or arguments.program is not None or
                                   arguments.more or arguments.call is not None):
        options.error("--from-moments shows a recorded run: it takes no program, no --call "
                      "and no --moments")
    if sys.stdout is None:
        return unwritten("standard output is closed")
    if arguments.predict and not (sys.stdin is not None and sys.stdin.isatty() and
                                  sys.stdout.isatty()):
        return refuse("--predict asks questions: run it on a terminal")
    try:
        if arguments.html:
            return page(arguments, default)
        seen = show(arguments, default)
        width, colour = width_and_colour(sys.stdout, arguments.color)
        if arguments.svg:
            from . import render_svg
            write(arguments.svg, render_svg.render(seen))
        if arguments.predict:
            from .predict import predict
            return predict(seen, width, colour, sys.stdin, sys.stdout)
        from .render_text import render
        report = render(seen, width, colour)
        if arguments.frames:
            from .render_frames import render as frames_text
            report += frames_text(seen, width)
    except Cannot as why:
        return refuse(why)
    except Broken as why:
        return refuse("gdb's reading of the run is not whole: %s" % why)
    except KeyboardInterrupt:
        return refuse("interrupted")
    try:
        sys.stdout.write(report)
        sys.stdout.flush()
    except OSError as error:
        return unwritten(error.strerror)
    return seen.status
