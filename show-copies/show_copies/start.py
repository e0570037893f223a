"""Starts the program under gdb with reader.py in it, and hands back what the
reader wrote, the program's own output, and what read it.

Three ways to start it:
  native   gdb runs it (a Linux program for this very machine, or a 32-bit
           x86 one on x86-64);
  qemu     qemu-ARCH -L /usr/TRIPLE -g SOCKET runs it and waits for
           gdb-multiarch on a unix socket (Linux programs for other machines);
  wine     Wine runs the Windows gdbserver.exe, which starts it and waits for
           i686-w64-mingw32-gdb on a local TCP port (32-bit Windows).
Whatever the way, the program runs and nothing else: gdb starts it without a
shell and loads no script from beside it, gdb's Python reads none of the
user's PYTHON* variables or site files, and the program runs in a session of
its own, with the user's standard input as it is or, on a terminal, a
pseudo-terminal of its own (relay.py); what it leaves running is stopped.
"""

import contextlib
import json
import os
import platform
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

from . import relay
from .procs import Watch, session_members
from .errors import Cannot
from .handover import CONFIG_VARIABLE

HERE = os.path.dirname(os.path.abspath(__file__))
READER = os.path.join(HERE, "reader.py")
GDBSERVER_EXE = "/usr/share/win32/gdbserver.exe"
LISTENING = re.compile(rb"Listening on port (\d+)")
# How long gdb may take to reach the call, and how long the program may go
# on once every moment was read (it may wait for input, or never end).
# Time the program spends waiting for keys on its terminal does not count.
GDB_SECONDS = 30
AFTER_SECONDS = 3
# How often to look whether the program is reading its input.
LOOK_SECONDS = 0.25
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
        if len(os.fsencode(path)) > SOCKET_PATH_MAX or any(c.isspace() for c in path):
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
    def __init__(self, moments, output, errors, debugger, shown=False):
        self.moments = moments
        self.output = output
        self.errors = errors
        # What read the run, in words: "gdb-multiarch under qemu-s390x".
        self.debugger = debugger
        # The output was shown to the learner as the program wrote it.
        self.shown = shown


def last_words(text):
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else "nothing"


def end_session(process, whole=True, terminal=None):
    """Stops the process and, whole, every process left in its session and
    in the session of the terminal device named."""
    members = session_members(process.pid, terminal) if whole else []
    for pid in [process.pid] + members:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass


def gdb_words(log, returncode):
    """What gdb said when it ended without reading the run."""
    if returncode < 0 or "internal-error" in log or "Fatal signal" in log:
        how = "was killed by %s" % signal.Signals(-returncode).name if returncode < 0 \
            else "crashed"
        said = [line for line in log.splitlines()
                if "internal-error" in line or "Fatal signal" in line]
        return "gdb %s while it read the program%s" % (
            how, ": " + said[0].strip() if said else "")
    return "gdb ended (status %d) without reading the run; it said: %s" % (
        returncode, last_words(log))


