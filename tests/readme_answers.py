#!/usr/bin/env python3
"""Checks the answers that the README gives to its exercises, and its sample
reports.

Usage: readme_answers.py README TOOL COMPILER COMPILER-ID [--emulator WORD]...
                         [--program NAME=PATH]... [--report NAME=PATH]...
                         [--carried-by FILE]...

Each code block in README after a mark
    <!-- output of DIR/NAME.cpp -->
is, byte for byte, what every program given as NAME writes (run through the
emulator's words, if any). After
    <!-- show-copies [OPTION...] on DIR/NAME.cpp says -->
each line of the block but "[...]" (lines left out) is a line of what TOOL,
given the OPTIONs, reports on every program given as NAME (where TOOL says
that what it needs, such as gdb, is not installed, the check is skipped, and
so is the whole, unless one fails). After
    <!-- the compiler on DIR/NAME.cpp says -->
the source DIR/NAME.cpp (beside README) must not compile, and with GCC
(COMPILER-ID GNU) each line of the block is in what the compiler says.

After
    <!-- report of show-copies on NAME -->
the block is a sample report: its first line is the command, "$ TOOL-PATH
[OPTION...] [PROGRAM]" (PROGRAM is build/dev/byvalue if it is left out).
TOOL runs from README's folder with those options on the program given as
NAME by --report (under the name PROGRAM when that is the same file), and
the rest of the block must be its report, line for line, with every address
(0x...) masked in both, and the bytes of a pointer, which are an address too;
a line "[...]" stands for any number of the report's lines. With --predict
it runs on a terminal of 80 columns, and each question that the block shows
answered ("... [y/n] ANSWER") gets that answer, in turn. The reports are of
one build: without any --report they are not checked, and the run says so.

With --carried-by FILE, each answer block (not the reports), and each block
    <!-- quoted from tests/... -->
(a program of the tests, which the packages do not hold), is also in FILE,
as a run of its lines at any indent: FILE gives the same answers.

Every other mark must be checked.
"""

import argparse
import os
import re
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "show_copies"))
from terminal import converse  # noqa: E402

MARK = re.compile(r"^\s*<!-- (?:(output of|the compiler on)|show-copies((?: \S+)*?) on) "
                  r"(\S+/(\w+)\.cpp)(?: says)? -->$")
REPORT = re.compile(r"^\s*<!-- report of show-copies on (\w+) -->$")
QUOTED = re.compile(r"^\s*<!-- quoted from (tests/\S+) -->$")
ADDRESS = re.compile(r"0x[0-9a-f]+")
POINTER_ROW = re.compile(r"^(.*? {2})((?:[0-9a-f]{2} )+)( +0x[0-9a-f]+)$")
ELIDED = "[...]"
END = "(the end of the report)"
DEFAULT_PROGRAM = "build/dev/byvalue"
# The tool's options that take a value, and those that would write a file.
VALUED = {"--call", "--color", "--colour", "--svg", "--moments", "--from-moments", "--html"}
WRITES = {"--svg", "--moments", "--html"}
ANSWERED = re.compile(r"^.*\[y/n\] (\S+)$")


class Block:
    """A marked code block: its kind ("output of", "show-copies on", "the
    compiler on" or "report"), the program's NAME, the source's path (beside
    README) or None, the tool's options from the mark, its line number and
    its lines."""

    def __init__(self, kind, name, source, options, line, lines):
        self.kind, self.name, self.source, self.options = kind, name, source, options
        self.line, self.lines = line, lines

    def title(self):
        return "%s %s" % (self.kind, self.source or self.name)


def blocks(readme):
    """Each marked block of README, in order."""
    with open(readme, encoding="utf-8") as file:
        lines = file.read().split("\n")
    found = []
    for i, line in enumerate(lines):
        answer, report, quoted = MARK.match(line), REPORT.match(line), QUOTED.match(line)
        if not answer and not report and not quoted:
            if "<!-- " in line and re.search(r"<!-- (output|show-copies|the compiler|report)",
                                             line):
                sys.exit("README:%d: a mark that this check does not know: %s" % (i + 1, line))
            continue
        fence = lines[i + 1] if i + 1 < len(lines) else ""
        indent = len(fence) - len(fence.lstrip())
        if fence.strip() != ("```cpp" if quoted else "```"):
            sys.exit("README:%d: no plain code block after the mark" % (i + 1))
        end = lines.index(" " * indent + "```", i + 2)
        text = [row[indent:] for row in lines[i + 2:end]]
        if report:
            found.append(Block("report", report.group(1), None, [], i + 1, text))
        elif quoted:
            found.append(Block("quoted", None, quoted.group(1), [], i + 1, text))
        else:
            kind = answer.group(1) or "show-copies on"
            found.append(Block(kind, answer.group(4), answer.group(3),
                               (answer.group(2) or "").split(), i + 1, text))
    return found


