"""The report as text, and the one writer of the terminal: each record as rows
of its parts, the way the copy travelled, the verdicts, and the program's own
output. No line is wider than the width asked for; where colour is on, it
marks the bytes compared with the argument's before the call and found
different, and the word NO."""

import re
import textwrap

from .words import (columns, escapes, layout_words, named, not_kept, nothing_after, part_name,
                    region_words, shown_path, unnamed_argument, value_words, visible)

MARK, NO, PLAIN = "\033[1;31m", "\033[1;31m", "\033[0m"
# A byte that the reference never read: neither changed nor the same.
UNREAD = "\033[2m"
NAME_WIDTH = 16
# One character of an escaped value: a line may end after it, never inside it.
UNIT = re.compile(r"\\x[0-9a-f]{2}|\\u[0-9a-f]{4}|\\U[0-9a-f]{8}|\\.|.", re.S)


def cut(indent, data, width):
    """A line the program wrote, escaped but with its quotes as they are, after
    indent in lines of at most width columns: each line but the last ends in a
    lone backslash, as a C string goes on to the next line (a backslash of the
    data's own shows as two)."""
    lines, line, used = [], "", len(indent)
    for unit in escapes(data, quote=None):
        if used + columns(unit) + 1 > width:
            lines.append(indent + line + "\\")
            line, used = "", len(indent)
        line += unit
        used += columns(unit)
    return lines + [indent + line]


def wide_wrap(text, width, first, rest):
    """text, which holds wide characters, in lines of at most width columns:
    cut between words, and inside a word only where it fills a line alone."""
    lines, line = [], first
    for word in text.split():
        lead = line != first and line != rest
        if columns(line) + lead + columns(word) <= width:
            line += (" " if lead else "") + word
            continue
        if lead:
            lines.append(line)
            line = rest
        for char in word:
            if columns(line) + columns(char) > width and line.strip():
                lines.append(line)
                line = rest
            line += char
    if line.strip():
        lines.append(line)
    return lines


def reference(run, record):
    """The record that record's bytes are compared with for marking: the
    argument before the call that it is, or is a copy of; None for that one."""
    if record.role == "argument":
        found = run.argument("before", record.index)
        return None if found is record else found
    if record.role == "parameter":
        found = run.argument("before", record.index)
    elif run.result is not None and run.result.returns is not None:
        found = run.argument("before", run.result.returns)
    else:
        found = None
    return found if found is not None and found.layout is record.layout else None


def differs(data, theirs):
    """For each byte, whether a byte of theirs at its place differs: None at a
    place theirs does not reach, which was not read there, so it is neither
    changed nor the same."""
    if theirs is None:
        return [False] * len(data)
    return [theirs[at] != byte if at < len(theirs) else None for at, byte in enumerate(data)]


def unread_words(changed):
    """What a row says of its bytes that the reference did not read."""
    count = sum(1 for mark in changed if mark is None)
    if not count:
        return ""
    return "(%s not read before the call, so not compared)" % (
        "its last byte was" if count == 1 else "its last %d bytes were" % count)


def used_bits(part, endian):
    """For each byte of a part of bit-fields, the bits its fields use."""
    used = 0
    for field in part.raw["fields"]:
        shift = field["bit"] if endian == "little" else \
            8 * part.size - field["bit"] - field["size"]
        used |= ((1 << field["size"]) - 1) << shift
    return used.to_bytes(part.size, endian)


def part_marks(part, data, theirs, endian):
    """For each byte of a part, whether it was compared with theirs and found
    different: never padding, a string by its characters and not its buffer,
    bit-fields by their own bits and not the bits beside them."""
    if theirs is None or part.is_padding or part.kind in ("string", "view", "vector"):
        return [False] * len(data)
    found = differs(data, theirs)
    if part.kind == "bits":
        used = used_bits(part, endian)
        found = [mark and (data[at] ^ theirs[at]) & used[at] != 0
                 for at, mark in enumerate(found)]
    return found


def marks(part, record, against, endian):
    """For each byte of a record's part, whether it was compared with the
    reference's and found different."""
    return part_marks(part, part.take(record.data),
                      part.take(against.data) if against is not None else None, endian)


