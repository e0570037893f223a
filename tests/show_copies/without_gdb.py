"""run_tool.py where no debugger is installed: a test that must run the
program is skipped, with the reason, whether it expects a report or a
refusal; one that the file alone settles still runs, and passes.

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
        # (the test's arguments to run_tool.py, its status, the start of its last line)
        cases = [
            ([program, "0", "--says", "yes boy, p and boy2"], 77, "skipped: "),
            ([leaves_early, "2", "--error", "exited with status 3"], 77, "skipped: "),
            ([directory, "2", "--error", "is a directory"], 0, ""),
        ]
        failures = []
        for arguments, status, said in cases:
            done = subprocess.run([sys.executable, "-B", os.path.join(HERE, "run_tool.py"), tool] +
                                  arguments, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            last = (done.stdout.decode("utf-8", "replace").splitlines() or [""])[-1]
            if done.returncode != status or not last.startswith(said) or \
                    (said and "is not installed (apt-get install" not in last):
                failures.append("%s: status %d, last line %r" % (arguments[0], done.returncode,
                                                                 last))
    finally:
        shutil.rmtree(bare, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