def same_lines(want, got):
    """The wanted lines that are not whole lines of got, spacing aside ("[...]"
    stands for lines left out)."""
    have = {" ".join(line.split()) for line in got.splitlines()}
    return [line for line in want if line.strip() != ELIDED and " ".join(line.split()) not in have]


def masked(lines):
    """The lines with every address masked, and the bytes of a row whose
    value is an address (a pointer's), which are that address too."""
    rows = []
    for line in lines:
        pointer = POINTER_ROW.match(line)
        if pointer:
            line = (pointer.group(1) + re.sub(r"[0-9a-f]{2}", "..", pointer.group(2))
                    + pointer.group(3))
        rows.append(ADDRESS.sub("0x...", line).rstrip())
    return rows


def unmatched(pattern, report):
    """None when pattern (lines, "[...]" standing for any number of lines) is
    report (lines); else the first line of the pattern that does not follow."""
    pieces = [[]]
    for line in pattern:
        if line == ELIDED:
            pieces.append([])
        else:
            pieces[-1].append(line)
    if len(pieces) == 1:
        for want, got in zip(pattern + [END], report + [END]):
            if want != got:
                return want
        return None
    head, middle, tail = pieces[0], pieces[1:-1], pieces[-1]
    for want, got in zip(head, report + [END]):
        if want != got:
            return want
    at = len(head)
    for piece in middle:
        for start in range(at, len(report) - len(piece) + 1):
            if report[start:start + len(piece)] == piece:
                at = start + len(piece)
                break
        else:
            return piece[longest_run(piece, report, at)]
    if tail and (len(report) - len(tail) < at or report[len(report) - len(tail):] != tail):
        return tail[0]
    return None


def longest_run(piece, report, at):
    """How many of piece's first lines follow one another in report, from at
    on, at the most: where the piece goes astray."""
    best = 0
    for start in range(at, len(report)):
        run = 0
        while run < len(piece) and start + run < len(report) and \
                report[start + run] == piece[run]:
            run += 1
        best = max(best, run)
    return min(best, len(piece) - 1)


class Missing(Exception):
    """A check cannot run: what it needs is not installed."""


def missing_tool(errors):
    need = re.fullmatch(r"show-copies: ([^\n]* \(apt-get install [^)\n]+\))\n", errors)
    if need:
        raise Missing(need.group(1))


def tool_env():
    return dict(os.environ, NO_COLOR="1")


def check_report(block, args, reports):
    if not block.lines or not block.lines[0].startswith("$ "):
        return "the block's first line is not the command ($ ...)"
    words = shlex.split(block.lines[0][2:])
    options, program, i = [], DEFAULT_PROGRAM, 1
    while i < len(words):
        if words[i] in WRITES:
            return "a sample report's command may not write files (%s)" % words[i]
        if words[i] in VALUED and i + 1 < len(words):
            options += words[i:i + 2]
            i += 2
        elif words[i].startswith("-"):
            options.append(words[i])
            i += 1
        elif i == len(words) - 1:
            program = words[i]
            i += 1
        else:
            return "cannot tell the program from the options in: %s" % block.lines[0]
    root = os.path.dirname(os.path.abspath(args.readme))
    for given in reports[block.name]:
        named = os.path.join(root, program)
        path = program if os.path.exists(named) and os.path.samefile(named, given) else given
        command = [args.tool] + options + [path]
        if "--predict" in options:
            answers = [m.group(1) for m in map(ANSWERED.match, block.lines) if m]
            cwd = os.getcwd()
            os.chdir(root)
            try:
                said = converse(command, answers, tool_env(), 80, 90)
            finally:
                os.chdir(cwd)
            status, out, errors = said.status, said.screen, said.errors
        else:
            run = subprocess.run(command, capture_output=True, timeout=90, cwd=root,
                                 env=tool_env())
            status = run.returncode
            out = run.stdout.decode("utf-8", "replace")
            errors = run.stderr.decode("utf-8", "replace")
        missing_tool(errors)
        if status not in (0, 1):
            return "show-copies on %s exits %d: %s" % (given, status, errors.strip())
        if path != program:
            out = out.replace(path, program)
        report = masked(out.rstrip("\n").split("\n"))
        fault = unmatched(masked(block.lines[1:]), report)
        if fault is not None:
            return "the report of %s does not go on with:\n%s\nIt is:\n%s" % (
                given, fault, "\n".join(report))
    return None


