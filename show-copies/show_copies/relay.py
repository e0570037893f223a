"""The program's standard input, and its terminal when the learner has one.

From a file or a pipe, the program gets the learner's own standard input as
it is. On a terminal it gets a pseudo-terminal of its own: what it writes
there is shown on the learner's terminal as it comes (and kept, for the
report to say it was shown), and the learner's keys go to it, Ctrl-C as its
SIGINT. The learner's terminal is put back as it was whatever ends the run.
A Windows program under Wine gets pipes instead (Wine's console would take
the terminal over): the learner's terminal keeps its own line editing, and
what the program writes is shown as it comes."""

import _thread
import fcntl
import os
import select
import signal
import struct
import subprocess
import termios
import threading
import tty

WINDOW = struct.pack("HHHH", 0, 0, 0, 0)


def terminal_input():
    """Whether the learner's standard input is a terminal that show-copies
    may lend: not one whose foreground is another job (show-copies run in
    the background would be stopped for changing it)."""
    if not os.isatty(0):
        return False
    try:
        return os.tcgetpgrp(0) == os.getpgrp()
    except OSError:
        return True         # not show-copies' controlling terminal: no job control


def given_input():
    """What to give the program as its standard input when it is not a lent
    terminal: the learner's own file or pipe, or nothing where that is
    closed or is a terminal (the program never gets the learner's own)."""
    try:
        os.fstat(0)
    except OSError:
        return subprocess.DEVNULL
    return subprocess.DEVNULL if os.isatty(0) else 0


def opened(fd):
    """What a descriptor of this process is open on, as /proc names it."""
    try:
        return os.readlink("/proc/self/fd/%d" % fd)
    except OSError:
        return None


def screen_fd():
    """Where the learner sees the program: the report's terminal, else the
    terminal of its errors, else the terminal it types on."""
    for fd in (1, 2):
        try:
            if os.isatty(fd):
                return fd, False
        except OSError:
            pass
    return os.open(os.ttyname(0), os.O_WRONLY | os.O_NOCTTY), True


class Stopped(KeyboardInterrupt):
    """show-copies was told to stop (SIGTERM, SIGHUP) while it ran the program."""


class Relay:
    """Copies keys from the learner's terminal to the program and what the
    program writes to the learner's screen, in a thread, while it is entered.
    output holds what was shown."""

    def __init__(self, keys_to, shown_from, raw):
        self.keys_to, self.shown_from, self.raw = keys_to, shown_from, raw
        self.output = bytearray()
        self.saved = None
        # Written to once, to stop the thread at once.
        self.wake, self.stop = os.pipe()
        self.thread = None
        self.handlers = {}
        self.screen, self.own_screen = screen_fd()

    def __enter__(self):
        if self.raw:
            self.saved = termios.tcgetattr(0)
        self.handlers[signal.SIGWINCH] = signal.signal(signal.SIGWINCH, self.resized)
        if self.raw:
            # Keys as they are typed, for the program's own terminal to
            # echo and edit.
            tty.setraw(0, termios.TCSANOW)
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        os.write(self.stop, b"!")
        self.thread.join(2)
        for fd in (self.wake, self.stop):
            os.close(fd)
        self.drain()
        if self.output and not self.output.endswith(b"\n"):
            # What follows begins a line of its own.
            self.show(b"\r\n")
            self.output = self.output[:-2]
        if self.saved is not None:
            termios.tcsetattr(0, termios.TCSADRAIN, self.saved)
        for number, handler in self.handlers.items():
            signal.signal(number, handler)
        if self.own_screen:
            os.close(self.screen)
        return False

    def resized(self, *signalled):
        pass

    def show(self, data):
        self.output += data
        try:
            os.write(self.screen, data)
        except OSError:
            pass

    def drain(self):
        """What the program wrote that the thread had not yet shown."""
        if self.shown_from is None:
            return
        os.set_blocking(self.shown_from, False)
        while True:
            try:
                data = os.read(self.shown_from, 65536)
            except OSError:
                break
            if not data:
                break
            self.show(data)

    def run(self):
        reading = [0, self.shown_from, self.wake]
        while True:
            try:
                ready = select.select([fd for fd in reading if fd is not None], [], [])[0]
            except (OSError, ValueError):
                return
            if self.wake in ready:
                return
            if self.shown_from in ready:
                try:
                    data = os.read(self.shown_from, 65536)
                except OSError:
                    data = b""      # EIO: nothing has the program's terminal open
                if data:
                    self.show(data)
                else:
                    reading[1] = None
            if 0 in ready:
                try:
                    keys = os.read(0, 1024)
                except OSError:
                    keys = b""
                if not keys:
                    reading[0] = None
                    self.ended_keys()
                    continue
                self.typed(keys)

    def typed(self, keys):
        try:
            os.write(self.keys_to, keys)
        except OSError:
            pass

    def ended_keys(self):
        pass


class Pseudo(Relay):
    """A pseudo-terminal of the program's own (name is its path), set as the
    learner's is, relayed to the learner's put in raw mode."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        self.name = os.ttyname(self.slave)
        modes = termios.tcgetattr(0)
        # Ctrl-Z would stop the program where no shell can resume it: it
        # reaches the program as a key instead.
        modes[6][termios.VSUSP] = 0
        termios.tcsetattr(self.slave, termios.TCSANOW, modes)
        self.device = os.fstat(self.slave).st_rdev
        Relay.__init__(self, self.master, self.master, True)
        self.resized()

    def resized(self, *signalled):
        try:
            size = fcntl.ioctl(0, termios.TIOCGWINSZ, WINDOW)
            fcntl.ioctl(self.slave, termios.TIOCSWINSZ, size)
        except OSError:
            pass

    def typed(self, keys):
        interrupt = termios.tcgetattr(self.slave)[6][termios.VINTR]
        if interrupt in keys and not self.has_program():
            # Nothing runs on the terminal yet, or any more: Ctrl-C is the
            # learner's, to stop show-copies.
            _thread.interrupt_main()
            return
        Relay.typed(self, keys)

    def has_program(self):
        """Whether a process has the terminal for its own: its foreground
        group (0 from the master's side while none has)."""
        try:
            return os.tcgetpgrp(self.master) > 0
        except OSError:
            return False

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


class Piped(Relay):
    """Pipes for a program that cannot have a terminal: keys is the end of its
    input, shown the end of its output; the learner's terminal is left as
    it is."""

    def __init__(self):
        self.program_input, keys = os.pipe()
        shown, self.program_output = os.pipe()
        Relay.__init__(self, keys, shown, False)

    def ended_keys(self):
        # Ctrl-D: the end of the program's input.
        try:
            os.close(self.keys_to)
        except OSError:
            pass
        self.keys_to = None

    def typed(self, keys):
        if self.keys_to is not None:
            Relay.typed(self, keys)

    def close(self):
        for fd in (self.program_input, self.program_output, self.keys_to, self.shown_from):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
