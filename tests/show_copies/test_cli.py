"""show-copies' command line, on a recorded run (no gdb): what it does when
its report cannot be written, and with arguments it cannot take; what its
help names; and that a run writes no bytecode beside its modules, in the
source tree and installed."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "show-copies")
TOOL = os.path.join(TOOLS, "show-copies")
MOMENTS = os.path.join(HERE, "moments", "x86-64.json")
RECORDED = [sys.executable, TOOL, "--from-moments", MOMENTS]
sys.path.insert(0, TOOLS)

from show_copies.cli import refusal  # noqa: E402


def gone():
    """The write end of a pipe whose reader has already gone."""
    read, write = os.pipe()
    os.close(read)
    return write


def run(arguments, **options):
    return subprocess.run([sys.executable, TOOL] + arguments, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30, **options)


class OutputTest(unittest.TestCase):
    def test_a_report_that_cannot_be_written_is_a_refusal(self):
        # (standard output, the command, status, standard error)
        cases = [
            ("a full device", lambda: os.open("/dev/full", os.O_WRONLY), RECORDED, 2,
             "show-copies: cannot write the report: No space left on device\n"),
            ("closed", lambda: None, ["sh", "-c", 'exec "$@" >&-', "sh"] + RECORDED, 2,
             "show-copies: cannot write the report: standard output is closed\n"),
            # As any other program that writes to a pipe nobody reads.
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

    def test_the_report_is_written_whole(self):
        done = run(["--from-moments", MOMENTS])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertTrue(done.stdout.decode().startswith("One run of build/dev/byvalue"))
        self.assertIn(b"\nyes boy2's no and name are the copy's\n", done.stdout)


class UsageTest(unittest.TestCase):
    def test_a_usage_error_is_one_line_and_status_2(self):
        cases = [
            (["--bogus"], "unrecognized arguments: --bogus"),
            (["--svg"], "argument --svg: expected one argument"),
            (["one", "two"], "unrecognized arguments: two"),
            (["--color=sometimes"], "invalid choice: 'sometimes'"),
            (["--colour", "sometimes"], "invalid choice: 'sometimes'"),
            (["--from-moments"], "argument --from-moments: expected one argument"),
            (["--from-moments", MOMENTS, "a-program"], "--from-moments shows a recorded run"),
            (["--from-moments", MOMENTS, "--call", "f"], "--from-moments shows a recorded run"),
            # Even the default, named: the recording may be of another call.
            (["--from-moments", MOMENTS, "--call", "modify_by_value"],
             "--from-moments shows a recorded run"),
            (["--from-moments", MOMENTS, "--moments", "again.json"],
             "--from-moments shows a recorded run"),
        ]
        for arguments, says in cases:
            with self.subTest(arguments=arguments):
                done = run(arguments)
                self.assertEqual((done.returncode, done.stdout), (2, b""))
                self.assertRegex(done.stderr.decode(), r"\Ashow-copies: [^\n]*%s[^\n]*\n\Z"
                                 % re.escape(says))

    def test_a_refusal_takes_three_lines_of_80_columns_at_the_most(self):
        work = tempfile.mkdtemp(prefix="show-copies-test-")
        self.addCleanup(shutil.rmtree, work)
        long_one = "gdb said: " + " ".join("word%d" % at for at in range(300))
        string = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"
        typed = "cannot prove that %s: the debug information does not lay out all of %s (%s)" % (
            " and ".join(["boy's name"] * 6), string, "build with -fstandalone-debug")
        for why, shown in [("it is short", "show-copies: it is short\n"),
                           ("x" * 226, "show-copies: %s\n" % ("x" * 226)),
                           (long_one, None),
                           # A template's arguments go first.
                           (typed, "show-copies: %s\n" % typed.replace(
                               string, "std::__cxx11::basic_string<...>"))]:
            with self.subTest(length=len(why)):
                path = os.path.join(work, "refused.json")
                with open(path, "w", encoding="utf-8") as file:
                    file.write('{"refusal": "%s"}' % why)
                done = run(["--from-moments", path])
                said = done.stderr.decode()
                self.assertEqual((done.returncode, said.count("\n")), (2, 1), said)
                self.assertLessEqual(len(said) - 1, 3 * 80, said)
                if shown is not None:
                    self.assertEqual(said, shown)
                else:
                    # What could not be done, and why: its start and its end.
                    head, tail = said[:-1].split(" ... ")
                    self.assertTrue(("show-copies: " + long_one).startswith(head + " "), said)
                    self.assertTrue(long_one.endswith(" " + tail), said)
                    self.assertGreater(len(head), 80)
                    self.assertGreater(len(tail), 80)

    def test_a_long_refusal_shortens_its_paths_whatever_folder_they_lie_in(self):
        for folder in ("/a", "/" + "/".join("folder%d" % at for at in range(30))):
            with self.subTest(length=len(folder)):
                why = ("%s/split keeps its debug information apart, in %s/CMakeFiles/split.dir/"
                       "by_reference.cpp.dwo and other .dwo files (that one is there), which "
                       "show-copies does not read: build it without -gsplit-dwarf"
                       % (folder, folder))
                said = refusal(why)
                self.assertLessEqual(len(said), 3 * 80)
                self.assertIn("split keeps its debug information apart, in ", said)
                self.assertIn("by_reference.cpp.dwo and other .dwo files", said)

    def test_a_long_refusal_shortens_template_arguments_before_its_reason(self):
        string = "std::basic_string<char, std::char_traits<char>, std::allocator<char> >"
        why = ("cannot prove that boy's bytes are the same before and after the call: the "
               "debug information does not lay out all of %s (Clang leaves out the standard "
               "library's own types: build with -fstandalone-debug)" % string)
        why += " and more" * ((3 * 80 + 10 - len("show-copies: " + why)) // 9)
        self.assertGreater(len("show-copies: " + why), 3 * 80)
        said = refusal(why)
        self.assertLessEqual(len(said), 3 * 80)
        self.assertNotIn(" ... ", said)
        self.assertIn("does not lay out all of std::basic_string<...> (Clang", said)

    def test_the_help_names_every_option(self):
        done = run(["--help"])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        for option in ("--call FUNCTION", "--moments FILE", "--svg FILE", "--predict",
                       "--color", "--from-moments FILE"):
            self.assertIn(option, done.stdout.decode())


class InstallTest(unittest.TestCase):
    def test_a_run_writes_no_bytecode_beside_the_modules(self):
        env = dict(os.environ)
        env.pop("PYTHONDONTWRITEBYTECODE", None)
        # Where the launcher and the package lie: in the tree, and installed.
        for launcher, package in [("show-copies/show-copies", "show-copies/show_copies"),
                                  ("bin/show-copies", "share/byvalue/show_copies")]:
            with self.subTest(launcher):
                work = tempfile.mkdtemp(prefix="show-copies-test-")
                self.addCleanup(shutil.rmtree, work)
                shutil.copytree(os.path.join(TOOLS, "show_copies"), os.path.join(work, package),
                                ignore=shutil.ignore_patterns("__pycache__"))
                os.makedirs(os.path.join(work, os.path.dirname(launcher)), exist_ok=True)
                shutil.copy(TOOL, os.path.join(work, launcher))
                # Without -B, as a learner runs it.
                done = subprocess.run([sys.executable, os.path.join(work, launcher),
                                       "--from-moments", MOMENTS, "--svg",
                                       os.path.join(work, "copies.svg")], env=env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=30)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertIn(b"yes boy, p and boy2", done.stdout)
                written = [os.path.join(path, name) for path, folders, files in os.walk(work)
                           for name in folders + files
                           if name == "__pycache__" or name.endswith((".pyc", ".pyo"))]
                self.assertEqual(written, [])


if __name__ == "__main__":
    unittest.main()
