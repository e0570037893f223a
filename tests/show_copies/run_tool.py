"""Runs show-copies once, as a learner would, and checks what it did.

Usage: run_tool.py TOOL PROGRAM STATUS [option...]
  --call FUNCTION   show the first call of FUNCTION
  --says TEXT       the report holds TEXT (whitespace, and so wrapping, ignored)
  --not-says TEXT   the report does not hold TEXT
  --matches REGEX   the report, its whitespace squeezed to single spaces, has a
                    match for REGEX
  --error TEXT      standard error is one line, "show-copies: " and a reason
                    that holds TEXT
  --as HOW          run it on: a copy at a path with spaces (spaced), a copy
                    without execute permission (unexecutable), a shell script
                    (script), a path that does not exist (missing); or a copy
                    whose name a shell would take for a command (backtick, pipe,
                    glob: each would run a program beside it that leaves a mark),
                    holds an escape sequence (escape) or a Latin-1 byte (latin1),
                    begins with "-" (dash), or that has gdb scripts beside it
                    that leave a mark if loaded (beside): the mark must not be
                    left, and the heading shows the name escaped
  --without-source  run it while the program's source files (those named in
                    its directory) are moved away
  --within SECONDS  it must end within SECONDS
  --child-gone      the program writes where SHOW_COPIES_CHILD names the process
                    id of a child it leaves; that child must not outlive the tool
  --on-terminal     run it on a terminal of 80 columns (its screen is the report)
  --typed ANSWER    on a terminal, answer the program's next "? " prompt with
                    ANSWER and Enter; ^C is Ctrl-C and ^D the end of input
                    (Ctrl-D), alone; TERM sends show-copies SIGTERM
  --input TEXT      give it TEXT ("\n" a new line) from a file as its input
  --piped TEXT      give it TEXT through a pipe as its input; with --open,
                    never close the pipe
  --once TEXT       the report (or screen) holds TEXT exactly once
  --stopped-after SECONDS
                    with --piped, send the tool SIGTERM after SECONDS: then
                    nothing may hold the pipe (the program, its debugger)
  --tmpdir-space    run with TMPDIR set to a directory whose name has a space
  --hostile-python  run with PYTHONINSPECT=1, and a sitecustomize.py on
                    PYTHONPATH and a usercustomize.py in HOME's user site that
                    leave a mark if run, in show-copies or in gdb
  --replays         also keep the run with --moments, show it again with
                    --from-moments, and require the same report and status
  --frames          also show the frames (--frames)
  --svg             also draw the picture with --svg, and require well-formed
                    SVG with the records and verdicts that the report shows
  --predict ANSWERS run it with --predict on a terminal of 80 columns, and
                    answer its questions with the words of ANSWERS in turn
Every line of the report must fit in 80 columns, as it is piped; on a
terminal, the terminal's modes must be as they were when it ends.
Exits 77 (skipped) when a tool the run needs, such as gdb, is not installed,
whatever status the test expects.
"""

import argparse
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ElementTree

import terminal

WIDTH = 80


def squeeze(text):
    return " ".join(text.split())


def after_heading(report):
    """The report from its second sentence on: the first names how it was read."""
    return report[report.find("The first call of"):]


