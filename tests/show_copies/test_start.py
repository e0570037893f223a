"""How show-copies starts a program: natively under gdb where this machine runs
it itself, under qemu where it does not, and under Wine if it is for Windows;
the very commands it runs, each in a session of its own; that a gdb or a
qemu that never gets ready is a refusal, and what it left running is
stopped; and how it sees that the program waits for its input."""

import contextlib
import io
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies import procs, start  # noqa: E402
from show_copies.arches import ARCHES  # noqa: E402
from show_copies.errors import Cannot  # noqa: E402
from show_copies.examine import Program  # noqa: E402

# A name that an option parser would take for an option, were it passed as is.
NAME = "-program"
SYSROOTS = {"aarch64": "/usr/aarch64-linux-gnu", "armhf": "/usr/arm-linux-gnueabihf",
            "s390x": "/usr/s390x-linux-gnu"}


def program(arch, path=NAME):
    return Program(path, ARCHES[arch], "PE" if arch == "windows-x86" else "ELF")


def way(machine, arch):
    """native, qemu or wine: the way start() takes for a program of arch."""
    with mock.patch.object(start.platform, "machine", return_value=machine), \
            mock.patch.object(start, "native", return_value="native"), \
            mock.patch.object(start, "under_qemu", return_value="qemu"), \
            mock.patch.object(start, "under_wine", return_value="wine"):
        return start.start(program(arch), "modify_by_value")


class WayTest(unittest.TestCase):
    def test_a_program_runs_natively_only_where_the_machine_runs_it(self):
        cases = [
            ("x86_64", "x86-64", "native"), ("x86_64", "i386", "native"),
            ("x86_64", "aarch64", "qemu"), ("x86_64", "armhf", "qemu"),
            ("x86_64", "s390x", "qemu"), ("x86_64", "windows-x86", "wine"),
            ("amd64", "x86-64", "native"), ("i686", "i386", "native"),
            ("i686", "x86-64", "qemu"), ("aarch64", "aarch64", "native"),
            ("arm64", "aarch64", "native"), ("aarch64", "armhf", "qemu"),
            ("aarch64", "x86-64", "qemu"), ("aarch64", "windows-x86", "wine"),
            ("armv7l", "armhf", "native"), ("armv8l", "armhf", "native"),
            ("armv7l", "aarch64", "qemu"), ("s390x", "s390x", "native"),
            ("s390x", "i386", "qemu"), ("s390x", "x86-64", "qemu"),
        ]
        for machine, arch, expected in cases:
            with self.subTest(machine=machine, arch=arch):
                self.assertEqual(way(machine, arch), expected)

    def test_no_emulator_is_asked_for_a_program_that_none_runs(self):
        with mock.patch.object(start.platform, "machine", return_value="aarch64"):
            with self.assertRaises(Cannot) as refusal:
                start.under_qemu(NAME, ARCHES["x86-64"], None, "modify_by_value")
        self.assertEqual(str(refusal.exception),
                         "this aarch64 machine cannot run x86-64 Linux programs")


class Started:
    """A process that subprocess.Popen would have started, playing its part:
    qemu makes its socket, gdbserver.exe says it listens, gdb writes what the
    reader would have."""

    def __init__(self, command, options, configs):
        self.command, self.options = command, options
        self.pid, self.returncode = -1, None
        name = os.path.basename(command[0])
        self.stderr = io.BytesIO(b"Listening on port 1\n") if name == "wine" else None
        if name.startswith("qemu-"):
            open(command[command.index("-g") + 1], "w").close()
        if "gdb" in name:
            with open(options["env"]["SHOW_COPIES_CONFIG"]) as file:
                config = json.load(file)
            configs.append(config)
            with open(config["result"], "w") as file:
                json.dump({"version": 4, "ended": {"how": "exited", "status": 0}}, file)
            self.returncode = 0

    def poll(self):
        return self.returncode

    def wait(self, timeout=None):
        return self.returncode


