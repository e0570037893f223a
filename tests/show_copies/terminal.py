"""Runs a program on a pseudo-terminal of its own and answers its [y/n]
questions (or another prompt) one at a time, as a learner at a terminal
would, and sees whether it left the terminal's modes as they were."""

import fcntl
import os
import select
import struct
import subprocess
import termios
import time

PROMPT = b"[y/n] "
END_OF_INPUT = b"\x04"      # Ctrl-D at the start of a line


def shown(screen):
    return screen.decode("utf-8", "replace").replace("\r\n", "\n")


class Conversation:
    """status, screen (all it wrote to the terminal, the echoed answers among
    it), errors (its standard error), before (the screen as each question
    was asked) and kept (whether the terminal's modes were left as they
    were)."""

    def __init__(self, status, screen, errors, before, kept):
        self.status, self.screen, self.errors, self.before = status, screen, errors, before
        self.kept = kept


def converse(command, answers, env=None, columns=80, seconds=60, errors_shown=False,
             prompt=PROMPT):
    """Runs command on a new terminal of columns; answers its questions (each
    asked with prompt) in turn, an answer of None (or none left) being the
    end of input. An answer is written as it is if it ends in a control
    character (Ctrl-C), else with the Enter key after it; a number is a
    signal sent to the command instead. With errors_shown its standard
    error goes to the terminal too, as a learner's does."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    name, modes = os.ttyname(slave), termios.tcgetattr(slave)
    try:
        # The terminal is the command's own, as a shell gives it: Ctrl-C
        # there is its SIGINT, unless it says otherwise.
        process = subprocess.Popen(command, stdin=slave, stdout=slave,
                                   stderr=slave if errors_shown else subprocess.PIPE, env=env,
                                   start_new_session=True,
                                   preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    finally:
        os.close(slave)
    screen, before = b"", []
    end = time.monotonic() + seconds
    try:
        while True:
            left = end - time.monotonic()
            if left <= 0:
                process.kill()
                raise TimeoutError("%s did not end within %d s" % (command[0], seconds))
            if not select.select([master], [], [], left)[0]:
                continue
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break       # EIO: the program has closed the terminal
            if not chunk:
                break
            screen += chunk
            if screen.endswith(prompt) and screen.count(prompt) > len(before):
                before.append(shown(screen))
                answer = answers[len(before) - 1] if len(before) <= len(answers) else None
                if isinstance(answer, int):
                    process.send_signal(answer)
                    continue
                os.write(master, END_OF_INPUT if answer is None else answer.encode()
                         if answer and answer[-1] < " " else answer.encode() + b"\n")
    finally:
        errors = b""
        if process.stderr is not None:
            errors = process.stderr.read()
            process.stderr.close()
        status = process.wait()
        # The terminal is there as long as its master is open.
        again = os.open(name, os.O_RDWR | os.O_NOCTTY)
        kept = termios.tcgetattr(again) == modes
        os.close(again)
        os.close(master)
    return Conversation(status, shown(screen), errors.decode("utf-8", "replace"), before,
                        kept)
