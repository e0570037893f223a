"""The report as text: each record as rows of its parts, the way the copy
travelled, the verdicts, and the program's own output. No line is wider than
the width asked for; colour marks the bytes that differ from boy's before the
call."""

import textwrap

from .judge import join
from .model import MOMENTS, text_of, value

MARK, PLAIN = "\033[1;31m", "\033[0m"
NAME_WIDTH = 16
# The narrowest report: four bytes to a row, beside no name.
MIN_WIDTH = 20


def escapes(data):
    """Bytes as C-like text, a byte at a time: printable ASCII as it is, all
    else escaped."""
    out = []
    for byte in data:
        if byte in (0x22, 0x5c):
            out.append("\\" + chr(byte))
        elif 0x20 <= byte < 0x7f:
            out.append(chr(byte))
        else:
            out.append("\\x%02x" % byte)
    return out


def escape(data):
    return "".join(escapes(data))


def cut(indent, data, width):
    """data, escaped, after indent in lines of at most width: each line but the
    last ends in a lone backslash, as a C string goes on to the next line (a
    backslash of the data's own shows as two)."""
    lines, line = [], ""
    for unit in escapes(data):
        if len(indent) + len(line) + len(unit) + 1 > width:
            lines.append(indent + line + "\\")
            line = ""
        line += unit
    return lines + [indent + line]


def shown(run, part, record):
    """The part's value in record in words, or "" where no claim is made."""
    data = record.data
    found = value(part, data, run.endian)
    if part.kind == "pointer":
        inside = run.layout.inside(part, data, record.address, run.endian)
        if inside is not None:
            return "0x%x (%s+%d)" % (found, record.variable, inside)
        return "null" if found == 0 else "0x%x" % found
    if part.kind == "chars":
        raw = part.take(data)
        return '"%s"' % escape(found) + ("" if b"\0" in raw else " (no terminator)")
    if part.kind == "char":
        return "'%s'" % escape(found)
    if part.kind == "bool":
        return {0: "false", 1: "true"}.get(found, str(found))
    if found is None:
        return ""
    return str(found)


def layout_words(layout):
    """The record's size and parts, and the order its bytes are shown in."""
    parts = ["%s (%d)" % (part.path, part.size) for part in layout.parts]
    return "A %s is %d bytes: %s. Bytes are shown in memory order, lowest address " \
        "first." % (layout.name, layout.size, join(parts))