def check(block, args, programs, reports):
    if block.kind == "report":
        if block.name not in reports:
            return "no program given for the report of %s" % block.name
        return check_report(block, args, reports)
    if block.kind != "the compiler on" and block.name not in programs:
        return "no program given for %s" % block.source
    if block.kind == "output of":
        want = "\n".join(block.lines) + "\n"
        for program in programs[block.name]:
            run = subprocess.run(args.emulator + [program], capture_output=True, timeout=60)
            if run.stdout.decode("latin-1") != want or run.returncode != 0:
                return "%s writes (status %d):\n%s" % (
                    program, run.returncode, run.stdout.decode("latin-1"))
        return None
    if block.kind == "show-copies on":
        for program in programs[block.name]:
            run = subprocess.run([args.tool] + block.options + [program], capture_output=True,
                                 timeout=60, env=tool_env())
            missing_tool(run.stderr.decode("utf-8", "replace"))
            missing = same_lines(block.lines, run.stdout.decode("utf-8", "replace"))
            if missing:
                return "show-copies on %s does not say:\n%s\nIt said:\n%s" % (
                    program, "\n".join(missing), run.stdout.decode("utf-8", "replace"))
        return None
    source = os.path.join(os.path.dirname(args.readme), block.source)
    run = subprocess.run([args.compiler, "-fsyntax-only", source], capture_output=True,
                         timeout=120, env=dict(os.environ, LC_ALL="C"))
    if run.returncode == 0:
        return "%s compiles" % source
    # Each message without the file:line:column that starts it (the path may hold spaces).
    said = re.sub(r"^.*?:\d+:\d+: ", "", run.stderr.decode("utf-8", "replace"), flags=re.M)
    missing = same_lines(block.lines, said) if args.compiler_id == "GNU" else []
    if missing:
        return "the compiler does not say:\n%s\nIt said:\n%s" % ("\n".join(missing), said)
    return None


def carried(found, path):
    """The answer blocks that the file at path does not give as they are."""
    with open(path, encoding="utf-8") as file:
        lines = [line.strip() for line in file.read().split("\n")]
    absent = []
    for block in found:
        want = [line.strip() for line in block.lines]
        if block.kind != "report" and not any(
                lines[i:i + len(want)] == want for i in range(len(lines) - len(want) + 1)):
            absent.append(block)
    return absent


def named(pairs):
    found = {}
    for given in pairs:
        name, path = given.split("=", 1)
        found.setdefault(name, []).append(path)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("readme")
    parser.add_argument("tool")
    parser.add_argument("compiler")
    parser.add_argument("compiler_id")
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("--program", action="append", default=[])
    parser.add_argument("--report", action="append", default=[])
    parser.add_argument("--carried-by", action="append", default=[])
    args = parser.parse_args()
    args.tool = os.path.abspath(args.tool)
    programs, reports = named(args.program), named(args.report)

    found = blocks(args.readme)
    if not found:
        sys.exit("README has no marked answers")
    failed, missing = 0, None
    for block in found:
        if block.kind == "quoted":
            continue    # readme_quotes.sh checks it against its source
        if block.kind == "report" and not reports:
            print("---  README:%d: %s: not checked on this build (no --report)"
                  % (block.line, block.title()))
            continue
        try:
            fault = check(block, args, programs, reports)
        except Missing as why:
            missing = str(why)
            print("skip README:%d: %s: %s" % (block.line, block.title(), why))
            continue
        if fault:
            failed = 1
            print("FAIL README:%d (%s): %s" % (block.line, block.title(), fault))
        else:
            print("ok   README:%d: %s" % (block.line, block.title()))
    for path in args.carried_by:
        absent = carried(found, path)
        for block in absent:
            failed = 1
            print("FAIL %s does not give the answer of README:%d (%s):\n%s"
                  % (path, block.line, block.title(), "\n".join(block.lines)))
        if not absent:
            print("ok   %s gives the README's answers" % path)
    if missing and not failed:
        print("skipped: %s" % missing)
        return 77
    return failed


if __name__ == "__main__":
    sys.exit(main())