def region_marks(run, region, theirs):
    """For each byte a pointer reached, whether it was compared with theirs (the
    reference's at that path) and found different: a record, or a vector's
    elements, part by part as the record's own bytes are."""
    data = region.data or b""
    other = theirs.data if theirs is not None else None
    layout = run.layouts.get(region.type) if region.type is not None else None
    found = compared(run, layout, data, other)
    if theirs is not None and theirs.address != region.address:
        # Other memory (a deep copy's): past its end there is nothing that
        # was left unread, only nothing to compare with.
        return [bool(mark) for mark in found]
    return found


def compared(run, layout, data, other):
    if layout is None or other is None or layout.size == 0:
        return differs(data, other)
    found = [False] * len(data)
    for start in range(0, len(data), layout.size):
        for part in layout.parts:
            at = start + part.offset
            mine = data[at:at + part.size]
            found[at:at + len(mine)] = part_marks(part, mine, other[at:at + part.size],
                                                  run.endian)
    return found


def region_of(record, path):
    for region in record.reached:
        if region.path == path:
            return region
    return None


class Text:
    """Lines of the report, each at most width wide."""

    def __init__(self, run, width, colour):
        self.run, self.width, self.colour = run, width, colour
        layouts = list(run.layouts.values())
        self.offset_width = max(len("+%d" % layout.size) for layout in layouts)
        longest = max([len(visible(part_name(part))) for layout in layouts
                       for part in layout.parts] +
                      [len(visible(region.path)) for moment in run.moments.values()
                       for record in moment.records for region in record.reached] + [1])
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

    def wrap(self, text, first="", rest=None, width=None):
        """text in lines of at most width columns (the report's own by default)."""
        rest = first if rest is None else rest
        width = width or self.width
        if columns(text) != len(text):
            lines = wide_wrap(text, width, first, rest)
        else:
            lines = textwrap.wrap(text, width, initial_indent=first, subsequent_indent=rest,
                                  break_on_hyphens=False, break_long_words=True)
        for line in lines or [first.rstrip()]:
            self.say(line)

    def take(self):
        """The lines said so far, as one string; they are not said again."""
        lines, self.lines = self.lines, []
        return "".join(line + "\n" for line in lines)

    def hexes(self, data, changed):
        words = []
        for byte, mark in zip(data, changed):
            word = "%02x" % byte
            if self.colour and mark:
                word = MARK + word + PLAIN
            elif self.colour and mark is None:
                word = UNREAD + word + PLAIN
            words.append(word)
        return words

    def row(self, offset, name, data, changed, told):
        """One part: offset, name, its bytes in rows, and its value where it fits.
        A name too long for its column goes on a line (or lines) of its own."""
        lead = self.lead(offset)
        if len(name) > self.name_width:
            for line in textwrap.wrap(name, self.width - len(lead)) or [""]:
                self.say(lead + line)
                lead = " " * len(lead)
            name = ""
        lead += name.ljust(self.name_width) + "  " if name else " " * self.name_column
        words = self.hexes(data, changed)
        rows = [words[at:at + self.per_row] for at in range(0, len(words), self.per_row)] or [[]]
        column = self.per_row * 3 - 1
        room = self.width - len(lead) - column - 2
        for number, chunk in enumerate(rows):
            text = " ".join(chunk)
            fill = " " * (column - len(" ".join("xx" for _ in chunk)))
            line = (lead if number == 0 else " " * len(lead)) + text
            if number == 0 and told and columns(told) <= room:
                line += fill + "  " + told
                told = ""
            self.say(line.rstrip())
        room = self.width - len(lead)
        piece = ""
        for unit in UNIT.findall(told):
            if piece and columns(piece) + columns(unit) > room:
                self.say(" " * len(lead) + piece)
                piece = ""
            piece += unit
        if piece:
            self.say(" " * len(lead) + piece)

    def record(self, record):
        run = self.run
        against = reference(run, record)
        self.wrap("%s at 0x%x" % (visible(named(record, run)), record.address), "  ", "    ")
        values = dict(zip((id(part) for part in record.layout.fields), record.value[1]))
        for part in record.layout.parts:
            value = values.get(id(part))
            self.row("+%d" % part.offset, visible(part_name(part)), part.take(record.data),
                     marks(part, record, against, run.endian),
                     "" if part.is_padding else value_words(part, part.take(record.data), value,
                                                            record.variable, run.endian))
            for region in record.reached:
                if region.top == part.path:
                    theirs = region_of(against, region.path) if against is not None else None
                    changed = region_marks(run, region, theirs)
                    self.row("", visible(region.path), region.data or b"", changed,
                             region_words(region, run))
                    unread = unread_words(changed)
                    if unread:
                        indent = " " * (len(self.lead("")) + self.name_column)
                        self.wrap(unread, indent, indent)

    def heading(self, what):
        run = self.run
        if what:
            self.wrap("One run of %s." % what)
        where = "" if run.file is None else " at line %d of %s" % (run.line, shown_path(run.file))
        self.wrap("The first call of %s: in %s%s," % (visible(run.signature), visible(run.caller),
                                                      where))
        if run.statement:
            # The source as it is written: its backslashes are the program's own.
            self.wrap(visible(run.statement, backslash=False), "    ")
        for layout in self.shown_layouts():
            self.wrap(visible(layout_words(layout)))
        if any(record.reached for moment in run.moments.values() for record in moment.records):
            self.wrap("A row *NAME shows what the pointer NAME points at.")
        if self.colour:
            self.wrap("Bytes in colour differ from the argument's before the call.")

    def shown_layouts(self):
        seen = []
        for name in ("before", "returning", "after"):
            for record in self.run.moments[name].records:
                if record.layout not in seen:
                    seen.append(record.layout)
        return seen

    def moment(self, name):
        run = self.run
        moment = run.moments[name]
        self.say()
        self.wrap("In %s, %s:" % (visible(moment.function), moment.when), "", "  ")
        for record in moment.records:
            self.record(record)
        if name == "before":
            for parameter in run.parameters:
                if parameter.argument is None:
                    self.wrap(unnamed_argument(
                        named(run.parameter("returning", parameter.index), run), run.caller,
                        parameter.made_from, run.function if parameter.elided else None),
                        "  ", "    ")
        if name == "after" and not moment.records:
            self.wrap(nothing_after(run.caller), "  ", "    ")
        elif name == "after" and run.result is not None and run.result.stored is None:
            self.wrap(not_kept(run.caller, run.result.passed), "  ", "    ")

    def moments(self):
        for name in ("before", "returning", "after"):
            self.moment(name)

    def travel(self, story):
        told = story.tell()
        if not told:
            return
        self.say()
        self.wrap(visible(story.heading))
        told = [(visible(label), visible(sentence)) for label, sentence in told]
        label_width = max(len(label) for label, _ in told) + 2
        for label, sentence in told:
            self.wrap(sentence, "  %-*s " % (label_width - 1, label + ":"),
                      " " * (label_width + 2))

    def verdicts(self, judgement):
        self.say()
        for verdict in judgement.verdicts:
            first = len(self.lines)
            self.wrap(visible(verdict.claim), "yes " if verdict.holds else "NO  ", "    ")
            if not verdict.holds and self.colour:
                # The colour's escapes take no room on the screen.
                self.lines[first] = NO + "NO" + PLAIN + self.lines[first][2:]
        for note in judgement.notes:
            self.wrap(visible(note), "    ")