def shows(report):
    """The records (name and address) and verdicts that the report shows."""
    return (re.findall(r"^  (\S.*?) at (0x[0-9a-f]+)$", report, re.M),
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


# Names that a shell would run something for; each would run "evil" (found
# on PATH, which has the program's folder first) or "xy" (beside it).
SHELL_NAMES = {"backtick": "by`evil`value", "pipe": "by value | evil",
               "glob": "x[y]", "escape": "by\x1b[31mvalue", "latin1": "by\udce9value",
               "dash": "-byvalue"}
EVIL = "#!/bin/sh\ntouch '%s'\n"


def program_to_run(how, program, work):
    """The path to run the tool on, and the mark a wrong launch would leave."""
    mark = os.path.join(work, "mark")
    if how is None:
        return program, mark
    if how == "missing":
        return os.path.join(work, "no such program"), mark
    if how == "script":
        path = os.path.join(work, "byvalue.sh")
        with open(path, "w") as file:
            file.write("#!/bin/sh\necho before function\n")
        os.chmod(path, 0o755)
        return path, mark
    folder = os.path.join(work, "a folder with spaces" if how == "spaced" else "folder")
    os.mkdir(folder)
    for evil in ("evil", "xy"):
        with open(os.path.join(folder, evil), "w") as file:
            file.write(EVIL % mark)
        os.chmod(os.path.join(folder, evil), 0o755)
    name = SHELL_NAMES.get(how, "by value") + os.path.splitext(program)[1]
    path = os.path.join(folder, name)
    shutil.copy(program, path)
    os.chmod(path, 0o644 if how == "unexecutable" else 0o755)
    if how == "beside":
        # Scripts that gdb would load for the program, were it told to.
        for script in (path + "-gdb.py", path + "-gdb.gdb"):
            with open(script, "w") as file:
                file.write("python open(%r, 'w')\n" % mark if script.endswith(".gdb")
                           else "open(%r, 'w')\n" % mark)
    return path, mark


def hostile_python(work, mark):
    """The variables of a learner whose Python setup would run files of theirs."""
    leave = "open(%r, 'w').close()\n" % mark
    site = os.path.join(work, "site")
    os.mkdir(site)
    with open(os.path.join(site, "sitecustomize.py"), "w") as file:
        file.write(leave)
    home = os.path.join(work, "home")
    for minor in range(9, 15):
        user_site = os.path.join(home, ".local", "lib", "python3.%d" % minor, "site-packages")
        os.makedirs(user_site)
        with open(os.path.join(user_site, "usercustomize.py"), "w") as file:
            file.write(leave)
    return {"PYTHONINSPECT": "1", "PYTHONPATH": site, "HOME": home}


def sources_of(program):
    """The source files of a fixture built from cases/NAME.cpp."""
    name = os.path.basename(program)
    if name.startswith("case_"):
        name = name[len("case_"):]
    here = os.path.dirname(os.path.abspath(__file__))
    return glob.glob(os.path.join(here, "cases", name + ".cpp"))


def main():
    options = argparse.ArgumentParser()
    options.add_argument("tool")
    options.add_argument("program")
    options.add_argument("status", type=int)
    options.add_argument("--call")
    options.add_argument("--says", action="append", default=[])
    options.add_argument("--not-says", action="append", default=[])
    options.add_argument("--matches", action="append", default=[])
    options.add_argument("--error")
    options.add_argument("--as", dest="how",
                         choices=["spaced", "unexecutable", "script", "missing"] +
                         list(SHELL_NAMES) + ["beside"])
    options.add_argument("--without-source", action="store_true")
    options.add_argument("--within", type=float)
    options.add_argument("--child-gone", action="store_true")
    options.add_argument("--on-terminal", action="store_true")
    options.add_argument("--typed", action="append")
    options.add_argument("--input")
    options.add_argument("--piped")
    options.add_argument("--open", action="store_true")
    options.add_argument("--once", action="append", default=[])
    options.add_argument("--stopped-after", type=float)
    options.add_argument("--tmpdir-space", action="store_true")
    options.add_argument("--hostile-python", action="store_true")
    options.add_argument("--replays", action="store_true")
    options.add_argument("--svg", action="store_true")
    options.add_argument("--frames", action="store_true")
    options.add_argument("--predict", metavar="ANSWERS")
    arguments = options.parse_args()

    work = tempfile.mkdtemp(prefix="show-copies-test-")
    hidden = []
    child = os.path.join(work, "child")
    try:
        env = dict(os.environ, SHOW_COPIES_CHILD=child)
        env.pop("NO_COLOR", None)
        if arguments.tmpdir_space:
            env["TMPDIR"] = os.path.join(work, "temp dir")
            os.mkdir(env["TMPDIR"])
        program, mark = program_to_run(arguments.how, arguments.program, work)
        if arguments.hostile_python:
            env.update(hostile_python(work, mark))
        if arguments.how in SHELL_NAMES:
            env["PATH"] = os.path.dirname(program) + os.pathsep + env.get("PATH", "")
        if arguments.without_source:
            for source in sources_of(arguments.program):
                os.rename(source, source + ".hidden")
                hidden.append(source)
        kept = os.path.join(work, "moments.json")
        picture = os.path.join(work, "copies.svg")
        # A name that begins with "-", run from its folder, is given after
        # "--", as a learner must.
        dash = arguments.how == "dash"
        command = [os.path.abspath(arguments.tool)] + \
            (["--call", arguments.call] if arguments.call else []) + \
            (["--moments", kept] if arguments.replays else []) + \
            (["--svg", picture] if arguments.svg else []) + \
            (["--frames"] if arguments.frames else []) + \
            (["--", os.path.basename(program)] if dash else [program])
        where = os.path.dirname(program) if dash else None
        started = time.monotonic()
        modes_kept, holding = True, []
        if arguments.typed is not None:
            said = terminal.converse(command, [KEYS.get(typed, typed)
                                               for typed in arguments.typed],
                                     dict(env, NO_COLOR="1"), WIDTH, 90, prompt=b"? ")
            status, report, errors = said.status, said.screen, said.errors
            modes_kept = said.kept
        elif arguments.predict is not None or arguments.on_terminal:
            said = terminal.converse(
                command + (["--predict"] if arguments.predict is not None else []),
                arguments.predict.split() if arguments.predict else [],
                dict(env, NO_COLOR="1"), WIDTH, 90)
            status, report, errors = said.status, said.screen, said.errors
            modes_kept = said.kept
        else:
            status, report, errors, holding = run_piped(command, env, where, arguments, work)
        took = time.monotonic() - started
        again = subprocess.run([arguments.tool, "--from-moments", kept] +
                               (["--frames"] if arguments.frames else []), env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=30) \
            if arguments.replays else None
        drawn = draw(picture) if arguments.svg else None
        marked = os.path.exists(mark)
        left = child_left(child) if arguments.child_gone else None
    finally:
        for source in hidden:
            os.rename(source + ".hidden", source)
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
    if marked:
        failures.append("the launch ran something else than the program")
    if arguments.how == "escape" and status != 2 and "\\x1b" not in report:
        failures.append("the heading does not show the escape escaped")
    if arguments.how == "latin1" and status != 2 and "\\xe9" not in report:
        failures.append("the heading does not show the Latin-1 byte escaped")
    if "\033" in report and not arguments.on_terminal and arguments.predict is None:
        failures.append("the report holds an escape sequence")
    if arguments.within is not None and took > arguments.within:
        failures.append("it took %.1f s, more than %g" % (took, arguments.within))
    if left:
        failures.append("the program's child %d is still running" % left)
    elif arguments.child_gone and left is None:
        failures.append("the program left no child to look for")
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
        # Typed to, the screen shows the program as it ran.
        if report if arguments.typed is None else "One run of" in report:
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
    for text in arguments.once:
        if squeeze(report).count(squeeze(text)) != 1:
            failures.append("the report holds %d times: %s"
                            % (squeeze(report).count(squeeze(text)), text))
    if not modes_kept:
        failures.append("the terminal's modes were not left as they were")
    if holding:
        failures.append("processes %s still hold its input" % holding)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


# What the learner types that is not a line: Ctrl-C, and the end of input.
KEYS = {"^C": "\x03", "^D": None, "TERM": signal.SIGTERM}


def run_piped(command, env, where, arguments, work):
    """Runs the tool with its input from a file, a pipe or nothing; its
    status, report and errors."""
    given = None if arguments.input is None else arguments.input.replace("\\n", "\n")
    piped = None if arguments.piped is None else arguments.piped.replace("\\n", "\n")
    stdin = subprocess.DEVNULL
    if given is not None:
        path = os.path.join(work, "input")
        with open(path, "w") as file:
            file.write(given)
        stdin = open(path, "rb")
    elif piped is not None:
        stdin = subprocess.PIPE
    process = subprocess.Popen(command, env=env, stdin=stdin, cwd=where,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if given is not None:
        stdin.close()
    pipe = os.readlink("/proc/self/fd/%d" % process.stdin.fileno()) if piped is not None \
        else None
    if piped is not None:
        # Written while the tool reads, as another program's output comes.
        def feed():
            process.stdin.write(piped.encode())
            process.stdin.flush()
            if not arguments.open:
                process.stdin.close()
        threading.Thread(target=feed, daemon=True).start()
        if arguments.stopped_after is not None:
            threading.Timer(arguments.stopped_after, process.terminate).start()
    try:
        report, errors = process.communicate(timeout=90) if piped is None else \
            (process.stdout.read(), process.stderr.read())
    finally:
        if process.poll() is None:
            process.kill()
        status = process.wait()
    left = holders(pipe) if pipe is not None else []
    return status, report.decode("utf-8", "replace"), errors.decode("utf-8", "replace"), left


def holders(pipe):
    """The other processes that have pipe (as /proc names it) open, after a
    moment for those that were killed to go."""
    end = time.monotonic() + 2
    while True:
        found = []
        for name in os.listdir("/proc"):
            if not name.isdigit() or int(name) == os.getpid():
                continue
            try:
                if any(os.readlink("/proc/%s/fd/%s" % (name, each)) == pipe
                       for each in os.listdir("/proc/%s/fd" % name)):
                    found.append(int(name))
            except OSError:
                continue
        if not found or time.monotonic() > end:
            return found
        time.sleep(0.05)


def child_left(path):
    """The process id written at path if that process still runs (a zombie,
    killed but not yet reaped, does not); 0 if it does not; None if none was
    written."""
    try:
        with open(path) as file:
            pid = int(file.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None
    try:
        with open("/proc/%d/stat" % pid, "rb") as file:
            stat = file.read()
    except OSError:
        return 0
    return 0 if stat[stat.rindex(b")") + 2:].split()[0] in (b"Z", b"X") else pid


if __name__ == "__main__":
    sys.exit(main())