class Text:
    def __init__(self, run, width, colour):
        self.run, self.width, self.colour = run, width, colour
        layout = run.layout
        self.offset_width = len("+%d" % layout.size)
        longest = max([len(part.path) for part in layout.parts] +
                      [len(part.path) + 1 for part in layout.pointers])
        self.name_width = min(NAME_WIDTH, longest)
        # A row is "  +OFFSET  NAME  BYTES  VALUE": where the name column leaves
        # no room for four bytes, there is none, and every name goes on a line
        # of its own.
        bare = len(self.lead(""))
        if bare + self.name_width + 2 + 11 > width:
            self.name_width = 0
        self.name_column = self.name_width + 2 if self.name_width else 0
        self.per_row = 16 if width >= 100 else 12
        while self.per_row > 1 and bare + self.name_column + self.per_row * 3 - 1 > width:
            self.per_row -= 4 if self.per_row > 4 else 1
        self.lines = []

    def lead(self, offset):
        return "  %s  " % offset.rjust(self.offset_width + 1)

    def say(self, line=""):
        self.lines.append(line)

    def wrap(self, text, first, rest):
        for line in textwrap.wrap(text, self.width, initial_indent=first,
                                  subsequent_indent=rest, break_on_hyphens=False):
            self.say(line)

    def hexes(self, data, reference):
        words = []
        for at, byte in enumerate(data):
            word = "%02x" % byte
            if self.colour and reference is not None and \
                    (at >= len(reference) or reference[at] != byte):
                word = MARK + word + PLAIN
            words.append(word)
        return words

    def row(self, offset, name, data, reference, told):
        """One part: offset, name, its bytes in rows, and its value where it fits.
        A name too long for its column goes on a line (or lines) of its own."""
        lead = self.lead(offset)
        if len(name) > self.name_width:
            for line in textwrap.wrap(name, self.width - len(lead)) or [""]:
                self.say(lead + line)
                lead = " " * len(lead)
            name = ""
        lead += name.ljust(self.name_width) + "  " if name else " " * self.name_column
        words = self.hexes(data, reference)
        rows = [words[at:at + self.per_row] for at in range(0, len(words), self.per_row)]
        rows = rows or [[]]
        column = self.per_row * 3 - 1
        room = self.width - len(lead) - column - 2
        for number, chunk in enumerate(rows):
            text = " ".join(chunk)
            padding = " " * (column - len(" ".join("xx" for _ in chunk)))
            line = (lead if number == 0 else " " * len(lead)) + text
            if number == 0 and told and len(told) <= room:
                line += padding + "  " + told
                told = ""
            self.say(line.rstrip())
        room = self.width - len(lead)
        while told:
            self.say(" " * len(lead) + told[:room])
            told = told[room:]

    def record(self, record, reference):
        run, layout = self.run, self.run.layout
        self.wrap("%s at 0x%x" % (record.variable, record.address), "  ", "    ")
        for part in layout.parts:
            mark = None if part.is_padding or reference is None else part.take(reference.data)
            self.row("+%d" % part.offset, part.path, part.take(record.data), mark,
                     shown(run, part, record))
            if part.kind == "pointer":
                self.pointee(part, record, reference)

    def pointee(self, part, record, reference):
        pointee = record.pointees.get(part.path)
        if pointee is None or pointee.data is None:
            if pointee is not None and pointee.address != 0:
                self.row("", "*" + part.path, b"", None, "(%s)" % pointee.error)
            return
        theirs = reference.pointees.get(part.path) if reference is not None else None
        mark = theirs.data if theirs is not None and theirs.data is not None else None
        told = ""
        if part.target["kind"] == "text":
            told = '"%s"' % escape(text_of(pointee.data))
        self.row("", "*" + part.path, pointee.data, mark, told)

    def heading(self, what):
        layout = self.run.layout
        if what:
            self.wrap("One run of %s." % what, "", "")
        self.wrap(layout_words(layout), "", "")
        if layout.pointers:
            self.wrap("A row *NAME shows what the pointer NAME points at.", "", "")

    def moment(self, name):
        moment = self.run.moments[name]
        self.say()
        self.wrap("In %s, %s:" % (moment.function, moment.when), "", "  ")
        for record in moment.records:
            self.record(record, self.run.boy_before)

    def moments(self):
        for name in MOMENTS:
            self.moment(name)

    def take(self):
        """The lines said so far, as one string; they are not said again."""
        lines, self.lines = self.lines, []
        return "".join(line + "\n" for line in lines)

    def travel(self, story):
        if not story:
            return
        self.say()
        self.wrap("How the copy travelled:", "", "")
        for label, sentence in story:
            self.wrap(sentence, "  %-4s " % (label + ":"), "       ")

    def verdicts(self, judgement):
        self.say()
        for verdict in judgement.verdicts:
            self.wrap(verdict.claim, "%-3s " % ("yes" if verdict.holds else "NO"), "    ")
        for note in judgement.notes:
            self.wrap(note, "    ", "    ")


def program_output(output, errors, ended, width):
    if output is None:
        return []       # a recorded run that kept no output
    lines = [""]

    def say(words):
        lines.extend(textwrap.wrap(words, width))

    say("The program's own output:")
    for line in output.replace(b"\r\n", b"\n").splitlines():
        lines.extend(cut("    ", line, width))
    if errors.strip():
        say("Its standard error:")
        for line in errors.replace(b"\r\n", b"\n").splitlines():
            lines.extend(cut("    ", line, width))
    if ended and ended.get("how") == "exited" and ended.get("status") not in (0, None):
        say("It exited with status %d." % ended["status"])
    elif ended and ended.get("how") == "signal":
        say("It was stopped by %s." % ended["signal"])
    return lines


def render(run, judgement, story, output, errors, width=80, colour=False, what=""):
    """The whole report as one string; what names the program, its target and
    what read it: "build/dev/byvalue (x86-64 Linux), read by gdb"."""
    text = Text(run, width, colour)
    text.heading(what)
    text.moments()
    text.travel(story)
    text.verdicts(judgement)
    text.lines.extend(program_output(output, errors, run.ended, width))
    return "\n".join(text.lines) + "\n"
