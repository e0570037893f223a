"""Runs show-copies once, as a learner would, and checks what it did.

Usage: run_tool.py TOOL PROGRAM STATUS [option...]
  --says TEXT       the report holds TEXT (whitespace, and so wrapping, ignored)
  --not-says TEXT   the report does not hold TEXT
  --matches REGEX   the report, its whitespace squeezed to single spaces, has a
                    match for REGEX
  --error TEXT      standard error is one line, "show-copies: " and a reason
                    that holds TEXT
  --as HOW          run it on: a copy at a path with spaces (spaced), a copy
                    without execute permission (unexecutable), a shell script
                    (script), or a path that does not exist (missing)
  --tmpdir-space    run with TMPDIR set to a directory whose name has a space
  --replays         also keep the run with --moments, show it again with
                    --from-moments, and require the same report and status
  --svg             also draw the picture with --svg, and require well-formed
                    SVG with the records and verdicts that the report shows
  --predict ANSWERS run it with --predict on a terminal of 80 columns, and
                    answer its questions with the words of ANSWERS in turn
Every line of the report must fit in 80 columns, as it is piped.
Exits 77 (skipped) when a tool the run needs, such as gdb, is not installed,
whatever status the test expects.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import terminal

WIDTH = 80


def squeeze(text):
    return " ".join(text.split())


def after_heading(report):
    """The report from its second sentence on: the first names how it was read."""
    return report[report.find("A person is"):]


def shows(report):
    """The records (name and address) and verdicts that the report shows."""
    return (re.findall(r"^  (\w+) at (0x[0-9a-f]+)$", report, re.M),
            re.findall(r"^(yes|NO) ", report, re.M))


def draw(path):
    """The records and verdicts in the picture at path, as shows() has them."""
    svg = "{http://www.w3.org/2000/svg}"
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        return "no picture (%s)" % error
    records = []
    for group in root.iter(svg + "g"):
        if group.get("class") == "record":
            said = {t.get("class"): t.text for t in group.iter(svg + "text")}
            records.append((said["variable"], said["address"][len("at "):]))
    verdicts = [t.text for t in root.iter(svg + "text") if t.get("class") == "verdict"]
    return records, verdicts


def program_to_run(how, program, work):
    if how is None:
        return program
    if how == "missing":
        return os.path.join(work, "no such program")
    if how == "script":
        path = os.path.join(work, "byvalue.sh")
        with open(path, "w") as file:
            file.write("#!/bin/sh\necho before function\n")
        os.chmod(path, 0o755)
        return path
    folder = os.path.join(work, "a folder with spaces")
    os.mkdir(folder)
    path = os.path.join(folder, "by value" + os.path.splitext(program)[1])
    shutil.copy(program, path)
    os.chmod(path, 0o644 if how == "unexecutable" else 0o755)
    return path


def main():
    options = argparse.ArgumentParser()
    options.add_argument("tool")
    options.add_argument("program")
    options.add_argument("status", type=int)
    options.add_argument("--says", action="append", default=[])
    options.add_argument("--not-says", action="append", default=[])
    options.add_argument("--matches", action="append", default=[])
    options.add_argument("--error")
    options.add_argument("--as", dest="how",
                         choices=["spaced", "unexecutable", "script", "missing"])
    options.add_argument("--tmpdir-space", action="store_true")
    options.add_argument("--replays", action="store_true")
    options.add_argument("--svg", action="store_true")
    options.add_argument("--predict", metavar="ANSWERS")
    arguments = options.parse_args()

    work = tempfile.mkdtemp(prefix="show-copies-test-")
    try:
        env = dict(os.environ)
        env.pop("NO_COLOR", None)
        if arguments.tmpdir_space:
            env["TMPDIR"] = os.path.join(work, "temp dir")
            os.mkdir(env["TMPDIR"])
        program = program_to_run(arguments.how, arguments.program, work)
        kept = os.path.join(work, "moments.json")
        picture = os.path.join(work, "copies.svg")
        command = [arguments.tool, program] + \
            (["--moments", kept] if arguments.replays else []) + \
            (["--svg", picture] if arguments.svg else [])
        if arguments.predict is not None:
            said = terminal.converse(command + ["--predict"], arguments.predict.split(),
                                     dict(env, NO_COLOR="1"), WIDTH, 90)
            status, report, errors = said.status, said.screen, said.errors
        else:
            done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=90)
            status = done.returncode
            report = done.stdout.decode("utf-8", "replace")
            errors = done.stderr.decode("utf-8", "replace")
        again = subprocess.run([arguments.tool, "--from-moments", kept], env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=30) \
            if arguments.replays else None
        drawn = draw(picture) if arguments.svg else None
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(report, end="")
    print(errors, end="", file=sys.stderr)

    # What must run the program needs its debugger (and emulator), and the
    # tool says what to install; what it refuses before that runs without.
    missing = re.fullmatch(r"show-copies: ([^\n]* \(apt-get install [^)\n]+\))\n", errors)
    if missing and status == 2:
        print("skipped: %s" % missing.group(1))
        return 77
    failures = []
    if status != arguments.status:
        failures.append("status %d, expected %d" % (status, arguments.status))
    for text in arguments.says:
        if squeeze(text) not in squeeze(report):
            failures.append("the report does not say: %s" % text)
    for pattern in arguments.matches:
        if not re.search(pattern, squeeze(report)):
            failures.append("the report has no match for: %s" % pattern)
    for text in arguments.not_says:
        if squeeze(text) in squeeze(report):
            failures.append("the report says: %s" % text)
    if arguments.status == 2:
        if not re.fullmatch(r"show-copies: [^\n]+\n", errors):
            failures.append("standard error is not one line saying why")
        elif arguments.error is not None and arguments.error not in errors:
            failures.append("standard error does not say: %s" % arguments.error)
        if report:
            failures.append("it refused, yet wrote a report")
    else:
        if errors:
            failures.append("standard error is not empty")
        if re.search(r"\033\[", report):
            failures.append("piped, the report has colour in it")
    if again is not None:
        replayed = again.stdout.decode("utf-8", "replace")
        if again.returncode != status or again.stderr:
            failures.append("replayed, status %d and standard error %r"
                            % (again.returncode, again.stderr.decode("utf-8", "replace")))
        elif not replayed.startswith("One run of") or \
                after_heading(replayed) != after_heading(report):
            failures.append("replayed, the report differs:\n" + replayed)
    if drawn is not None and drawn != shows(report):
        failures.append("the picture shows %s, the report %s" % (drawn, shows(report)))
    for number, line in enumerate(report.splitlines(), 1):
        if len(line) > WIDTH:
            failures.append("line %d is %d columns wide" % (number, len(line)))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
