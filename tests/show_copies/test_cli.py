"""show-copies' command line, on a recorded run (no gdb): what it does when
its report cannot be written, and with arguments it cannot take; and that a
run writes nothing beside its modules."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from recorded import HERE

TOOL = os.path.join(HERE, "..", "..", "show-copies", "show-copies")
RECORDED = [sys.executable, TOOL, "--from-moments", os.path.join(HERE, "moments", "x86-64.json")]


def gone():
    """The write end of a pipe whose reader has already gone."""
    read, write = os.pipe()
    os.close(read)
    return write


class OutputTest(unittest.TestCase):
    def test_a_report_that_cannot_be_written_is_a_refusal(self):
        # (standard output, the command, status, standard error)
        cases = [
            ("a full device", lambda: os.open("/dev/full", os.O_WRONLY), RECORDED, 2,
             "show-copies: cannot write the report: No space left on device\n"),
            ("closed", lambda: None, ["sh", "-c", 'exec "$@" >&-', "sh"] + RECORDED, 2,
             "show-copies: cannot write the report: standard output is closed\n"),
            ("a reader that has gone", gone, RECORDED, -signal.SIGPIPE, ""),
        ]
        for title, output, command, status, errors in cases:
            with self.subTest(title):
                out = output()
                try:
                    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out,
                                          stderr=subprocess.PIPE, timeout=30)
                finally:
                    if out is not None:
                        os.close(out)
                self.assertEqual((done.returncode, done.stderr.decode()), (status, errors))


class UsageTest(unittest.TestCase):
    def test_a_usage_error_is_one_line_and_status_2(self):
        cases = [
            (["--bogus"], "unrecognized arguments: --bogus"),
            (["--svg"], "argument --svg: expected one argument"),
            (["one", "two"], "unrecognized arguments: two"),
            (RECORDED[2:] + ["a-program"], "--from-moments shows a recorded run"),
        ]
        for arguments, says in cases:
            with self.subTest(arguments=arguments):
                done = subprocess.run([sys.executable, TOOL] + arguments,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=30)
                self.assertEqual((done.returncode, done.stdout), (2, b""))
                self.assertRegex(done.stderr.decode(), r"\Ashow-copies: [^\n]*%s[^\n]*\n\Z"
                                 % re.escape(says))


class InstallTest(unittest.TestCase):
    def test_a_run_writes_nothing_beside_the_modules(self):
        tools = os.path.join(HERE, "..", "..", "show-copies")
        env = dict(os.environ)
        env.pop("PYTHONDONTWRITEBYTECODE", None)
        # Where the launcher and the package lie: in the tree, and installed.
        for launcher, package in [("show-copies/show-copies", "show-copies/show_copies"),
                                  ("bin/show-copies", "share/byvalue/show_copies")]:
            with self.subTest(launcher):
                work = tempfile.mkdtemp(prefix="show-copies-test-")
                self.addCleanup(shutil.rmtree, work)
                os.makedirs(os.path.dirname(os.path.join(work, package)))
                shutil.copytree(os.path.join(tools, "show_copies"), os.path.join(work, package),
                                ignore=shutil.ignore_patterns("__pycache__"))
                os.makedirs(os.path.join(work, os.path.dirname(launcher)), exist_ok=True)
                shutil.copy(TOOL, os.path.join(work, launcher))
                done = subprocess.run([sys.executable, os.path.join(work, launcher)] +
                                      RECORDED[2:], env=env, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                written = [path for path, folders, files in os.walk(work)
                           if "__pycache__" in folders]
                self.assertEqual(written, [])


if __name__ == "__main__":
    unittest.main()