def run_gdb(gdb, program, work, config, early=(), output=None, errors=None, whole=True,
            errors_are_gdbs=False, stdin=subprocess.DEVNULL, watch=None, terminal=None):
    """Runs gdb with the reader on program; returns what the reader wrote.
    gdb's own words go to a log; its standard input, output and error, which
    the program inherits when gdb starts it, come from stdin and go to
    output and errors (gdb's alone where errors_are_gdbs: the program runs
    elsewhere). watch tells when the program waits for input; terminal is the
    device of the program's own terminal, if gdb gives it one."""
    result = work.path("moments.json")
    log = work.path("gdb.log")
    config = dict(config, result=result, program=os.path.abspath(program))
    with open(work.path("config.json"), "w") as file:
        json.dump(config, file)
    # gdb's Python reads no PYTHON* variable (an early setting, or it comes
    # too late) and no site file of the user's (from HOME, set for gdb alone).
    command = [gdb, "-nx", "-batch", "-q", "-eiex", "set python ignore-environment on",
               "-iex", "set debuginfod enabled off",
               # The C library's separate debug files, which the reading does
               # not need, take longer to load than the program's own.
               "-iex", "set debug-file-directory /nonexistent",
               "-iex", "set logging file %s" % log, "-iex", "set logging redirect on",
               "-iex", "set logging debugredirect on", "-iex", "set logging enabled on",
               "-iex", "set auto-load off",
               # Reading an expression never runs the program's code (an
               # operator[] or operator* of its own).
               "-iex", "set may-call-functions off"]
    for line in early:
        command += ["-iex", line]
    # An absolute path: a name that starts with "-" is never an option.
    command += ["-x", READER, os.path.abspath(program)]
    env = dict(os.environ, **{CONFIG_VARIABLE: work.path("config.json")}, **gdb_home(work))
    out = open(output or os.devnull, "wb")
    err = open(errors or os.devnull, "wb")
    try:
        # A session of its own: no terminal for gdb, and all that it starts
        # can be found and stopped.
        process = subprocess.Popen(command, stdin=stdin, stdout=out, stderr=err,
                                   env=env, start_new_session=True)
    except OSError as error:
        raise Cannot("cannot start %s: %s" % (gdb, error.strerror))
    finally:
        out.close()
        err.close()
    name = os.path.basename(gdb)
    watch = watch or Watch(None)
    if watch.under is None:
        watch.under = process.pid
    try:
        moments = wait_for_reader(process, result, name, watch)
    except BaseException:
        end_session(process, whole, terminal)
        raise
    end_session(process, whole, terminal)
    if os.environ.get("SHOW_COPIES_DEBUG"):
        print(read_file(log).decode("utf-8", "replace"))
    if moments is None:
        said = read_file(log).decode("utf-8", "replace")
        if not said.strip() and errors_are_gdbs:
            # What gdb said before its log began.
            said = read_file(errors).decode("utf-8", "replace")
        if os.environ.get("SHOW_COPIES_DEBUG"):
            print(said)
        raise Cannot(gdb_words(said, process.returncode))
    return moments


def wait_for_reader(process, result, name, watch):
    """The moments the reader wrote: once the program is through the call,
    it may go on for AFTER_SECONDS before it is stopped. The clock stops
    while a patient watch sees the program wait for the learner's keys."""
    clock, last, look = 0.0, time.monotonic(), 0.0
    reading = False
    read_at = None
    while True:
        now = time.monotonic()
        if watch.patient and now >= look:
            reading, look = watch.reading(), now + LOOK_SECONDS
        if not reading:
            clock += now - last
        last = now
        done = process.poll() is not None
        if os.path.exists(result):
            moments = load(result)
            if moments is not None and (done or moments.get("ended") is not None or
                                        "refusal" in moments):
                return moments
            if read_at is None:
                read_at = clock
            elif clock - read_at > AFTER_SECONDS:
                moments = dict(moments, ended={"how": "running"})
                return moments
        elif done:
            return None
        elif clock > GDB_SECONDS:
            if watch.reading():
                raise Cannot("the program was reading its input when %s was stopped, %d s "
                             "on, before the call: give it its input (show-copies PROGRAM "
                             "< FILE)" % (name, GDB_SECONDS))
            if watch.read_all():
                raise Cannot("the program did not reach the call within %d s, so %s was "
                             "stopped, by which time it had read all of its input"
                             % (GDB_SECONDS, name))
            raise Cannot("the program did not reach the call within %d s, so %s was stopped"
                         % (GDB_SECONDS, name))
        time.sleep(0.005)


def home_moves():
    """Whether gdb can give the program the user's HOME back as it is: gdb
    drops the spaces at either end of a value it is given."""
    home = os.environ.get("HOME")
    return home is None or home == home.strip() and "\n" not in home


def gdb_home(work):
    """gdb's HOME, where its Python finds no site file of the user's."""
    return {"HOME": work.dir} if home_moves() else {}


def home_back():
    """What gives a program that gdb starts the user's HOME again."""
    if not home_moves():
        return []
    home = os.environ.get("HOME")
    return ["unset environment HOME"] if home is None else ["set environment HOME=" + home]


def load(path):
    try:
        with open(path) as file:
            return json.load(file)
    except (OSError, ValueError):
        return None