def commands(arch, machine="x86_64"):
    """The commands start() runs for a program of arch, with their options,
    and what gdb's reader is told; nothing is really started."""
    started, configs = [], []

    def popen(command, **options):
        started.append(Started(command, options, configs))
        return started[-1]

    real_isdir = os.path.isdir
    with mock.patch.object(start.subprocess, "Popen", popen), \
            mock.patch.object(start.platform, "machine", return_value=machine), \
            mock.patch.object(start.shutil, "which", lambda name: "/usr/bin/" + name), \
            mock.patch.object(start.os.path, "isdir",
                              lambda path: path in SYSROOTS.values() or real_isdir(path)), \
            mock.patch.object(start.os.path, "isfile",
                              lambda path: path == start.GDBSERVER_EXE), \
            mock.patch.object(start, "end_session"), \
            mock.patch.object(start.relay, "terminal_input", return_value=False):
        result = start.start(program(arch), "modify_by_value")
    return [(one.command, one.options) for one in started], configs, result


def options_of(command):
    """The lines gdb runs before it reads its program (each -iex's)."""
    return [command[at + 1] for at, word in enumerate(command) if word == "-iex"]


class CommandTest(unittest.TestCase):
    def test_each_target_runs_under_its_own_emulator_and_sysroot(self):
        program_path = os.path.abspath(NAME)
        for arch, sysroot in SYSROOTS.items():
            with self.subTest(arch):
                started, configs, result = commands(arch)
                (qemu, _), (gdb, _) = started
                socket = qemu[4]
                self.assertEqual(qemu, ["/usr/bin/" + ARCHES[arch].qemu, "-L", sysroot, "-g",
                                        socket, program_path])
                self.assertEqual(gdb[0], "/usr/bin/gdb-multiarch")
                self.assertIn("set sysroot " + sysroot, options_of(gdb))
                self.assertEqual(configs[0]["start"], "target remote " + socket)
                self.assertEqual(result.debugger, "gdb-multiarch under " + ARCHES[arch].qemu)

    def test_a_native_program_is_run_by_gdb_without_a_shell(self):
        for arch in ("x86-64", "i386"):
            with self.subTest(arch):
                started, configs, result = commands(arch)
                [(gdb, _)] = started
                self.assertEqual(gdb[0], "/usr/bin/gdb")
                self.assertIn("set startup-with-shell off", options_of(gdb))
                self.assertEqual(configs[0]["start"], "run")
                self.assertEqual(result.debugger, "gdb")

    def test_a_windows_program_is_run_by_gdbserver_under_wine(self):
        started, configs, result = commands("windows-x86")
        (wine, _), (gdb, _) = started
        self.assertEqual(wine[:2], ["/usr/bin/wine", start.GDBSERVER_EXE])
        # gdbserver picks the port and says which ("Listening on port 1"):
        # gdb connects to that one.
        self.assertEqual(wine[2], "127.0.0.1:0")
        self.assertEqual(wine[3], "Z:" + os.path.abspath(NAME).replace("/", "\\"))
        self.assertEqual(gdb[0], "/usr/bin/i686-w64-mingw32-gdb")
        self.assertEqual(configs[0]["start"], "target remote 127.0.0.1:1")

    def test_the_programs_standard_error_is_what_gdbserver_and_wine_did_not_say(self):
        server = [b"Listening on port 35917\r\n", b"Remote debugging from host 127.0.0.1\r\n"]
        setup = [b"wine: created the configuration directory '/home/a/.wine'\n",
                 b'wine: configuration in L"/home/a/.wine" has been updated.\n']
        rows = [
            # gdbserver ends the program's last line before its own.
            (server + [b"to stderr\r\n", b"bye\r\n", b"\r\n", b"Child exited with status 0\r\n"],
             b"to stderr\r\nbye\r\n"),
            (server + [b"bye\r\n", b"Child exited with status 3\r\n"], b"bye"),
            (setup + server + [b"\xe9\r\r\n", b"\r\n", b"Child terminated with signal = 0xb\r\n"],
             b"\xe9\r\r\n"),
            (server + [b"wine: my own line\r\n", b"Killing process(es): 42\r\n"],
             b"wine: my own line\r\n"),
        ]
        for said, errors in rows:
            with self.subTest(said):
                self.assertEqual(start.program_errors(said), errors)

    def test_every_process_has_a_session_of_its_own_and_no_option_for_a_name(self):
        for arch in ARCHES:
            with self.subTest(arch):
                started, _, _ = commands(arch)
                for command, options in started:
                    self.assertIs(options.get("start_new_session"), True, command)
                    # The learner's own input goes to what runs the program.
                    runs_it = arch in ("x86-64", "i386") or "gdb" not in command[0]
                    self.assertIs(options.get("stdin"),
                                  0 if runs_it else subprocess.DEVNULL, command)
                    if "gdb" in os.path.basename(command[0]):
                        # The program last, by its absolute path, after the reader.
                        self.assertEqual(command[-3:], ["-x", start.READER,
                                                        os.path.abspath(NAME)])
                        self.assertTrue(command[-1].startswith("/"))
                        self.assertIn("-nx", command)
                        self.assertFalse(any("safe-path" in word for word in command), command)
                        # Its Python reads no PYTHON* variable, so early, nor
                        # the user's site files, from a HOME of its own.
                        self.assertEqual(command[1:7], ["-nx", "-batch", "-q", "-eiex",
                                                        "set python ignore-environment on",
                                                        "-iex"], command)
                        self.assertNotEqual(options["env"]["HOME"], os.environ.get("HOME"))
                        self.assertIn("set debug-file-directory /nonexistent",
                                      options_of(command))

    def test_a_program_that_gdb_starts_gets_the_users_home_back(self):
        for home in ("/home/a learner", None):
            with self.subTest(home=home), mock.patch.dict(os.environ, clear=False):
                os.environ.pop("HOME", None)
                if home is not None:
                    os.environ["HOME"] = home
                [(gdb, _)], _, _ = commands("x86-64")
            self.assertIn("set environment HOME=/home/a learner" if home else
                          "unset environment HOME", options_of(gdb))

    def test_under_wine_gdb_reads_the_programs_code_from_its_file(self):
        (_, _), (gdb, _) = commands("windows-x86")[0]
        self.assertIn("set trust-readonly-sections on", options_of(gdb))


