#!/usr/bin/env python3
"""Checks the answers that the README gives to its exercises.

Usage: readme_answers.py README TOOL COMPILER COMPILER-ID [--emulator WORD]...
                         [--program NAME=PATH]...

Each code block in README after a mark
    <!-- output of examples/NAME.cpp -->
is, byte for byte, what every program given as NAME writes (run through the
emulator's words, if any). After
    <!-- show-copies on examples/NAME.cpp says -->
each line of the block is a line of what TOOL reports on every program given
as NAME (where TOOL says that what it needs, such as gdb, is not installed,
the check is skipped, and so is the whole, unless one fails). After
    <!-- the compiler on examples/NAME.cpp says -->
the example must not compile, and with GCC (COMPILER-ID GNU) each line of the
block is in what the compiler says. Every mark must be checked.
"""

import argparse
import os
import re
import subprocess
import sys

MARK = re.compile(r"^\s*<!-- (output of|show-copies on|the compiler on) examples/(\w+)\.cpp"
                  r"(?: says)? -->$")


def blocks(readme):
    """(kind, name, line number, lines) for each marked block."""
    lines = open(readme, encoding="utf-8").read().split("\n")
    found = []
    for i, line in enumerate(lines):
        mark = MARK.match(line)
        if not mark:
            continue
        fence = lines[i + 1]
        indent = len(fence) - len(fence.lstrip())
        if fence.strip() != "```":
            sys.exit("README:%d: no plain code block after the mark" % (i + 1))
        end = lines.index(" " * indent + "```", i + 2)
        found.append((mark.group(1), mark.group(2), i + 1,
                      [text[indent:] for text in lines[i + 2:end]]))
    return found


def same_lines(want, got):
    """Whether each wanted line is a whole line of got, spacing aside."""
    have = {" ".join(line.split()) for line in got.splitlines()}
    return [line for line in want if " ".join(line.split()) not in have]


class Missing(Exception):
    """A check cannot run: what it needs is not installed."""


def check(kind, name, lines, args, programs):
    if kind != "the compiler on" and name not in programs:
        return "no program given for examples/%s.cpp" % name
    if kind == "output of":
        want = "\n".join(lines) + "\n"
        for program in programs[name]:
            run = subprocess.run(args.emulator + [program], capture_output=True, timeout=60)
            if run.stdout.decode("latin-1") != want or run.returncode != 0:
                return "%s writes (status %d):\n%s" % (
                    program, run.returncode, run.stdout.decode("latin-1"))
        return None
    if kind == "show-copies on":
        for program in programs[name]:
            run = subprocess.run([args.tool, program], capture_output=True,
                                 timeout=60, env=dict(os.environ, NO_COLOR="1"))
            need = re.fullmatch(r"show-copies: ([^\n]* \(apt-get install [^)\n]+\))\n",
                                run.stderr.decode("utf-8", "replace"))
            if need:
                raise Missing(need.group(1))
            missing = same_lines(lines, run.stdout.decode("utf-8", "replace"))
            if missing:
                return "show-copies on %s does not say:\n%s\nIt said:\n%s" % (
                    program, "\n".join(missing), run.stdout.decode("utf-8", "replace"))
        return None
    source = os.path.join(os.path.dirname(args.readme), "examples", name + ".cpp")
    run = subprocess.run([args.compiler, "-fsyntax-only", source], capture_output=True,
                         timeout=120, env=dict(os.environ, LC_ALL="C"))
    if run.returncode == 0:
        return "%s compiles" % source
    # Each message without the file:line:column that starts it (the path may hold spaces).
    said = re.sub(r"^.*?:\d+:\d+: ", "", run.stderr.decode("utf-8", "replace"), flags=re.M)
    missing = same_lines(lines, said) if args.compiler_id == "GNU" else []
    if missing:
        return "the compiler does not say:\n%s\nIt said:\n%s" % ("\n".join(missing), said)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("readme")
    parser.add_argument("tool")
    parser.add_argument("compiler")
    parser.add_argument("compiler_id")
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("--program", action="append", default=[])
    args = parser.parse_args()
    programs = {}
    for given in args.program:
        name, path = given.split("=", 1)
        programs.setdefault(name, []).append(path)

    found = blocks(args.readme)
    if not found:
        sys.exit("README has no marked answers")
    failed, missing = 0, None
    for kind, name, line, lines in found:
        try:
            fault = check(kind, name, lines, args, programs)
        except Missing as why:
            missing = str(why)
            print("skip README:%d: %s examples/%s.cpp: %s" % (line, kind, name, why))
            continue
        if fault:
            failed = 1
            print("FAIL README:%d (%s examples/%s.cpp): %s" % (line, kind, name, fault))
        else:
            print("ok   README:%d: %s examples/%s.cpp" % (line, kind, name))
    if missing and not failed:
        print("skipped: %s" % missing)
        return 77
    return failed


if __name__ == "__main__":
    sys.exit(main())