def native(program, arch, work, function, on_terminal=False):
    gdb = need("gdb", "gdb")
    config = reader_config(arch, "run", function)
    # No shell between gdb and the program: a file name is only a name. The
    # program gets the caller's environment, without the reader's own
    # variable (whose length would move the program's stack).
    early = ["set startup-with-shell off", "unset environment " + CONFIG_VARIABLE] + \
        home_back()
    if not on_terminal:
        moments = run_gdb(gdb, program, work, config, early, output=work.path("output"),
                          errors=work.path("errors"), stdin=relay.given_input(),
                          watch=Watch(relay.opened(0)))
        return Result(moments, read_file(work.path("output")), read_file(work.path("errors")),
                      "gdb")
    lent = relay.Pseudo()
    try:
        # gdb makes the terminal the program's own, in a session of its own.
        with lent:
            moments = run_gdb(gdb, program, work, config,
                              early + ["set inferior-tty " + lent.name],
                              watch=Watch(lent.name, patient=True), terminal=lent.device)
    finally:
        lent.close()
    return Result(moments, bytes(lent.output), b"", "gdb", shown=True)


def reader_config(arch, start, function):
    return {"start": start, "function": function, "arch": arch.key, "endian": arch.endian,
            "word": arch.word,
            "registers": {"arguments": arch.arguments, "results": arch.results, "sp": arch.sp,
                          "floats": arch.floats, "float_results": arch.float_results}}


def wait_until(process, ready, what, seconds=10.0):
    """Waits until ready() holds; False if the process ended first."""
    end = time.monotonic() + seconds
    while not ready():
        if process.poll() is not None:
            return False
        if time.monotonic() > end:
            raise Cannot("%s did not get ready within %d s" % (what, seconds))
        time.sleep(0.005)
    return True


def under_qemu(program, arch, work, function, on_terminal=False):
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
    command = [qemu, "-L", sysroot, "-g", sock, os.path.abspath(program)]
    lent = relay.Pseudo() if on_terminal else None
    try:
        with open(output, "wb") as out, open(errors, "wb") as err:
            if lent is None:
                process = subprocess.Popen(command, stdin=relay.given_input(), stdout=out,
                                           stderr=err, start_new_session=True)
            else:
                # qemu in a session of its own whose terminal is the program's.
                process = subprocess.Popen([need("setsid", "util-linux"), "--ctty"] + command,
                                           stdin=lent.slave, stdout=lent.slave,
                                           stderr=lent.slave)
    except (OSError, Cannot) as error:
        if lent is not None:
            lent.close()
        if isinstance(error, Cannot):
            raise
        raise Cannot("cannot start %s: %s" % (qemu, error.strerror))
    watch = Watch(lent.name if lent else relay.opened(0), patient=lent is not None,
                  itself=True)
    watch.under = process.pid
    try:
        with lent or contextlib.nullcontext():
            if not wait_until(process, lambda: os.path.exists(sock), arch.qemu):
                said = bytes(lent.output) if lent else read_file(errors)
                raise Cannot("%s could not start the program (status %d): %s"
                             % (arch.qemu, process.returncode,
                                last_words(said.decode("utf-8", "replace"))))
            config = reader_config(arch, "target remote " + sock, function)
            moments = run_gdb(gdb, program, work, config, ["set sysroot " + sysroot],
                              output=work.path("gdb.out"), errors=work.path("gdb.err"),
                              errors_are_gdbs=True, watch=watch)
    finally:
        end_session(process)
        if lent is not None:
            lent.close()
    debugger = "gdb-multiarch under %s" % arch.qemu
    if lent is not None:
        return Result(moments, bytes(lent.output), b"", debugger, shown=True)
    return Result(moments, read_file(output), read_file(errors), debugger)


