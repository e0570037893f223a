"""Starts the program under gdb with reader.py in it, and hands back what the
reader wrote, the program's own output and gdb's words.

Three ways to start it:
  native   gdb runs it (a Linux program for this very machine, or a 32-bit
           x86 one on x86-64);
  qemu     qemu-ARCH -L /usr/TRIPLE -g SOCKET runs it and waits for
           gdb-multiarch on a unix socket (Linux programs for other machines);
  wine     Wine runs the Windows gdbserver.exe, which starts it and waits for
           i686-w64-mingw32-gdb on a local TCP port (32-bit Windows).
"""

import json
import os
import platform
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time

from .errors import Cannot

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reader.py")
GDBSERVER_EXE = "/usr/share/win32/gdbserver.exe"
GDB_SECONDS = 30
# A unix socket's path must fit in sockaddr_un (108 bytes with its NUL).
SOCKET_PATH_MAX = 100


def need(program, package):
    found = shutil.which(program)
    if found is None:
        raise Cannot("%s is not installed (apt-get install %s)" % (program, package))
    return found


# What this machine runs itself, by what platform.machine() calls it: its own
# kind of program, and x86-64 also 32-bit x86 ones.
NATIVE = [(r"x86_64|amd64", ("x86-64", "i386")),
          (r"i[3-6]86", ("i386",)),
          (r"aarch64|arm64", ("aarch64",)),
          (r"armv\d+\w*l", ("armhf",)),
          (r"s390x", ("s390x",))]


def host_runs(arch):
    machine = platform.machine()
    return any(re.fullmatch(pattern, machine) and arch.key in keys for pattern, keys in NATIVE)


