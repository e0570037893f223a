"""What /proc says of the processes that run the program: which they are,
and whether the program waits in a read of its input or had read all of it
(start.py stops the clock, or says why the program never reached the call)."""

import os
import platform
import re
import stat


def processes():
    """Each process's id, parent, session and terminal, from /proc."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name, "rb") as file:
                line = file.read()
            fields = line[line.rindex(b")") + 2:].split()
            found.append((int(name), int(fields[1]), int(fields[3]), int(fields[4])))
        except (OSError, ValueError, IndexError):
            continue
    return found


def session_members(session, terminal=None):
    """The processes of a session, and of the session whose terminal is the
    device terminal: what the program left running."""
    return [pid for pid, _, sid, tty in processes()
            if sid == session or terminal is not None and tty == terminal]


def descendants(pid):
    """The processes that pid started, and theirs."""
    children = {}
    for child, parent, _, _ in processes():
        children.setdefault(parent, []).append(child)
    found, todo = [], list(children.get(pid, ()))
    while todo:
        found.append(todo.pop())
        todo.extend(children.get(found[-1], ()))
    return found


# The system calls that read (read, readv, pread64) by the kind of machine
# and the word of the process making them: a 32-bit program on a 64-bit
# kernel makes the 32-bit machine's calls.
READS = {("x86", 64): (0, 19, 17), ("x86", 32): (3, 145, 180),
         ("arm", 64): (63, 65, 67), ("arm", 32): (3, 145, 180), ("s390x", 64): (3, 145, 180)}
KINDS = [(r"x86_64|amd64|i[3-6]86", "x86"), (r"aarch64|arm64|armv\d+\w*l", "arm"),
         (r"s390x", "s390x")]


def word_of(pid):
    """32 or 64: the word of the program that the process runs."""
    try:
        with open("/proc/%d/exe" % pid, "rb") as file:
            head = file.read(5)
    except OSError:
        return None
    return {b"\x7fELF\x01": 32, b"\x7fELF\x02": 64}.get(head)


def reading_from(pids, source):
    """Whether a thread of the processes pids waits in a read of source, the
    file or pipe or terminal that /proc names the program's input."""
    kind = next((name for pattern, name in KINDS
                 if re.fullmatch(pattern, platform.machine())), None)
    for pid in pids:
        reads = READS.get((kind, word_of(pid)), ())
        try:
            tasks = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for task in tasks:
            try:
                with open("/proc/%d/task/%s/syscall" % (pid, task)) as file:
                    call = file.read().split()
                if len(call) > 1 and int(call[0]) in reads and \
                        os.readlink("/proc/%d/fd/%d" % (pid, int(call[1], 16))) == source:
                    return True
            except (OSError, ValueError):
                continue
    return False


class Watch:
    """What tells that the program waits for its input: source, what /proc
    names that input; under, the process it runs under (found once that is
    started), itself among those that may read it or not, or anywhere: any
    process may be the program (Wine starts it apart). Patient: on a
    terminal, where the time it waits for the learner's keys does not count."""

    def __init__(self, source, patient=False, itself=False, anywhere=False):
        self.source, self.patient, self.itself = source, patient, itself
        self.anywhere = anywhere
        self.under = None

    def candidates(self):
        if self.source is None or self.under is None:
            return []
        if self.anywhere:
            return [pid for pid, _, _, _ in processes() if pid != os.getpid()]
        return descendants(self.under) + ([self.under] if self.itself else [])

    def reading(self):
        return reading_from(self.candidates(), self.source)

    def read_all(self):
        """Whether the program had read all of its input, a file that holds
        something: where it is in it is at its end."""
        try:
            found = os.stat(self.source)
        except (OSError, TypeError, ValueError):
            return False
        if not stat.S_ISREG(found.st_mode) or not found.st_size:
            return False
        size = found.st_size
        for pid in self.candidates():
            for place in places_in(pid, self.source):
                if place >= size:
                    return True
        return False


def places_in(pid, source):
    """Where each of the process's descriptors open on source is in it."""
    found = []
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == source:
                with open("/proc/%d/fdinfo/%s" % (pid, fd)) as file:
                    found.append(int(file.readline().split()[1]))
    except (OSError, ValueError, IndexError):
        pass
    return found