def windows_path(path):
    # Wine's drive Z: is the root of the Unix file system.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def under_wine(program, arch, work, function, on_terminal=False):
    wine = need("wine", "wine wine32")
    gdb = need("i686-w64-mingw32-gdb", "gdb-mingw-w64")
    if not os.path.isfile(GDBSERVER_EXE):
        raise Cannot("there is no %s (apt-get install gdb-mingw-w64-target)" % GDBSERVER_EXE)
    output, errors = work.path("output"), work.path("errors")
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    listening = threading.Event()
    said, ports = [], []

    def listen(stream):
        for line in iter(stream.readline, b""):
            said.append(line)
            found = LISTENING.match(line)
            if found and not ports:
                ports.append(int(found.group(1)))
                listening.set()

    # On a terminal, pipes that the learner's keys and screen are relayed
    # through: Wine's console would take the terminal over.
    lent = relay.Piped() if on_terminal else None
    try:
        with open(output, "wb") as out:
            process = subprocess.Popen(
                # Port 0: gdbserver takes a free one and says which, so that
                # two runs at once never share one (Wine lets a port be
                # taken again by another program).
                [wine, GDBSERVER_EXE, "127.0.0.1:0", windows_path(program)],
                stdin=lent.program_input if lent else relay.given_input(),
                stdout=lent.program_output if lent else out, stderr=subprocess.PIPE,
                env=env, start_new_session=True)
    except OSError as error:
        if lent is not None:
            lent.close()
        raise Cannot("cannot start %s: %s" % (wine, error.strerror))
    reader = threading.Thread(target=listen, args=(process.stderr,), daemon=True)
    reader.start()
    watch = Watch(relay.opened(lent.program_input if lent else 0), patient=lent is not None,
                  anywhere=True)
    watch.under = process.pid
    try:
        with lent or contextlib.nullcontext():
            if not wait_until(process, listening.is_set, "gdbserver.exe under Wine", 30.0):
                reader.join(1)
                what = last_words(b"".join(said).decode("utf-8", "replace"))
                raise Cannot("gdbserver.exe under Wine could not start the program (status "
                             "%d): %s" % (process.returncode, what))
            config = reader_config(arch, "target remote 127.0.0.1:%d" % ports[0], function)
            # Wine's server serves every program of the prefix: it stays. The
            # program's code is read from its file, not through the stub.
            moments = run_gdb(gdb, program, work, config, ["set trust-readonly-sections on"],
                              output=work.path("gdb.out"), errors=work.path("gdb.err"),
                              whole=False, errors_are_gdbs=True, watch=watch)
    finally:
        end_session(process, whole=False)
        reader.join(1)
        if lent is not None:
            lent.close()
    with open(errors, "wb") as file:
        file.write(program_errors(said))
    debugger = "i686-w64-mingw32-gdb through gdbserver.exe under Wine"
    if lent is not None:
        return Result(moments, bytes(lent.output), read_file(errors), debugger, shown=True)
    return Result(moments, read_file(output), read_file(errors), debugger)


GDBSERVER_SAYS = (b"Process ", b"Listening on port", b"Remote debugging", b"Detaching",
                  b"Child exited", b"Child terminated", b"Killing")
# What Wine says as it makes a prefix, on the first run in it.
WINE_SAYS = re.compile(rb"wine: (created the configuration directory '.*'|"
                       rb"configuration in .* has been updated\.)\r?\n")


def program_errors(said):
    """What the program wrote on its standard error, byte for byte, from the
    lines of gdbserver.exe's: gdbserver's own lines and Wine's left out, and
    the line end that gdbserver writes before "Child exited" too."""
    kept = b""
    for line in said:
        if line.startswith(GDBSERVER_SAYS):
            if line.startswith(b"Child ") and kept.endswith(b"\r\n"):
                kept = kept[:-2]
        elif not WINE_SAYS.fullmatch(line):
            kept += line
    return kept


def stopped(number, frame):
    raise relay.Stopped()


def start(program, function):
    """Runs program under gdb, watching the first call of function; the Result.
    Told to stop (SIGTERM, SIGHUP), it stops what it started first."""
    work = Work()
    handlers = {}
    if threading.current_thread() is threading.main_thread():
        for number in (signal.SIGTERM, signal.SIGHUP):
            handlers[number] = signal.signal(number, stopped)
    try:
        arch = program.arch
        if program.format == "PE":
            how = under_wine
        elif host_runs(arch):
            how = native
        else:
            how = under_qemu
        return how(program.path, arch, work, function, relay.terminal_input())
    finally:
        for number, handler in handlers.items():
            signal.signal(number, handler)
        work.remove()
