"""Runs a program on a pseudo-terminal of its own and answers its [y/n]
questions one at a time, as a learner at a terminal would."""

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
    it), errors (its standard error) and before (the screen as each question
    was asked)."""

    def __init__(self, status, screen, errors, before):
        self.status, self.screen, self.errors, self.before = status, screen, errors, before


def converse(command, answers, env=None, columns=80, seconds=60, errors_shown=False):
    """Runs command on a new terminal of columns; answers its questions in turn,
    an answer of None (or none left) being the end of input. With errors_shown
    its standard error goes to the terminal too, as a learner's does."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    try:
        process = subprocess.Popen(command, stdin=slave, stdout=slave,
                                   stderr=slave if errors_shown else subprocess.PIPE, env=env)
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
            if screen.endswith(PROMPT) and screen.count(PROMPT) > len(before):
                before.append(shown(screen))
                answer = answers[len(before) - 1] if len(before) <= len(answers) else None
                os.write(master, END_OF_INPUT if answer is None else answer.encode() + b"\n")
    finally:
        os.close(master)
        errors = b""
        if process.stderr is not None:
            errors = process.stderr.read()
            process.stderr.close()
        status = process.wait()
    return Conversation(status, shown(screen), errors.decode("utf-8", "replace"), before)
