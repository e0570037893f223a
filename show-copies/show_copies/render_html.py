"""The lesson page: one self-contained HTML file of one or more Seen runs.

Each run is six steps: before the call, the copy arriving, the routine
before it returns, the result going back, after the call, the verdicts;
with script, between them a step after each of the routine's statements
(step N-M, the M-th after step N), drawn from the recording's steps.
Without script the six are shown one after another; the script shows one
at a time (Back, Next, the arrow keys, #step-N in the address), switches
between runs, asks the judge's questions first when asked to, and prints a
worksheet or its answers. Nothing is loaded from anywhere: the style and
the script, page.css and page.js beside this file, are inline, allowed by
their hashes in the page's Content-Security-Policy.

The words are the report's where it has them: words.py's values and
layouts, the judge's verdicts, notes and questions, travel.py's lines.
Changed bytes are those render_text.marks() marks.
"""

import base64
import hashlib
import html
import json
import os
import re

from .model import integer
from .render_frames import slot_words
from .render_text import Text, cut, marks, program_output, reference, region_marks, region_of, \
    region_words
from .words import (join, layout_words, named, not_kept, part_name, reach_words, shown_path,
                    unnamed_argument, value_words, visible)

# The steps, in order: (key, the moment whose records it shows).
MOMENTS = ("before", "arrived", "returning", "after")
STEPS = (("before", "before"), ("arriving", "arrived"), ("returning", "returning"),
         ("back", "returning"), ("after", "after"), ("verdicts", None))
# The step before which each of the judge's facts is asked: the first that
# would give its answer away (the copy's address shows as it arrives, where
# the result went as it goes back).
ASKED_AT = {"returning": 2, "after": 5}
# Where the routine's parameter lies at the argument's own address (a
# reference), its bytes before it returns are the argument's: the questions
# of after the call are asked before that step.
SHARED_ASKED_AT = 3
VERDICTS_STEP = 6
OUTPUT_ASKED = 2        # lines asked of the program's output, its last
SHEET_MOMENTS = ("before", "returning", "after")
# How each kind of slot that a frame names is drawn.
SLOT_CLASSES = {"return address": "ret", "saved register": "saved", "variable": "var",
                "canary": "canary", "result pointer": "result"}
NUMBERS = ("int", "bool", "pointer", "vptr", "float")
WIDE = 10 ** 6          # a width at which the report's writer wraps nothing
FRAME_MOST = 65536      # the farthest below the caller's frame a routine's is looked for
# The caller's lines printed around the call: before it, enough for the
# program's own argument to be set up on the sheet.
NEAR_BEFORE, NEAR_AFTER = 5, 2
MOST_CELLS = 32         # bytes drawn of what a pointer points at
MOST_TEXT = 120         # characters shown of its text
HERE = os.path.dirname(os.path.abspath(__file__))
# One character of escaped text: a cut goes between them, never inside one.
UNIT = re.compile(r"\\x[0-9a-f]{2}|\\u[0-9a-f]{4}|\\U[0-9a-f]{8}|\\.|.", re.S)


def beside(name):
    """A file of the page's own, beside this module: its style or its script,
    without its comments and indentation, which a page of six runs has no
    room for."""
    with open(os.path.join(HERE, name), encoding="utf-8") as file:
        code = file.read()
    code = re.sub(r"/\*.*?\*/\s*", "", code, flags=re.S) if name.endswith(".css") else \
        "\n".join(line for line in code.split("\n") if not line.strip().startswith("//"))
    return re.sub(r"\n\s+", "\n", code)


def text(words):
    """words as HTML text: escaped, and any control character as \\x."""
    words = re.sub(r"[\x00-\x08\x0b-\x1f\x7f]", lambda m: "\\x%02x" % ord(m.group()), words)
    # Every attribute is in double quotes: an apostrophe needs no escape.
    return html.escape(words, quote=False).replace('"', "&quot;")


def hexes(data):
    return " ".join("%02x" % byte for byte in data)


def source_line(line):
    """A source line as it is shown: the bytes the reader kept (as Latin-1)
    read as UTF-8 where they are, else each byte that is not ASCII as \\x."""
    raw = line.encode("latin-1", "replace")
    try:
        shown = raw.decode("utf-8")
    except UnicodeDecodeError:
        shown = "".join(chr(b) if b < 0x80 else "\\x%02x" % b for b in raw)
    return shown.expandtabs(4).rstrip("\r")


def order_words(data, told, endian):
    """How a number's bytes make its value, in the target's byte order."""
    if len(data) == 1:
        return "one byte, so %s is %s" % (hexes(data), told)
    return "the %s byte comes first on this machine, so %s is %s" % (
        "lowest" if endian == "little" else "highest", hexes(data), told)


def meaning(part, data, told, endian):
    """What a part's bytes mean, in words."""
    if part.is_padding:
        return "bytes that belong to no field; no verdict compares them, so they are never " \
               "marked as changed"
    if part.kind in NUMBERS and told:
        return order_words(data, told, endian)
    if part.kind == "chars":
        if b"\0" in data:
            return "one character to a byte, the first at the lowest address; the text ends " \
                   "at the first 00 byte: %s" % told
        return "one character to a byte, the first at the lowest address: %s" % told
    if part.kind == "char":
        return "one character: %s" % told
    if told:
        return "show-copies reads these bytes as %s" % told
    return "show-copies makes no claim about what these bytes mean"


def shortened(told):
    """A pointee's text cut to MOST_TEXT characters, never inside an escape."""
    units = UNIT.findall(told)
    if len(units) <= MOST_TEXT:
        return told
    quoted = len(units) > 1 and units[0] == units[-1] == '"'
    return "".join(units[:MOST_TEXT]) + "... (%d characters in all)" % (
        len(units) - 2 if quoted else len(units))


