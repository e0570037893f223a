"""show-copies' command line, on a recorded run (no gdb): what it does when
its report cannot be written."""

import os
import signal
import subprocess
import sys
import unittest

from recorded import HERE

TOOL = os.path.join(HERE, "..", "..", "tools", "show-copies")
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


if __name__ == "__main__":
    unittest.main()
