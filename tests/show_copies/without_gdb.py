"""The tests of show-copies where no debugger is installed: one that must run
the program is skipped, with the reason, whether it expects a report or a
refusal (and so is the README's show-copies answer); one that the file alone
settles still runs, and passes.

Usage: without_gdb.py TOOL PROGRAM LEAVES_EARLY DIRECTORY"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    tool, program, leaves_early, directory = sys.argv[1:]
    # A PATH with Python on it and nothing else: no gdb, qemu or Wine.
    bare = tempfile.mkdtemp(prefix="show-copies-test-")
    try:
        os.symlink(sys.executable, os.path.join(bare, "python3"))
        env = dict(os.environ, PATH=bare)
        readme = os.path.join(bare, "README.md")
        with open(readme, "w") as file:
            file.write("<!-- show-copies on examples/x.cpp says -->\n```\nyes boy, p\n```\n")
        run_tool = [sys.executable, "-B", os.path.join(HERE, "run_tool.py"), tool]
        # (the test, its status, the start of its last line)
        cases = [
            (run_tool + [program, "0", "--says", "yes boy, p and boy2"], 77, "skipped: "),
            (run_tool + [leaves_early, "2", "--error", "exited with status 3"], 77, "skipped: "),
            (run_tool + [directory, "2", "--error", "is a directory"], 0, ""),
            ([sys.executable, "-B", os.path.join(HERE, "..", "readme_answers.py"), readme, tool,
              "c++", "GNU", "--program", "x=" + program], 77, "skipped: "),
        ]
        failures = []
        for command, status, said in cases:
            done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            last = (done.stdout.decode("utf-8", "replace").splitlines() or [""])[-1]
            if done.returncode != status or not last.startswith(said) or \
                    (said and "is not installed (apt-get install" not in last):
                failures.append("%s: status %d, last line %r" % (command[2:4], done.returncode,
                                                                 last))
    finally:
        shutil.rmtree(bare, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