def csp(style, script):
    def digest(block):
        found = hashlib.sha256(block.encode("utf-8")).digest()
        return "'sha256-%s'" % base64.b64encode(found).decode("ascii")
    return "default-src 'none'; style-src %s; script-src %s; base-uri 'none'; " \
           "form-action 'none'" % (digest(style), digest(script))


class Lesson:
    """The steps, sources and sheets of one run, the number-th of count."""

    def __init__(self, seen, number, count):
        self.seen, self.run, self.number, self.count = seen, seen.run, number, count
        self.prefix = "" if number == 1 else "run-%d-" % number
        self.key = "r%d" % number
        self.told = seen.story.tell()
        self.facts = seen.judgement.facts
        # Every record of every moment, each with a number for its ids.
        self.run_records = [record for moment in self.run.moments.values()
                            for record in moment.records] + \
            [record for step in self.run.steps for record in step.records]

    # ---- names and places ---------------------------------------------------

    def step_id(self, step):
        return "%sstep-%d" % (self.prefix, step)

    def records(self, moment):
        found = self.run.moments.get(moment) if moment else None
        return found.records if found is not None else []

    @property
    def title(self):
        return self.seen.arch.title

    @property
    def path(self):
        """What the run is of, as the switch names it: the program's path."""
        what = self.seen.what or ""
        before = what.partition(" (%s)" % self.title)[0]
        return before if before != what else what

    def heading_lines(self):
        """The report's own heading, a line to a sentence; the row *NAME that
        only the report has is left out."""
        lines = Text(self.run, WIDE, False)
        lines.heading(self.seen.what)
        return [line for line in lines.take().splitlines()
                if line.strip() and not line.startswith("A row *NAME")]

    # ---- the records --------------------------------------------------------

    def cells(self, data, changed, empty=False, now=None):
        """A part's bytes: marked where changed, dotted where unread, and
        outlined where the statement just run changed them (now)."""
        out = []
        for at, (byte, mark) in enumerate(zip(data, changed)):
            kinds = ["changed" if mark and not empty else
                     "unread" if mark is None and not empty else ""]
            if now is not None and now[at]:
                kinds.append("now")
            kinds = " ".join(kind for kind in kinds if kind)
            out.append('<i%s>%s</i>' % (' class="%s"' % kinds if kinds else "",
                                        "" if empty else "%02x" % byte))
        return '<span class="cells">%s</span>' % " ".join(out)

    def field(self, key, record, part, value, against, boxes, previous=None):
        """One part of a record: its offset and name, its bytes, its value, and
        (on focus or hover) what its bytes mean; after a statement, which of
        them it changed (from previous, the record before it)."""
        run = self.run
        data = part.take(record.data)
        changed = marks(part, record, against, run.endian)
        now = marks(part, record, previous, run.endian) if previous is not None else None
        told = "" if part.is_padding else value_words(part, data, value, record.variable,
                                                      run.endian)
        size = "%d byte%s" % (part.size, "" if part.size == 1 else "s")
        said = "%s, %s at +%d: %s" % (part.path or "value", size, part.offset,
                                      meaning(part, data, told, run.endian))
        compared = against is not None and not part.is_padding and \
            part.kind not in ("string", "view", "vector")
        if compared and any(changed):
            said += "; %d of them differ from %s's at the same place before the call, and " \
                    "are marked" % (sum(1 for mark in changed if mark), named(against, run))
        elif compared:
            said += "; they are those %s had at the same place before the call" % (
                named(against, run))
        if now is not None and any(now):
            said += "; the statement just run changed %d of them, which are outlined" % (
                sum(1 for mark in now if mark))
        box = None
        pointee = region_of(record, "*" + part.path) if part.kind == "pointer" else None
        if pointee is not None:
            box = boxes.setdefault(pointee.address, [])
            box.append((record, part, pointee, against))
        kind = "padding" if part.is_padding else part.kind
        explain = "%s-x" % key
        value_html = text(told)
        if box is not None:
            value_html = '<a class="to" href="#%s">%s</a>' % (
                self.box_id(key, pointee.address), value_html)
        return ('<div class="field kind-%s" tabindex="0" aria-describedby="%s"%s>'
                '<span class="label"><span class="offset">+%d</span> <span class="name">%s'
                '</span></span>%s%s<span class="explain" id="%s">%s.</span></div>'
                % (text(kind), explain,
                   ' data-box="%s"' % self.box_id(key, pointee.address) if box is not None
                   else "", part.offset, text(visible(part_name(part))),
                   self.cells(data, changed, now=now),
                   '<span class="value">%s</span>' % value_html if value_html else "",
                   explain, text(said)))

    def box_id(self, key, address):
        return "%s-box-%x" % (key.split("-rec")[0], address)

    def record(self, key, record, boxes, previous=None):
        against = reference(self.run, record)
        values = dict(zip((id(part) for part in record.layout.fields), record.value[1]))
        key = "%s-rec%d" % (key, self.run_records.index(record))
        fields = [self.field("%s-%d" % (key, at), record, part, values.get(id(part)), against,
                             boxes, previous) for at, part in enumerate(record.layout.parts)]
        return ('<figure class="record" id="%s"><figcaption><b class="variable">%s</b> at '
                '<span class="address">0x%x</span></figcaption><div class="fields">%s</div>'
                '</figure>' % (key, text(visible(named(record, self.run))), record.address,
                               "".join(fields)))

    def absent(self, record, said, shown=False, placed=False):
        """A record that this step did not read: its name, its parts, and why
        (not made yet, ended, read at an earlier step); its bytes and values
        where shown (as read earlier), else empty."""
        values = dict(zip((id(part) for part in record.layout.fields), record.value[1]))
        fields = []
        for part in record.layout.parts:
            data = part.take(record.data)
            told = value_words(part, data, values.get(id(part)), record.variable,
                               self.run.endian) if shown and not part.is_padding else ""
            # A part with no value shown has no place for one.
            fields.append(
                '<div class="field kind-%s"><span class="label"><span class="offset">+%d</span> '
                '<span class="name">%s</span></span>%s%s</div>'
                % ("padding" if part.is_padding else text(part.kind), part.offset,
                   text(visible(part_name(part))),
                   self.cells(data, [False] * part.size, not shown),
                   '<span class="value">%s</span>' % text(told) if told else ""))
        address = ' at <span class="address">0x%x</span>' % record.address \
            if shown or placed else ""
        return ('<figure class="record %s"><figcaption><b class="variable">%s</b>%s '
                '<span class="state">%s</span></figcaption><div class="fields">%s</div></figure>'
                % ("earlier" if shown else "absent", text(visible(named(record, self.run))),
                   address, text(said), "".join(fields)))

    def slots(self):
        """Each record the run reads, once, keyed by role and index, with the
        moments it was read at: arguments, parameters, then the result."""
        found = {}
        for name in MOMENTS:
            moment = self.run.moments.get(name)
            for record in moment.records if moment is not None else ():
                found.setdefault((record.role, record.index), {})[name] = record
        return found

    def bounds(self):
        """The caller's frame as the routine's entry saw it: from its stack
        pointer at the call up to its own caller's; None where not recorded."""
        entry = self.run.travel.get("entry") or {}
        low, top = entry.get("caller_sp"), entry.get("caller_top")
        return (low, top) if isinstance(low, int) and isinstance(top, int) and low < top \
            else None

    def frame_of(self, record, bounds):
        """Which box a record read at an address is drawn in: the caller's frame
        (from its stack pointer at the call up), the routine's (below that),
        or neither. Without the frames' bounds, the caller's own variables go
        in its frame, and a parameter in none."""
        if bounds is None:
            return "caller" if record.role != "parameter" else "elsewhere"
        low, top = bounds
        if low <= record.address < top:
            return "caller"
        return "routine" if low - FRAME_MOST < record.address < low else "elsewhere"

    def picture(self, key, moment, boxes, step=None):
        """The stack at this step, higher addresses on top: the caller's frame
        and the routine's, each record in its place, and what the frame and
        debug information name between them. A record this moment did not
        read is drawn as read earlier, or empty, saying which. A step after
        a statement shows its own parameters, the rest as read before it."""
        run = self.run
        at = MOMENTS.index(step.since) + 1 if step is not None else MOMENTS.index(moment)
        known = step.frames if step is not None else run.moments[moment].frames
        bounds = self.bounds() if at > 0 else None
        spans = {frame["function"]: (frame["low"], frame["high"]) for frame in known}
        if run.caller in spans:
            bounds = spans[run.caller]
        shown = {(r.role, r.index): r for r in (step.records if step is not None
                                                else self.records(moment))}
        frames = {"caller": [], "routine": [], "elsewhere": [], "unmade": []}
        for slot, read in self.slots().items():
            record = shown.get(slot)
            earlier = [read[name] for name in MOMENTS[:at] if name in read]
            if record is not None:
                frames[self.frame_of(record, bounds)].append(
                    (record.address, record.layout.size,
                     self.record(key, record, boxes, self.before_step(step, record))))
                continue
            some = next(iter(read.values()))
            if not earlier:
                said = "not made yet" if slot[0] != "result" or run.result is None or \
                    run.result.how == "initialised" else "not read yet"
                frames["unmade"].append((0, 0, self.absent(some, said + ".")))
                continue
            last = earlier[-1]
            place = self.frame_of(last, bounds)
            same = [r for r in shown.values() if r.address == last.address]
            if slot[0] == "parameter" and moment == "after":
                said = "ended with the call."
            elif same:
                other = visible(named(same[0], run))
                said = "where %s is: its bytes are %s's." % (other, other)
            else:
                said = None
            if said is not None:
                drawn = self.absent(last, said, placed=bool(same))
            else:
                when = run.moments[[n for n in MOMENTS[:at] if n in read][-1]].when
                drawn = self.absent(last, "(as read %s)" % when, True)
            frames[place].append((last.address, last.layout.size, drawn))
        self.named_slots(known, frames, bounds)
        heads = self.frame_heads(moment, bounds)
        out = {}
        for name in ("caller", "routine", "elsewhere", "unmade"):
            if not frames[name] and name != "routine":
                out[name] = ""
                continue
            head, state = heads[name]
            span = None
            if bounds is not None and name == "caller":
                span = bounds
            elif name == "routine" and not state and run.routine in spans:
                span = (spans[run.routine][0], bounds[0])
            elif bounds is not None and name == "routine" and not state:
                span = (None, bounds[0])
            inside = self.in_order(frames[name], span)
            out[name] = '<div class="frame %s%s"><p class="frame-head">%s</p>%s</div>' % (
                name, " " + state if state else "", text(head), inside)
        stack = '<div class="stack" role="group" aria-label="The stack at this step, higher ' \
                'addresses on top">%s%s%s</div>' % (out["caller"], out["routine"], out["elsewhere"])
        return stack, out["unmade"]

    def before_step(self, step, record):
        """The record as it was before the statement that step follows: at
        the step before it, or at the moment it follows; None off a step."""
        if step is None:
            return None
        earlier = self.run.steps[:self.run.steps.index(step)]
        for one in reversed(earlier):
            if one.since == step.since and one.find(record.index) is not None:
                return one.find(record.index)
        return self.run.parameter(step.since, record.index)

    def named_slots(self, known, frames, bounds):
        """What the frame information, the debug information and the
        prologue name in each frame, besides the records drawn there: each
        slot once, in the box its address lies in."""
        # A record's variable is drawn as the record, or said not to be made
        # yet (its address unshown until it is read).
        records = {record.variable for record in self.run_records}
        placed = set()
        for frame in known:
            for one in frame["slots"]:
                where = (one["address"], one["size"], one["what"])
                if where in placed or one["what"] == "variable" and one["words"] in records:
                    continue
                placed.add(where)
                box = self.box_at(one["address"], bounds, known)
                if box is None:
                    continue
                owner = self.run.caller if box == "caller" else self.run.routine
                frames[box].append((one["address"], one["size"], self.slot(owner, one)))

    def box_at(self, address, bounds, known):
        """The box a slot is drawn in: the caller's frame, the routine's, or
        none (the frames of the routine's own callees and callers)."""
        if bounds is not None and bounds[0] <= address < bounds[1]:
            return "caller"
        for frame in known:
            if frame["function"] == self.run.routine and \
                    frame["low"] <= address < (bounds[0] if bounds else frame["high"]):
                return "routine"
        return None

    @staticmethod
    def slot(owner, one):
        """A slot as a chip: what it is, and for a return address where it
        returns to."""
        kind = SLOT_CLASSES.get(one["what"], "other")
        shown = slot_words({"function": owner}, one)
        if kind == "var":
            shown = "variable " + shown
        elif kind == "ret":
            shown = re.sub(r", back into (.*) after the call at line (\d+)$",
                           "\u00a0\u2192 \\1, line \\2", shown)
        return '<span class="slot %s">%s</span>' % (kind, text(shown))

    def in_order(self, drawn, span):
        """Records drawn from the highest address down; within span (low,
        top), where it is known, the bytes between them that no record
        shown covers, said to be unnamed (low None: no bound below). What
        lies between two records, slots and unnamed bytes, goes on one row."""
        out, row = [], []
        cursor = span[1] if span is not None else None
        for address, size, html_ in sorted(drawn, key=lambda r: -r[0]):
            if cursor is not None and size and address + size < cursor:
                row.append(self.gap(address + size, cursor))
            if html_.startswith('<span class="slot'):
                row.append(html_)
            else:
                out.append(self.row(row))
                row = []
                out.append(html_)
            if cursor is not None and size:
                cursor = min(cursor, address)
        if span is not None and span[0] is not None and cursor > span[0]:
            row.append(self.gap(span[0], cursor))
        out.append(self.row(row))
        return "".join(out)

    @staticmethod
    def row(chips):
        return '<p class="between">%s</p>' % " ".join(chips) if chips else ""

    @staticmethod
    def gap(low, top):
        """Bytes no one names, between the slots and records around them."""
        count = top - low
        return '<span class="gap">unnamed: %d byte%s</span>' % (count, "" if count == 1 else "s")

    def frame_heads(self, moment, bounds):
        """Each box's heading, and whether the frame is yet to be made or gone."""
        run = self.run
        caller = "%s's frame" % visible(run.caller)
        routine = "%s's frame" % visible(run.routine)
        if bounds is not None:
            caller += ": 0x%x up to 0x%x" % bounds
        state = {"before": "unmade", "after": "gone"}.get(moment, "")
        if state == "unmade":
            routine += ": not made yet; the call makes it"
        elif state == "gone":
            routine += ": gone; the routine has returned"
        elif bounds is not None:
            routine += ": below 0x%x" % bounds[0]
        return {"caller": (caller, ""), "routine": (routine, state),
                "elsewhere": ("Outside both frames" if bounds is not None else
                              "In a frame the run does not say", ""),
                "unmade": ("Not made yet at this step", "")}

    def boxes(self, key, boxes, upto):
        """One box for each address that a shown pointer holds, with what the
        pointers that hold it led to, and which pointers of the run held it
        up to the moment upto (no later: that is for the steps after)."""
        out = []
        for address, pointers in boxes.items():
            # Pointers that led to the same bytes at this moment share a row.
            rows = {}
            for record, part, pointee, against in pointers:
                theirs = region_of(against, pointee.path) if against is not None else None
                data = pointee.data or b""
                changed = region_marks(self.run, pointee, theirs)
                row = rows.setdefault((data, tuple(changed), region_words(pointee, self.run)), [])
                row.append(reach_words(part, "%s's" % visible(named(record, self.run))))
            shown_rows = []
            for (data, changed, told), who in rows.items():
                shown = data[:MOST_CELLS]
                more = ' <span class="more">and %d more bytes</span>' % (len(data) - len(shown)) \
                    if len(data) > len(shown) else ""
                shown_rows.append('<div class="pointed"><span class="who">%s</span>%s%s '
                                  '<span class="value">%s</span></div>' % (
                                      text(join(who)),
                                      self.cells(shown, changed[:len(shown)]) if shown else "",
                                      more, text(shortened(told))))
            held = self.holders(address, upto)
            out.append('<div class="pointee" id="%s"><p class="where">0x%x</p>%s%s</div>' % (
                self.box_id(key, address), address, "".join(shown_rows),
                '<p class="held">Pointed at by %s.</p>' % text(held) if held else ""))
        if not out:
            return ""
        return '<div class="boxes">%s</div>' % "".join(out)

    def holders(self, address, upto):
        """Every pointer of the run that held address, and when, up to the
        moment upto."""
        said = []
        order = ("before", "arrived", "returning", "after")
        for name in order[:order.index(upto) + 1]:
            moment = self.run.moments.get(name)
            if moment is None:
                continue
            these = ["%s's %s" % (visible(named(record, self.run)), visible(part.path))
                     for record in moment.records for part in record.layout.pointers
                     if integer(part.take(record.data), self.run.endian) == address]
            if these:
                said.append("%s %s" % (join(these), moment.when))
        return "; ".join(said)

    def moment_body(self, key, moment, extra="", registers=""):
        """The stack picture with the registers beside it, then what the step
        says, then what the shown pointers point at."""
        boxes = {}
        stack, unmade = self.picture(key, moment, boxes)
        return '<div class="moment-body"><div class="picture">%s%s%s</div>%s%s</div>' % (
            stack, unmade, registers, extra, self.boxes(key, boxes, moment))

    # ---- how the copy travelled ---------------------------------------------

    def registers(self, key, labels, facts, record=None, flow="in"):
        """The registers that the travel lines of labels show with their values,
        as bytes in the order a store lays them in memory; each whose bytes are
        a word of record's, where it lies in the record, points at it."""
        if not facts:
            return ""
        out = []
        story, word, endian = self.seen.story, self.run.word, self.run.endian
        note = story.byte_order()
        seen = set()
        for held in story.registers_shown(labels):
            name, value, shown = held.name, held.value, story.hex(held.value)
            if facts["registers"].get(name) != value or name in seen or \
                    name == self.seen.arch.sp or held.width != word:
                continue
            seen.add(name)
            data = value.to_bytes(word, endian)
            explain = "%s-%s-x" % (key, name)
            said = "%s held %s; stored in memory, its bytes would lie as %s, lowest " \
                   "address first: %s" % (name, shown, hexes(data), note)
            to = ""
            if record is not None:
                words = [at for at in range(0, len(record.data) - word + 1, word)
                         if record.data[at:at + word] == data]
                if words:
                    to = ' data-to="%s-rec%d" data-at="%d" data-flow="%s"' % (
                        key, self.run_records.index(record), words[0], flow)
                    said += "; the same bytes as %s's at +%d" % (
                        visible(named(record, self.run)), words[0])
            out.append('<div class="field register" tabindex="0" aria-describedby="%s"%s>'
                       '<span class="label"><span class="name">%s</span> '
                       '<span class="offset">%s</span></span>%s'
                       '<span class="explain" id="%s">%s.</span></div>'
                       % (explain, to, text(name), text(shown),
                          self.cells(data, [False] * len(data)), explain, text(said)))
        if not out:
            return ""
        return '<div class="registers"><p class="registers-head">The registers named below, ' \
               'as their bytes would lie in memory:</p>%s</div>' % "".join(out)

    def travel(self, key, labels, facts, record=None):
        """The story's lines whose label is one of labels, and the registers
        they name, pointing at record where they hold its bytes; the
        byte-order note when registers are shown."""
        lines = [(label, sentence) for label, sentence in self.told
                 if label.split()[-1] in labels]
        if not lines:
            return "", ""
        registers = self.registers(key, labels, facts, record,
                                   "in" if "in" in labels else "out")
        if registers:
            lines += [(label, sentence) for label, sentence in self.told if label == "note"]
        rows = "".join("<dt>%s:</dt><dd>%s</dd>" % (text(visible(label)), text(visible(sentence)))
                       for label, sentence in lines)
        return '<div class="travel"><p class="travel-head">%s</p><dl>%s</dl></div>' % (
            text(visible(self.seen.story.heading)), rows), registers

    # ---- the source ---------------------------------------------------------

    def line_id(self, which, number):
        return "%s-c%d-%d" % (self.key, which, number)

    def source_of(self, which):
        """The caller's (0) or the routine's (1) source as recorded, or None."""
        return self.run.sources[which] if len(self.run.sources) > which else None

    def source(self, which):
        """One function's source, once for the run; each line has an id that
        the steps link to, and the script marks the current step's."""
        run = self.run
        source = self.source_of(which)
        function = run.caller if which == 0 else run.routine
        if source is None:
            return '<div class="source missing"><p>The recording does not hold the source ' \
                   'of %s.</p></div>' % text(visible(function))
        function, file = source["function"], source["file"]
        where = " (%s)" % shown_path(file) if file else ""
        if source["lines"] is None:
            return '<div class="source missing"><p>The source of %s could not be read.</p>' \
                   '</div>' % text(visible(function) + where)
        near = self.near_call() if which == 0 else None
        rows = ['<span class="line%s" id="%s"><span class="n">%d</span> %s</span>' % (
            " far" if near and not near[0] <= source["first"] + at <= near[1] else "",
            self.line_id(which, source["first"] + at), source["first"] + at,
            text(source_line(words))) for at, words in enumerate(source["lines"])]
        return ('<div class="source"><p class="source-head">%s</p><pre class="code" '
                'tabindex="0" role="region" aria-label="%s">%s</pre></div>'
                % (text(visible(function) + where), text(self.source_label(function)),
                   "".join(rows)))

    def near_call(self):
        """The caller's lines that a worksheet prints: from a little before the
        call to a little after the last line a moment stopped at in it."""
        lines = [self.run.line] + [m.line for m in self.run.moments.values()
                                   if m.function == self.run.caller]
        lines = [line for line in lines if line is not None]
        return (min(lines) - NEAR_BEFORE, max(lines) + NEAR_AFTER) if lines else None

    def source_label(self, function):
        """A source's name as a landmark: one of its own on a page of several runs."""
        said = "The source of %s" % visible(function)
        return said if self.count == 1 else "%s, run %d (%s)" % (said, self.number, self.title)

    def at(self, which, line, lead):
        """Where a step is: lead, the line (linked to it in the source) and the
        function; the step's attribute that names the line for the script."""
        run = self.run
        source = self.source_of(which)
        function = visible(run.caller if which == 0 else run.routine)
        if line is None:
            return "", '<p class="at">The recording does not say at which line of %s this ' \
                       'is.</p>' % text(function)
        said = "line %d" % line
        lines = source["lines"] if source is not None else None
        mark = ""
        if lines is not None and source["first"] <= line < source["first"] + len(lines):
            mark = ' data-line="%s"' % self.line_id(which, line)
            said = '<a href="#%s">%s</a>' % (self.line_id(which, line), said)
        return mark, '<p class="at">%s %s of %s.</p>' % (text(lead), said, text(function))

    # ---- the steps ----------------------------------------------------------

    def step(self, number):
        name, moment = STEPS[number - 1]
        run = self.run
        key = "%s-s%d" % (self.key, number)
        found = run.moments.get(moment) if moment else None
        # Only a parameter passed by value arrives as a copy.
        copies = all(parameter.passed == "value" for parameter in run.parameters)
        heading = {
            "arriving": "In %s, %s" % (run.routine, run.moments["arrived"].when
                                       if copies else "as the routine began")
                        if "arrived" in run.moments else
                        "The copy arriving" if copies else "The routine beginning",
            "back": "The result going back",
            "verdicts": "The verdicts",
        }.get(name) or "In %s, %s" % (found.function, found.when)
        mark, where = "", ""
        if name == "before":
            mark, where = self.at(0, found.line, "Stopped at")
            body = self.moment_body(key, moment, self.temporaries())
        elif name == "arriving":
            arrived = run.moments.get("arrived")
            mark, where = self.at(1, arrived.line if arrived else None, "Stopped at")
            body = self.moment_body(key, moment, *self.travel(
                key, ("in",), run.travel.get("entry"), self.parameter_record(moment)))
        elif name == "returning":
            mark, where = self.at(1, found.line, "Stopped at")
            body = self.moment_body(key, moment)
        elif name == "back":
            mark, where = self.at(0, run.line, "The call is at")
            told, registers = self.travel(key, ("out",), run.travel.get("back"),
                                          self.parameter_record(moment))
            if not told:
                told = '<p class="travel">show-copies does not tell how a result went back ' \
                       'from this call.</p>'
            body = self.moment_body(key, moment, told, registers)
        elif name == "after":
            mark, where = self.at(0, found.line, "Stopped at")
            extra = ""
            if run.result is not None and run.result.stored is None:
                extra = '<p class="note">%s</p>' % text(not_kept(run.caller,
                                                                 run.result.passed))
            body = self.moment_body(key, moment, extra)
        else:
            body = self.verdicts()
        if name in ("arriving", "returning"):
            mark += self.calling()
        return ('<section class="step" id="%s" data-step="%d"%s><h3>Step %d: %s</h3>%s'
                '<div class="step-body">%s</div></section>'
                % (self.step_id(number), number, mark, number, text(visible(heading)), where,
                   body))

    def calling(self):
        """The attribute that names main's line of the call, which stays marked
        while the routine runs."""
        source = self.source_of(0)
        lines = source["lines"] if source is not None else None
        if self.run.line is None or lines is None or \
                not source["first"] <= self.run.line < source["first"] + len(lines):
            return ""
        return ' data-calling="%s"' % self.line_id(0, self.run.line)

    def parameter_record(self, moment):
        """The one parameter's record at moment, that registers may carry."""
        found = [r for r in self.records(moment) if r.role == "parameter"]
        return found[0] if len(found) == 1 else None

    def temporaries(self):
        said = [unnamed_argument(named(self.run.parameter("returning", p.index), self.run),
                                 self.run.caller, p.made_from,
                                 self.run.function if p.elided else None)
                for p in self.run.parameters if p.argument is None]
        return "".join('<p class="note">%s</p>' % text(words) for words in said)

    def verdict_list(self):
        items = []
        for verdict in self.seen.judgement.verdicts:
            items.append('<li class="%s"><span class="word">%s</span> %s</li>' % (
                "yes" if verdict.holds else "no", "yes" if verdict.holds else "NO",
                text(visible(verdict.claim))))
        notes = "".join('<p class="note">%s</p>' % text(visible(note))
                        for note in self.seen.judgement.notes)
        return '<ul class="verdicts">%s</ul>%s' % ("".join(items), notes)

    def verdicts(self):
        lines = program_output(self.seen.output, self.seen.errors, self.run.ended, WIDE)
        said, shown = [], []
        for line in lines:
            if line.startswith("    "):
                shown.append(text(line[4:]))
            elif line:
                if shown:
                    said.append('<pre class="output">%s</pre>' % "\n".join(shown))
                    shown = []
                said.append('<p class="output-head">%s</p>' % text(line))
        if shown:
            said.append('<pre class="output">%s</pre>' % "\n".join(shown))
        return '<div class="verdict-body">%s<div class="program-output">%s</div></div>' % (
            self.verdict_list(), "".join(said))

    # ---- the printed sheets -------------------------------------------------

    def sheet_record(self, record, answered):
        against = reference(self.run, record)
        values = dict(zip((id(part) for part in record.layout.fields), record.value[1]))
        fields, reached = [], []
        for part in record.layout.parts:
            data = part.take(record.data)
            told = "" if part.is_padding or not answered else value_words(
                part, data, values.get(id(part)), record.variable, self.run.endian)
            fields.append('<div class="field kind-%s"><span class="label"><span class="offset">'
                          '+%d</span> <span class="name">%s</span></span>%s<span class="value">'
                          '%s</span></div>' % (
                              "padding" if part.is_padding else text(part.kind), part.offset,
                              text(visible(part_name(part))),
                              self.cells(data, marks(part, record, against, self.run.endian),
                                         not answered),
                              text(told) if answered else
                              ("" if part.is_padding else "&#160;")))
            pointee = region_of(record, "*" + part.path) if part.kind == "pointer" else None
            if pointee is not None:
                reached.append('<p class="reached">%s: <span class="value">%s</span></p>' % (
                    text(reach_words(part, "%s's" % visible(named(record, self.run)))),
                    text(shortened(region_words(pointee, self.run))) if answered else ""))
        return ('<div class="record"><p class="caption"><b>%s</b> at <span class="address">%s'
                '</span></p><div class="fields">%s</div>%s</div>' % (
                    text(visible(named(record, self.run))),
                    "0x%x" % record.address if answered else "",
                    "".join(fields), "".join(reached)))

    def sheet_top(self, answered):
        """A sheet's title, a name and date line, the call it is about and the
        record's definition; the source follows it."""
        kind = "answers" if answered else "worksheet"
        run = self.run
        said = ['<p class="who">Name: <span class="blank"></span> Date: '
                '<span class="blank short"></span></p>']
        where = "" if run.file is None else " at line %d of %s" % (run.line, shown_path(run.file))
        said.append('<p class="sheet-head">The first call of %s: in %s%s,</p>' % (
            text(visible(run.signature)), text(visible(run.caller)), text(where)))
        if run.statement:
            said.append('<p class="statement"><code>%s</code></p>'
                        % text(visible(run.statement, backslash=False)))
        said.extend('<p class="definition">%s</p>' % text(visible(layout_words(layout)))
                    for layout in Text(run, WIDE, False).shown_layouts())
        return '<div class="sheet %s"><h3>%s: %s</h3>%s</div>' % (
            kind, "Answers" if answered else "Worksheet", text(self.title), "".join(said))

    def sheet_questions(self, asked, first, answered):
        """Questions numbered from first on, as the page numbers them."""
        out = ['<ol class="questions" start="%d">' % first]
        for fact in asked:
            if answered:
                answer = fact["answer"] if fact.get("kind") == "open" else \
                    "yes" if fact["answer"] else "no"
                out.append('<li><p>%s <b>Answer: %s.</b></p><p class="why">%s.</p></li>'
                           % (text(fact["ask"]), text(answer), text(fact["why"])))
            elif fact.get("kind") == "open":
                out.append('<li><p>%s</p><p class="why"></p></li>' % text(fact["ask"]))
            else:
                out.append('<li><p>%s <span class="choice"><span class="tick"></span> '
                           'yes</span> <span class="choice"><span class="tick"></span> '
                           'no</span></p><p class="why">Why:</p></li>' % text(fact["ask"]))
        out.append('</ol>')
        return "".join(out)

    def sheet(self, answered):
        """The moments' record boxes and the questions, empty or answered, and
        a box for the program's output."""
        run = self.run
        facts = self.data()["facts"]
        # The questions of each step, after the moment whose records answer them.
        after_moment = {"returning": ASKED_AT["returning"], "after": self.asked_at("after")}
        out = ['<section class="sheet %s">' % ("answers" if answered else "worksheet")]
        for name in SHEET_MOMENTS:
            moment = run.moments[name]
            out.append('<div class="sheet-moment"><p class="sheet-when">In %s, %s:</p>%s</div>'
                       % (text(visible(moment.function)), text(moment.when),
                          "".join(self.sheet_record(record, answered)
                                  for record in moment.records)))
            asked = [f for f in facts if f["step"] == after_moment.get(name)]
            if asked:
                out.append(self.sheet_questions(asked, facts.index(asked[0]) + 1, answered))
        rest = [f for f in facts if f["step"] not in after_moment.values()]
        lines = (self.seen.output or b"").replace(b"\r\n", b"\n").splitlines()
        if lines:
            shown = "\n".join(cut("", line, WIDE)[0] for line in lines) if answered else \
                "\n" * (len(lines) - 1)
            out.append('<div class="sheet-output"><p class="sheet-when">What the program will '
                       'print, its %d lines:</p><pre class="output-box">%s</pre></div>'
                       % (len(lines), text(shown)))
        if rest:
            out.append(self.sheet_questions(rest, facts.index(rest[0]) + 1, answered))
        if answered:
            out.append(self.verdict_list())
        out.append('</section>')
        return "".join(out)

    # ---- the whole run ------------------------------------------------------

    def section(self):
        said = []
        for line in self.heading_lines():
            if line.startswith("    "):
                said.append('<p class="statement"><code>%s</code></p>' % text(line.strip()))
            else:
                said.append("<p>%s</p>" % text(line))
        title = self.title if self.count == 1 else "Run %d of %d: %s" % (
            self.number, self.count, self.title)
        # A run without a line of source to show gives its column to the steps.
        shown = any(self.source_of(which) is not None and self.source_of(which)["lines"]
                    is not None for which in (0, 1))
        return ('<section class="run" id="run-%d" data-run="%d">%s%s<div class="run-body%s">'
                '<div class="sources">%s%s</div><div class="steps"><div class="run-head">'
                '<h2>%s</h2> <details><summary>What was run</summary>%s</details></div>%s'
                '</div></div>%s%s</section>'
                % (self.number, self.number - 1, self.sheet_top(False), self.sheet_top(True),
                   "" if shown else " sourceless", self.source(0), self.source(1), text(title),
                   "".join(said),
                   "".join(self.step(n) for n in range(1, len(STEPS) + 1)),
                   self.sheet(False), self.sheet(True)))

    def data(self):
        """What the script needs to ask: the judge's facts and the open
        questions, each with the step it is asked at, in the order asked."""
        facts = [{"step": self.asked_at(fact.moment), "ask": fact.ask,
                  "answer": fact.answer, "why": fact.why} for fact in self.facts]
        facts += self.open_questions()
        return {"steps": len(STEPS), "facts": sorted(facts, key=lambda fact: fact["step"]),
                "statements": self.statements(), "routine": visible(self.run.routine)}

    def statements(self):
        """The steps after each of the routine's statements, which the script
        draws from the step of the moment before them (2, the copy arriving,
        or 3, the return beginning): each as [that step, the statement's line,
        the statement, the line about to run (or null), its parameter's
        bytes, their marks (1: differs from the argument before the call, 2:
        changed by this statement), each part's value, and 1 where it changed
        what a pointer of it points at (else 0)]."""
        run, found = self.run, []
        returning = run.moments.get("returning")
        source = self.source_of(1)
        lines = source["lines"] if source is not None else None
        for step in run.steps:
            base = {"arrived": 2, "returning": 3}.get(step.since)
            records = [r for r in step.records if r.role == "parameter"]
            if base is None or len(records) != 1 or \
                    run.parameter(step.since, records[0].index) is None:
                continue
            record = records[0]
            last = returning.find("parameter", record.index) if returning else None
            # The last statement before the return: the return's own moment is that step.
            if step.since == "arrived" and last is not None and step.line == returning.line \
                    and last.data == record.data:
                continue
            previous, against = self.before_step(step, record), reference(run, record)
            values = dict(zip((id(part) for part in record.layout.fields), record.value[1]))
            flags, told = [], []
            for part in record.layout.parts:
                flags += [(1 if a else 0) + (2 if b else 0) for a, b in zip(
                    marks(part, record, against, run.endian),
                    marks(part, record, previous, run.endian))]
                told.append("" if part.is_padding else value_words(
                    part, part.take(record.data), values.get(id(part)), record.variable,
                    run.endian))
            shown = lines is not None and source["first"] <= step.line < source["first"] + \
                len(lines)
            # Whether it changed what a pointer of the record points at, which
            # the step does not draw.
            pointed = any(region_of(previous, one.path) is not None and
                          region_of(previous, one.path).address == one.address and
                          region_of(previous, one.path).data != one.data
                          for one in record.reached)
            found.append([base, step.after_line, visible(step.after, backslash=False),
                          step.line if shown else None, record.data.hex(),
                          "".join(str(flag) for flag in flags), told, int(pointed)])
        return found

    def asked_at(self, moment):
        """The step before which a question about moment is asked: the first
        that would show its answer."""
        if moment == "after" and self.shares_argument():
            return SHARED_ASKED_AT
        return ASKED_AT.get(moment, len(STEPS))

    def shares_argument(self):
        """Whether a parameter, before the routine returns, lies where the
        argument did before the call."""
        before, returning = self.run.moments.get("before"), self.run.moments.get("returning")
        if before is None or returning is None:
            return False
        return bool({r.address for r in before.records} &
                    {r.address for r in returning.records if r.role == "parameter"})

    def open_questions(self):
        """Questions answered in words, from the run: each number of each
        argument after the call, and the last lines of the program's output."""
        found = []
        after = self.run.moments.get("after")
        for record in after.records if after is not None else ():
            if record.role != "argument":
                continue
            values = dict(zip((id(part) for part in record.layout.fields), record.value[1]))
            for part in record.layout.fields:
                data = part.take(record.data)
                told = value_words(part, data, values.get(id(part)), record.variable,
                                   self.run.endian) if part.kind == "int" else ""
                if told:
                    name = "%s.%s" % (visible(named(record, self.run)), visible(part.path))
                    found.append({"step": self.asked_at("after"), "kind": "open",
                                  "ask": "What will %s be after the call?" % name,
                                  "answer": told, "why": "After the call, %s held %s (bytes %s)"
                                  % (name, told, hexes(data))})
        lines = (self.seen.output or b"").replace(b"\r\n", b"\n").splitlines()
        for number in range(max(1, len(lines) - OUTPUT_ASKED + 1), len(lines) + 1):
            line = cut("", lines[number - 1], WIDE)[0]
            found.append({"step": VERDICTS_STEP, "kind": "open",
                          "ask": "What will line %d of the program's output be?" % number,
                          "answer": line, "why": "Line %d of the program's output was %s"
                          % (number, line)})
        return found