def running(pid):
    """Whether the process pid is there and not a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as file:
            state = file.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return False
    return state not in ("Z", "X")


def ended(pid, seconds=5.0):
    end = time.monotonic() + seconds
    while running(pid) and time.monotonic() < end:
        time.sleep(0.01)
    return not running(pid)


@contextlib.contextmanager
def within(seconds):
    """Fails what runs inside if it has not ended after seconds, rather than
    letting it hang."""
    def late(number, frame):
        raise AssertionError("still waiting after %d s" % seconds)

    previous = signal.signal(signal.SIGALRM, late)
    signal.alarm(seconds)
    try:
        yield
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


def kill(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except OSError:
        pass


class StuckTest(unittest.TestCase):
    """Fake programs, first on PATH, that never get ready."""

    def fake(self, names, body):
        """A folder with a script of each name, and the file where each writes
        its pid and that of the child it leaves running."""
        folder = tempfile.mkdtemp(prefix="show-copies-test-")
        self.addCleanup(shutil.rmtree, folder)
        pids = os.path.join(folder, "pids")
        for name in names:
            with open(os.path.join(folder, name), "w") as file:
                file.write("#!/bin/sh\necho %s $$ >> '%s'\n%s\n" % (name, pids, body))
            os.chmod(os.path.join(folder, name), 0o755)
        env = dict(os.environ, PATH=folder + os.pathsep + os.environ.get("PATH", ""))
        return env, pids

    def started(self, pids):
        """{name: [pid, ...]} of what the fakes started."""
        found = {}
        if os.path.exists(pids):
            with open(pids) as file:
                for line in file:
                    name, pid = line.split()
                    found.setdefault(name, []).append(int(pid))
                    self.addCleanup(kill, int(pid))
        return found

    def test_a_gdb_that_never_answers_is_a_refusal_in_seconds(self):
        env, pids = self.fake(["gdb"], 'sleep 300 &\necho child $! >> "$(dirname "$0")/pids"\n'
                              "wait")
        began = time.monotonic()
        with mock.patch.dict(os.environ, env), mock.patch.object(start, "GDB_SECONDS", 1), \
                mock.patch.object(start.platform, "machine", return_value="x86_64"), \
                within(20):
            with self.assertRaises(Cannot) as refusal:
                start.start(program("x86-64", "/bin/true"), "modify_by_value")
        self.assertLess(time.monotonic() - began, 10)
        self.assertEqual(str(refusal.exception),
                         "the program did not reach the call within 1 s, so gdb was stopped")
        found = self.started(pids)
        self.assertEqual(sorted(found), ["child", "gdb"])
        for pid in found["gdb"] + found["child"]:
            self.assertTrue(ended(pid), pid)

    def test_a_qemu_that_never_opens_its_socket_is_a_refusal(self):
        # (what the fake qemu does, the refusal)
        cases = [
            ('sleep 300 &\necho child $! >> "$(dirname "$0")/pids"\nwait',
             "qemu-aarch64 did not get ready within 1 s"),
            ("echo 'qemu-aarch64: cannot run it' >&2\nexit 1",
             "qemu-aarch64 could not start the program (status 1): qemu-aarch64: cannot run it"),
        ]
        real_wait = start.wait_until
        real_isdir = os.path.isdir

        def wait_until(process, ready, what, seconds=10.0):
            return real_wait(process, ready, what, 1.0)

        for body, refusal in cases:
            with self.subTest(refusal):
                env, pids = self.fake(["qemu-aarch64", "gdb-multiarch"], body)
                began = time.monotonic()
                with mock.patch.dict(os.environ, env), \
                        mock.patch.object(start, "wait_until", wait_until), \
                        mock.patch.object(start.os.path, "isdir",
                                          lambda path: path == SYSROOTS["aarch64"] or
                                          real_isdir(path)), \
                        mock.patch.object(start.platform, "machine", return_value="x86_64"), \
                        within(20):
                    with self.assertRaises(Cannot) as said:
                        start.start(program("aarch64", "/bin/true"), "modify_by_value")
                self.assertLess(time.monotonic() - began, 10)
                self.assertEqual(str(said.exception), refusal)
                found = self.started(pids)
                self.assertNotIn("gdb-multiarch", found)
                for pid in [pid for pids_ in found.values() for pid in pids_]:
                    self.assertTrue(ended(pid), pid)


class Reading:
    """A watch whose program reads its input for the first seconds."""

    def __init__(self, seconds, patient):
        self.until, self.patient = time.monotonic() + seconds, patient

    def reading(self):
        return time.monotonic() < self.until

    def read_all(self):
        return False


class Never:
    returncode = None

    def poll(self):
        return None


class InputTest(unittest.TestCase):
    def test_a_read_of_the_programs_input_is_seen_and_nothing_else(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        # (what the process runs, its input, whether it reads that)
        cases = [(["cat"], subprocess.PIPE, True), (["cat"], slave, True),
                 (["sleep", "30"], subprocess.PIPE, False)]
        for command, given, reads in cases:
            with self.subTest(command=command, terminal=given == slave):
                process = subprocess.Popen(command, stdin=given, stdout=subprocess.DEVNULL)
                self.addCleanup(process.wait)
                self.addCleanup(process.kill)
                source = os.readlink("/proc/%d/fd/0" % process.pid)
                end = time.monotonic() + (5 if reads else 0.5)
                while not procs.reading_from([process.pid], source) and \
                        time.monotonic() < end:
                    time.sleep(0.01)
                self.assertIs(procs.reading_from([process.pid], source), reads)
                # Another input is not the program's.
                self.assertFalse(procs.reading_from([process.pid], "pipe:[1]"))
        os.close(slave)

    def test_ctrl_c_is_the_programs_only_while_it_has_its_terminal(self):
        # The learner's terminal, as the standard input.
        learner, typed_on = os.openpty()
        saved = os.dup(0)
        os.dup2(typed_on, 0)
        self.addCleanup(os.close, saved)
        self.addCleanup(os.dup2, saved, 0)
        for fd in (learner, typed_on):
            self.addCleanup(os.close, fd)
        lent = start.relay.Pseudo()
        self.addCleanup(lent.close)
        self.assertFalse(lent.has_program())
        process = subprocess.Popen(["setsid", "--ctty", "sleep", "30"], stdin=lent.slave,
                                   stdout=subprocess.DEVNULL)
        self.addCleanup(process.wait)
        self.addCleanup(process.kill)
        end = time.monotonic() + 5
        while not lent.has_program() and time.monotonic() < end:
            time.sleep(0.01)
        self.assertTrue(lent.has_program())

    def test_a_program_that_read_all_of_a_file_is_seen_to(self):
        folder = tempfile.mkdtemp(prefix="show-copies-test-")
        self.addCleanup(shutil.rmtree, folder)
        given = os.path.join(folder, "input")
        with open(given, "w") as file:
            file.write("a line\n")
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        # (reads all it is given, its input, whether it read all of it)
        # (/dev/null and a terminal never say where the reads got to.)
        cases = [(True, given, True), (False, given, False), (True, os.devnull, False),
                 (False, slave, False)]
        for reads, source, read_all in cases:
            with self.subTest(reads=reads, source=source):
                stdin = open(source, "rb") if isinstance(source, str) else source
                process = subprocess.Popen(
                    [sys.executable, "-c", "import sys, time\n" +
                     ("sys.stdin.buffer.raw.read(100)\n" if reads else "") +
                     "print(flush=True)\ntime.sleep(30)"],
                    stdin=stdin, stdout=subprocess.PIPE)
                if isinstance(source, str):
                    stdin.close()
                self.addCleanup(process.wait)
                self.addCleanup(process.kill)
                process.stdout.readline()
                watch = procs.Watch(os.readlink("/proc/%d/fd/0" % process.pid), itself=True)
                watch.under = process.pid
                self.assertIs(watch.read_all(), read_all)

    def test_a_program_that_waits_for_input_is_told_so(self):
        # (reads for seconds, patient, the refusal, the least time it takes)
        cases = [(30, False, "the program was reading its input when gdb was stopped", 0.3),
                 (0, False, "the program did not reach the call within", 0.3),
                 # On a terminal the learner's time to type does not count: a
                 # second of it and 0.3 s more (less a poll's tick of 5 ms each).
                 (1, True, "the program did not reach the call within", 1.2)]
        for seconds, patient, refusal, least in cases:
            with self.subTest(refusal=refusal, patient=patient), \
                    mock.patch.object(start, "GDB_SECONDS", 0.3), within(10):
                began = time.monotonic()
                with self.assertRaises(Cannot) as said:
                    start.wait_for_reader(Never(), "/nonexistent/moments", "gdb",
                                          Reading(seconds, patient))
                self.assertIn(refusal, str(said.exception))
                self.assertGreaterEqual(time.monotonic() - began, least)


class SessionTest(unittest.TestCase):
    def test_what_is_left_in_the_session_is_stopped_with_it(self):
        for whole in (True, False):
            with self.subTest(whole=whole):
                process = subprocess.Popen(["sh", "-c", "sleep 300 >/dev/null & echo $!"],
                                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                           start_new_session=True)
                child = int(process.stdout.readline())
                process.stdout.close()
                self.addCleanup(kill, child)
                process.wait(timeout=10)
                # The shell has ended; the child it left is still in its session.
                self.assertEqual(procs.session_members(process.pid), [child])
                start.end_session(process, whole)
                self.assertEqual(ended(child, 2 if whole else 0.3), whole)


if __name__ == "__main__":
    unittest.main()
