"""Runs the show-copies case table of a build tree twice: as ctest runs it, and
again from another working directory, with a larger environment, the C
library's malloc filling what it hands out and its string functions chosen
as for an older CPU. A report that rests on memory the program never set, on
the CPU, the path or the environment's size then differs; only addresses may
(the stack moves with the environment), and the bytes of a record that
nothing set, which are shown as they lay.

Usage: rerun_cases.py BUILD_DIR [-j JOBS] [--measure FOLDER]
Exits 1, showing both reports, if any case's status or report differs beyond
its addresses and bytes. --measure: the first runs measure the tool's line
coverage into FOLDER (SHOW_COPIES_COVERAGE), as CI's coverage step has it.
rerun_cases.py BUILD_DIR --tool SHOW_COPIES runs the table once, with another
show-copies (an installed one) in the tree's place, and exits 1 if a case
fails with it."""

import argparse
import concurrent.futures
import difflib
import json
import os
import re
import subprocess
import sys
import tempfile

# Far more than any variable the tests set, so that the stack moves by pages.
PADDING = "x" * 5000
# glibc fills each block that malloc hands out with this byte's complement;
# and takes other string functions than this CPU's best, which leave other
# bytes on the stack, as another CPU's do.
PERTURB = "165"
TUNABLES = "glibc.cpu.hwcaps=-AVX2,-AVX512F,-ERMS,-AVX_Fast_Unaligned_Load,-Fast_Unaligned_Copy," \
    "-AVX,-SSE4_2"
ADDRESS = re.compile(r"0x[0-9a-f]+")
# A row of a record's bytes: its offset and name (or *NAME, or nothing where
# it goes on), the bytes, and then, two spaces on, what they hold.
ROW = re.compile(r"^(\s+(?:\+\d+\s+\S+|\*+\S+)?\s+)((?:[0-9a-f]{2} )*[0-9a-f]{2})(?=\s{2,}|$)",
                 re.M)


def cases(build):
    listed = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1",
                             "-R", r"^show_copies\.case_"],
                            stdout=subprocess.PIPE, check=True).stdout
    for test in json.loads(listed)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = dict(v.split("=", 1) for v in properties.get("ENVIRONMENT", []))
        yield test["name"], test["command"], properties.get("WORKING_DIRECTORY", build), env


def masked(report, where):
    """The report without whitespace, with paths in the folder where (the
    first run's) made relative to it, as the first run names them, and each
    address and each byte of a record masked: a record's padding, and the bytes of a
    copy that its constructor leaves alone, hold what the stack held, which is
    shown as it was and moves with the environment. What the bytes are taken
    to hold, and every word said of them, must be the same."""
    report = ROW.sub(lambda row: row.group(1) + " ".join("..." for _ in row.group(2).split()),
                     report)
    # The program and its sources are named as the working directory reaches them.
    # Whitespace goes: a path as long as a line is wrapped within it.
    squeezed = "".join(report.split()).replace(where.rstrip("/") + "/", "")
    return ADDRESS.sub("0x?", squeezed)


def run(command, cwd, env):
    done = subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def both(case, elsewhere, measure):
    name, command, cwd, extra = case
    env = dict(os.environ, **extra)
    first = run(command, cwd, dict(env, SHOW_COPIES_COVERAGE=measure) if measure else env)
    second = run(command, elsewhere, dict(env, BYVALUE_PADDING=PADDING, MALLOC_PERTURB_=PERTURB,
                                          GLIBC_TUNABLES=TUNABLES))
    return name, first, second, cwd


def with_tool(case, tool):
    """The case run once with tool in the place of the tree's show-copies."""
    name, command, cwd, extra = case
    at = next(i for i, word in enumerate(command) if word.endswith("run_tool.py")) + 1
    return name, run(command[:at] + [tool] + command[at + 1:], cwd, dict(os.environ, **extra))


def main():
    options = argparse.ArgumentParser()
    options.add_argument("build")
    options.add_argument("-j", "--jobs", type=int, default=os.cpu_count())
    options.add_argument("--tool")
    options.add_argument("--measure", metavar="FOLDER")
    arguments = options.parse_args()
    table = list(cases(os.path.abspath(arguments.build)))
    if not table:
        print("rerun_cases.py: %s has no show-copies case" % arguments.build, file=sys.stderr)
        return 2
    if arguments.tool:
        tool = os.path.abspath(arguments.tool)
        failed = []
        with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
            for name, (status, said) in pool.map(lambda c: with_tool(c, tool), table):
                if status != 0:
                    failed.append(name)
                    print("FAILS with %s: %s\n%s" % (tool, name, said))
        print("%d of %d cases in %s pass with %s"
              % (len(table) - len(failed), len(table), arguments.build, tool))
        return 1 if failed else 0
    differ, unset = [], 0
    with tempfile.TemporaryDirectory(prefix="another working directory, ") as elsewhere:
        with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
            runs = pool.map(lambda case: both(case, elsewhere, arguments.measure), table)
            for name, first, second, cwd in runs:
                unset += ADDRESS.sub("", first[1]) != ADDRESS.sub("", second[1])
                if first[0] != second[0] or masked(first[1], cwd) != masked(second[1], cwd):
                    differ.append(name)
                    print("DIFFERS: %s (status %d, then %d)" % (name, first[0], second[0]))
                    sys.stdout.writelines(difflib.unified_diff(
                        first[1].splitlines(True), second[1].splitlines(True),
                        "as ctest runs it", "elsewhere, larger environment"))
    print("%d of %d cases in %s gave the same report and status elsewhere, with %d more "
          "bytes of environment, malloc's blocks filled and other string functions; %d "
          "showed other addresses or bytes that nothing set"
          % (len(table) - len(differ), len(table), arguments.build, len(PADDING), unset))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