def program_output(output, errors, ended, width, shown=False):
    """What the program wrote and how it ended; shown, its output was on the
    learner's screen as it ran, and is not written again."""
    if output is None:
        return []       # a recorded run that kept no output
    lines = [""]

    def say(words):
        lines.extend(textwrap.wrap(words, width))

    if output and shown:
        say("The program's own output was shown above, as it ran.")
    elif output:
        say("The program's own output:")
    else:
        say("The program wrote nothing to its standard output.")
    for line in [] if shown else output.replace(b"\r\n", b"\n").splitlines():
        lines.extend(cut("    ", line, width))
    if errors.strip():
        say("Its standard error:")
        for line in errors.replace(b"\r\n", b"\n").splitlines():
            lines.extend(cut("    ", line, width))
    if ended and ended.get("how") == "exited" and ended.get("status") not in (0, None):
        say("It exited with status %d." % ended["status"])
    elif ended and ended.get("how") == "signal":
        say("It was killed by %s." % ended["signal"])
    elif ended and ended.get("how") in ("running", "stopped"):
        say("It was still running after the call, so show-copies stopped it.")
    return lines


def render(seen, width=80, colour=False):
    """The whole report as one string."""
    text = Text(seen.run, width, colour)
    text.heading(seen.what)
    text.moments()
    text.travel(seen.story)
    text.verdicts(seen.judgement)
    text.lines.extend(program_output(seen.output, seen.errors, seen.run.ended, width,
                                     seen.shown))
    return "\n".join(text.lines) + "\n"