class Work:
    """A temporary directory for one run, with short paths where they must be short."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="show-copies-")
        self.short = None

    def path(self, name):
        return os.path.join(self.dir, name)

    def socket_path(self):
        path = self.path("gdb.socket")
        if len(path.encode()) > SOCKET_PATH_MAX or any(c.isspace() for c in path):
            # gdb's target remote takes the path as one word, and it must be short.
            self.short = tempfile.mkdtemp(prefix="show-copies-", dir="/tmp")
            path = os.path.join(self.short, "gdb.socket")
        return path

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)
        if self.short:
            shutil.rmtree(self.short, ignore_errors=True)


def read_file(path):
    try:
        with open(path, "rb") as file:
            return file.read()
    except OSError:
        return b""


class Result:
    def __init__(self, moments, output, errors, log, debugger):
        self.moments = moments
        self.output = output
        self.errors = errors
        self.log = log
        # What read the run, in words: "gdb-multiarch under qemu-s390x".
        self.debugger = debugger


def last_words(text):
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else "nothing"


def run_gdb(gdb, program, work, config, early=()):
    """Runs gdb with the reader; returns what the reader wrote."""
    config = dict(config, result=work.path("moments.json"))
    with open(work.path("config.json"), "w") as file:
        json.dump(config, file)
    command = [gdb, "-nx", "-batch", "-q", "-iex", "set debuginfod enabled off"]
    for line in early:
        command += ["-iex", line]
    command += ["-x", READER, program]
    env = dict(os.environ, SHOW_COPIES_CONFIG=work.path("config.json"), SHELL="/bin/sh")
    name = os.path.basename(gdb)
    try:
        # A session of its own, so that gdb and the program it runs end together.
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, env=env, start_new_session=True)
    except OSError as error:
        raise Cannot("cannot start %s: %s" % (gdb, error.strerror))
    try:
        said, _ = process.communicate(timeout=GDB_SECONDS)
    except subprocess.TimeoutExpired:
        end_session(process)
        raise Cannot("the program did not get through the call within %d s, so %s was stopped"
                     % (GDB_SECONDS, name))
    except BaseException:
        end_session(process)
        raise
    log = said.decode("utf-8", "replace")
    try:
        with open(config["result"]) as file:
            moments = json.load(file)
    except (OSError, ValueError):
        raise Cannot("%s ended (status %d) without reading the run; it said: %s"
                     % (name, process.returncode, last_words(log)))
    return moments, log


def end_session(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except OSError:
        pass
    process.wait()


def native(program, arch, work):
    gdb = need("gdb", "gdb")
    config = reader_config(arch, work, "run")
    moments, log = run_gdb(gdb, program, work, config)
    return Result(moments, read_file(config["output"]), read_file(config["errors"]), log,
                  "gdb")


def reader_config(arch, work, start):
    return {"start": start, "output": work.path("output"), "errors": work.path("errors"),
            "endian": arch.endian, "word": arch.word,
            "registers": {"arguments": arch.arguments, "results": arch.results, "sp": arch.sp}}


def wait_for(process, ready, what, seconds=10.0):
    """Waits until ready() holds, or fails with what the process said."""
    end = time.monotonic() + seconds
    while not ready():
        if process.poll() is not None:
            return False
        if time.monotonic() > end:
            raise Cannot("%s did not get ready within %d s" % (what, seconds))
        time.sleep(0.01)
    return True


def stop(process):
    if process.poll() is None:
        try:
            process.wait(timeout=2)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def under_qemu(program, arch, work):
    if arch.qemu is None:
        raise Cannot("this %s machine cannot run %s programs" % (platform.machine(), arch.title))
    qemu = need(arch.qemu, "qemu-user")
    gdb = need("gdb-multiarch", "gdb-multiarch")
    sysroot = "/usr/" + arch.triple
    if not os.path.isdir(sysroot):
        raise Cannot("there is no %s for the program's libraries (apt-get install %s)"
                     % (sysroot, arch.libraries))
    sock = work.socket_path()
    output, errors = work.path("output"), work.path("errors")
    with open(output, "wb") as out, open(errors, "wb") as err:
        try:
            process = subprocess.Popen([qemu, "-L", sysroot, "-g", sock, program],
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        except OSError as error:
            raise Cannot("cannot start %s: %s" % (qemu, error.strerror))
    try:
        if not wait_for(process, lambda: os.path.exists(sock), arch.qemu):
            raise Cannot("%s could not start the program (status %d): %s"
                         % (arch.qemu, process.returncode,
                            last_words(read_file(errors).decode("utf-8", "replace"))))
        config = reader_config(arch, work, "target remote " + sock)
        moments, log = run_gdb(gdb, program, work, config,
                               ["set sysroot " + sysroot, "set auto-load safe-path /"])
    finally:
        stop(process)
    return Result(moments, read_file(output), read_file(errors), log,
                  "gdb-multiarch under %s" % arch.qemu)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def windows_path(path):
    # Wine's drive Z: is the root of the Unix file system.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def under_wine(program, arch, work):
    wine = need("wine", "wine wine32")
    gdb = need("i686-w64-mingw32-gdb", "gdb-mingw-w64")
    if not os.path.isfile(GDBSERVER_EXE):
        raise Cannot("there is no %s (apt-get install gdb-mingw-w64-target)" % GDBSERVER_EXE)
    port = free_port()
    output, errors = work.path("output"), work.path("errors")
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    listening = threading.Event()
    said = []

    def listen(stream):
        for line in iter(stream.readline, b""):
            said.append(line.decode("utf-8", "replace"))
            if b"Listening on port" in line:
                listening.set()

    with open(output, "wb") as out:
        try:
            process = subprocess.Popen(
                [wine, GDBSERVER_EXE, "127.0.0.1:%d" % port, windows_path(program)],
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.PIPE, env=env)
        except OSError as error:
            raise Cannot("cannot start %s: %s" % (wine, error.strerror))
    reader = threading.Thread(target=listen, args=(process.stderr,), daemon=True)
    reader.start()
    try:
        if not wait_for(process, listening.is_set, "gdbserver.exe under Wine", 30.0):
            reader.join(1)
            raise Cannot("gdbserver.exe under Wine could not start the program (status %d): %s"
                         % (process.returncode, last_words("".join(said))))
        config = reader_config(arch, work, "target remote 127.0.0.1:%d" % port)
        moments, log = run_gdb(gdb, program, work, config)
    finally:
        stop(process)
        reader.join(1)
    with open(errors, "w") as file:
        file.write("".join(line for line in said if not is_gdbserver_line(line)))
    return Result(moments, read_file(output), read_file(errors), log,
                  "i686-w64-mingw32-gdb through gdbserver.exe under Wine")


def is_gdbserver_line(line):
    return line.startswith(("Process ", "Listening on port", "Remote debugging",
                            "Detaching", "Child exited", "Killing"))


def start(program):
    """Runs program under gdb and returns the Result; Cannot if it cannot."""
    work = Work()
    try:
        arch = program.arch
        if program.format == "PE":
            return under_wine(program.path, arch, work)
        if host_runs(arch):
            return native(program.path, arch, work)
        return under_qemu(program.path, arch, work)
    finally:
        work.remove()