def names(seens):
    found = []
    for seen in seens:
        for name in ("before", "returning", "after"):
            for record in seen.run.moments[name].records:
                if named(record, seen.run) not in found:
                    found.append(named(record, seen.run))
    return found


def render(seens):
    """The page of one or more Seen runs, as the text of an HTML file."""
    lessons = [Lesson(seen, number, len(seens)) for number, seen in enumerate(seens, 1)]
    # The program's name first, so that the pages of the examples, whose
    # records have the same names, are told apart in a tab or a list.
    program = os.path.basename(lessons[0].path).split(".")[0] if lessons[0].path else ""
    title = "%s%s in memory" % (visible(program) + ": " if program else "",
                                join(visible(name) for name in names(seens)))
    data = json.dumps({"runs": [lesson.data() for lesson in lessons]}, separators=(",", ":"))
    # Nothing in the data may end the script or open a comment.
    data = data.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")
    style = beside("page.css")
    script = beside("page.js").replace("/*DATA*/null", data)
    options = "".join('<option value="%d">%d. %s: %s</option>' % (
        lesson.number - 1, lesson.number, text(lesson.title), text(lesson.path))
        for lesson in lessons)
    index = ""
    if len(lessons) > 1:
        index = '<nav class="index" aria-label="The runs on this page"><p>This page holds %d ' \
                'runs:</p><ol>%s</ol></nav>' % (
                    len(lessons), "".join('<li><a href="#run-%d">%s: %s</a></li>' % (
                        lesson.number, text(lesson.title), text(lesson.path))
                        for lesson in lessons))
    switch = ('<label for="run-switch">Run</label> <select id="run-switch">%s</select> '
              '<label for="beside" class="unseen">Beside it</label> <select id="beside">'
              '<option value="">Beside it: no other run</option>%s</select>' % (options, options)
              ) if len(lessons) > 1 else ""
    return "".join([
        '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">',
        '<meta http-equiv="Content-Security-Policy" content="%s">' % csp(style, script),
        '<meta name="viewport" content="width=device-width, initial-scale=1">',
        '<title>%s</title><style>%s</style></head><body>' % (text(title), style),
        '<header class="bar"><h1>%s</h1><div class="controls" hidden>%s'
        '<button type="button" id="back">Back</button> '
        '<span id="where" aria-live="polite"></span> '
        '<button type="button" id="next">Next</button> '
        '<label class="switch"><input type="checkbox" id="predict"> Predict first</label> '
        '<label class="switch"><input type="checkbox" id="beginner"> Beginner</label> '
        '<label class="switch"><input type="checkbox" id="frames"> Frame details</label> '
        '<span class="size" role="group" aria-label="Text size">'
        '<button type="button" id="smaller" title="Smaller text">A&#8722;</button> '
        '<button type="button" id="larger" title="Larger text">A+</button></span> '
        '<button type="button" id="print-worksheet">Print worksheet</button> '
        '<button type="button" id="print-answers">Print answers</button></div></header>'
        % (text(title), switch),
        '<main>', index, "".join(lesson.section() for lesson in lessons), '</main>',
        '<script>%s</script></body></html>\n' % script])
