"""The moments as a picture: a standalone SVG of the same Run, Judgement and
travel lines that the text report shows.

Each record is a row of byte cells under its name and address, in memory
order, grouped and labelled by part; padding is hatched and grey, and the
bytes that differ from boy's before the call are filled with the mark colour.
A pointer is an arrow to a box for the address it holds, one box per
address, with a row for each moment it was seen at: two pointers that hold
one address end in one box, which is what a shallow copy looks like. Every
word and byte is a <text> element, so that it can be selected and read out.
"""

import re
import textwrap

from .model import WHEN
from .render_frames import frame_lines
from .render_text import marks, reference, region_marks
from .words import columns, join, layout_words, named, part_name, region_words, value_words, visible

MOMENTS = ("before", "returning", "after")

# A glyph of a monospace face is 0.6 em wide; a little more keeps the
# estimate on the safe side for other faces.
ADVANCE = 0.62
CELL, CELL_HIGH = 24, 22
BYTE_SIZE, SMALL, BODY, HEAD, TITLE = 13, 11, 12, 14, 16
PER_LINE = 16           # byte cells in one line at the most
ROW_WIDTH = 16 * CELL + 10 * 16     # the widest line of a record
MIN_WIDTH = 720
MARGIN, GAP, LANE = 20, 12, 8
CHANNEL_GAP = 16        # between the vertical runs of two arrows, so each can be followed

INK, GREY, PAPER = "#1f2328", "#57606a", "#ffffff"
MARK, MARK_EDGE = "#ffd33d", "#9a6700"
EDGE, PAD, PAD_LINE = "#8c959f", "#eaeef2", "#c4ccd4"
ARROW, YES, NO = "#0550ae", "#1a7f37", "#cf222e"


def clean(words):
    """words as XML character data or an attribute's value."""
    return visible(words, backslash=False).replace("&", "&amp;").replace("<", "&lt;") \
        .replace(">", "&gt;").replace('"', "&quot;").replace("'", "&apos;")


def wide(words, size):
    """How wide words are drawn: a wide character (Chinese, an emoji) takes two
    of a character's advances."""
    return columns(visible(words, backslash=False)) * size * ADVANCE


def number(value):
    return "%g" % round(value, 1)


def ident(words):
    return re.sub(r"[^A-Za-z0-9_-]", "_", words)


def text(x, y, words, size=BODY, fill=INK, bold=False, italic=False, anchor=None,
         extra=""):
    attributes = 'x="%s" y="%s" font-size="%d" fill="%s"' % (number(x), number(y), size, fill)
    if bold:
        attributes += ' font-weight="bold"'
    if italic:
        attributes += ' font-style="italic"'
    if anchor:
        attributes += ' text-anchor="%s"' % anchor
    return "<text %s%s>%s</text>" % (attributes, extra, clean(words))


def rect(x, y, width, height, fill, stroke, stroke_width=1.0, extra=""):
    return '<rect x="%s" y="%s" width="%s" height="%s" fill="%s" stroke="%s" ' \
        'stroke-width="%s"%s/>' % (number(x), number(y), number(width), number(height), fill,
                                   stroke, number(stroke_width), extra)


def split(words, size, room):
    """words in lines that each fit room, cut anywhere: values have no spaces to
    break at."""
    most = max(2, int(room // (size * ADVANCE)))
    lines, line = [], ""
    for char in visible(words, backslash=False):
        if line and columns(line + char) > most:
            lines.append(line)
            line = ""
        line += char
    return lines + [line] if line or not lines else lines


def cells(x, y, data, changed, padding, start=0, extra=""):
    """A run of byte cells at (x, y), the first at offset start: the
    rectangles, then the bytes."""
    out = []
    for at, byte in enumerate(data):
        left = x + at * CELL
        extra_at = ' data-at="%d"%s' % (start + at, extra)
        if changed[at]:
            out.append(rect(left, y, CELL, CELL_HIGH, MARK, MARK_EDGE, 2,
                            ' class="cell changed"' + extra_at))
        elif changed[at] is None:
            # Not read at the moment it is compared with: neither changed nor the same.
            out.append(rect(left, y, CELL, CELL_HIGH, PAPER, GREY, 1.25,
                            ' class="cell unread" stroke-dasharray="2 2"' + extra_at))
        elif padding:
            out.append(rect(left, y, CELL, CELL_HIGH, "url(#hatch)", EDGE, 0.75,
                            ' class="cell padding"' + extra_at))
        else:
            out.append(rect(left, y, CELL, CELL_HIGH, PAPER, EDGE, 0.75,
                            ' class="cell"' + extra_at))
    for at, byte in enumerate(data):
        out.append(text(x + at * CELL + CELL / 2, y + 15.5, "%02x" % byte, BYTE_SIZE,
                        GREY if padding else INK, bold=changed[at], anchor="middle",
                        extra=' class="byte"'))
    if data:
        out.append(rect(x, y, CELL * len(data), CELL_HIGH, "none", GREY if padding else INK,
                        1.25, ' stroke-dasharray="3 2"' if padding else ""))
    return out


class Slot:
    """One part of a record, or one line's share of a long part."""

    def __init__(self, part, start, data, label, values, pointer):
        self.part, self.start, self.data = part, start, data
        self.label, self.values, self.pointer = label, values, pointer
        self.offset_words = "+%d" % part.offset
        label_width = wide(self.offset_words, SMALL) + 4 + wide(part_name(part), BODY) \
            if label else 0
        self.width = max(len(data) * CELL, label_width,
                         max(wide(line, BODY) for line in values) if values else 0)
        self.x = 0
        self.start_point = None     # where its arrow leaves: x, y, and the lane's y


class Block:
    """A record laid out in lines of slots; y positions come later."""

    def __init__(self, run, moment, record):
        self.moment, self.record = moment, record
        self.key = ident("%s-%s" % (moment.name, record.variable))
        self.slots = []
        self.against = reference(run, record)
        values = dict(zip((id(part) for part in record.layout.fields), record.value[1]))
        for part in record.layout.parts:
            data = part.take(record.data)
            told = "" if part.is_padding else value_words(part, data, values.get(id(part)),
                                                          record.variable, run.endian)
            lines = split(told, BODY, ROW_WIDTH) if told else []
            chunks = [data[at:at + PER_LINE] for at in range(0, len(data), PER_LINE)] or [b""]
            for index, chunk in enumerate(chunks):
                last = index == len(chunks) - 1
                self.slots.append(Slot(part, part.offset + index * PER_LINE, chunk,
                                       index == 0, lines if last else [],
                                       last and part.kind == "pointer"))
        self.lines = []
        x = 0
        for slot in self.slots:
            if self.lines and x + slot.width > ROW_WIDTH:
                x = 0
            if x == 0:
                self.lines.append([])
            slot.x = x
            self.lines[-1].append(slot)
            x += slot.width + GAP
        self.width = max(slot.x + slot.width for slot in self.slots)
        self.arrows = []        # (slot, pointee) of each pointer that points somewhere

    def line_height(self, line, lanes):
        rows = max([len(slot.values) for slot in line] + [0])
        return BODY + 5 + CELL_HIGH + rows * (BODY + 4) + (6 + lanes * LANE if lanes else 0) + 10

    def lanes(self, line):
        return sum(1 for slot in line for arrow in self.arrows if arrow[0] is slot)


class Sighting:
    """What a box's address held at one moment."""

    def __init__(self, moment, pointee, changed):
        self.moment, self.data, self.error = moment, pointee.data, pointee.why
        self.changed = changed      # for each byte, whether it is marked
        self.told = ""
        self.y = 0


class Box:
    """All that was seen at one address that a pointer held."""

    def __init__(self, address, part):
        self.address, self.part = address, part
        self.key = "pointee-%x" % address
        self.rows = []
        self.x = self.y = 0

    def row(self, moment, pointee, changed, run):
        for row in self.rows:
            if row.moment is moment:
                return row
        row = Sighting(moment, pointee, changed)
        row.told = region_words(pointee, run)
        self.rows.append(row)
        return row

    def row_lines(self, row):
        data = row.data or b""
        return [data[at:at + PER_LINE] for at in range(0, len(data), PER_LINE)]

    @property
    def width(self):
        widest = wide("0x%x" % self.address, BODY)
        for row in self.rows:
            lines = self.row_lines(row)
            cells_width = max([len(line) * CELL for line in lines] + [0])
            widest = max(widest, wide(row.moment.when + ":", SMALL),
                         cells_width + (8 if lines else 0) + wide(row.told, BODY))
        return widest + 20

    def row_height(self, row):
        return SMALL + 9 + max(1, len(self.row_lines(row))) * (CELL_HIGH + 2) + 8

    @property
    def height(self):
        return BODY + 12 + sum(self.row_height(row) for row in self.rows)


def reached_by(record, part):
    """What the record's own pointer part led to, or None."""
    for region in record.reached:
        if region.path == "*" + part.path:
            return region
    return None


class Picture:
    def __init__(self, seen):
        run = seen.run
        self.run, self.judgement, self.story, self.what = \
            run, seen.judgement, seen.story, seen.what
        self.blocks = [[Block(run, run.moments[name], record)
                        for record in run.moments[name].records] for name in MOMENTS]
        self.boxes = {}
        self.arrows = []
        for blocks in self.blocks:
            for block in blocks:
                for slot in block.slots:
                    if not slot.pointer:
                        continue
                    pointee = reached_by(block.record, slot.part)
                    if pointee is None:
                        continue
                    box = self.boxes.setdefault(pointee.address,
                                                Box(pointee.address, slot.part))
                    theirs = reached_by(block.against, slot.part) \
                        if block.against is not None else None
                    row = box.row(block.moment, pointee, region_marks(run, pointee, theirs), run)
                    block.arrows.append((slot, pointee))
                    self.arrows.append((block, slot, box, row))
        self.records_width = max(block.width for blocks in self.blocks for block in blocks)
        self.channels = MARGIN + self.records_width + 16
        self.box_x = self.channels + CHANNEL_GAP * len(self.arrows) + 10
        right = self.box_x + max([box.width for box in self.boxes.values()] + [0]) \
            if self.boxes else MARGIN + self.records_width
        self.width = max(MIN_WIDTH, right + MARGIN)
        self.room = self.width - 2 * MARGIN

    # ---- the parts of the picture, each at y, each returning its bottom ----

    def paragraph(self, out, y, words, size, indent=0, first="", **style):
        most = max(20, int((self.room - indent) // (size * ADVANCE)))
        lines = textwrap.wrap(visible(words, backslash=False), most, break_on_hyphens=False) or [""]
        for index, line in enumerate(lines):
            y += size + 4
            if index == 0 and first:
                out.append(first(y))
            out.append(text(MARGIN + indent, y, line, size, **style))
        return y

    def top(self, out, y):
        run = self.run
        heading = "One run of %s." % self.what if self.what else "One run."
        y = self.paragraph(out, y, heading, TITLE, bold=True)
        y = self.paragraph(out, y + 2, "The first call of %s, in %s." % (
            run.signature, run.caller), BODY, fill=GREY)
        for layout in self.layouts():
            y = self.paragraph(out, y + 2, layout_words(layout), BODY, fill=GREY)
        y += 10
        legend = [("changed", "a byte that differs from the argument's byte at that place "
                              "before the call")]
        if any(part.is_padding for layout in self.layouts() for part in layout.parts):
            legend.append(("padding", "padding: bytes that belong to no field; no verdict "
                                      "compares them"))
        if self.arrows:
            legend.append(("arrow", "a pointer: the arrow ends at what it points at, one box "
                                    "for each address"))
        for kind, words in legend:
            if kind == "arrow":
                middle = y + CELL_HIGH / 2
                out.append('<path d="M %s %s H %s" fill="none" stroke="%s" stroke-width="1.5" '
                           'marker-end="url(#head)" aria-hidden="true"/>'
                           % (number(MARGIN + 2), number(middle), number(MARGIN + 2 * CELL - 4),
                              ARROW))
            else:
                sample = b"\x0a" if kind == "changed" else b"\x00"
                out.extend(cells(MARGIN + CELL / 2, y, sample, [kind == "changed"],
                                 kind == "padding", extra=' aria-hidden="true"'))
            y = self.paragraph(out, y - 1, words, BODY, indent=2 * CELL + 10) + 9
        return y

    def block(self, out, block, y):
        record = block.record
        name = named(record, self.run)
        out.append('<g class="record" id="%s" data-moment="%s" data-variable="%s" role="group" '
                   'aria-label="%s at 0x%x">'
                   % (block.key, clean(block.moment.name), clean(record.variable),
                      clean(name), record.address))
        y += HEAD
        out.append(text(MARGIN, y, name, HEAD, bold=True, extra=' class="variable"'))
        out.append(text(MARGIN + wide(name + " ", HEAD), y,
                        "at 0x%x" % record.address, HEAD, extra=' class="address"'))
        y += 8
        for line in block.lines:
            lanes = block.lanes(line)
            cells_top = y + BODY + 5
            lane = 0
            for slot in line:
                x = MARGIN + slot.x
                part = slot.part
                out.append('<g class="part" data-path="%s" data-kind="%s">'
                           % (clean(part.path), clean(part.kind)))
                if slot.label:
                    out.append(text(x, y + BODY, slot.offset_words, SMALL, GREY,
                                    extra=' class="offset"'))
                    out.append(text(x + wide(slot.offset_words, SMALL) + 4, y + BODY,
                                    part_name(part), BODY, GREY if part.is_padding else INK,
                                    bold=not part.is_padding, italic=part.is_padding,
                                    extra=' class="field"'))
                first = slot.start - part.offset
                changed = marks(part, block.record, block.against,
                                self.run.endian)[first:first + len(slot.data)]
                out.extend(cells(x, cells_top, slot.data, changed, part.is_padding,
                                 slot.start))
                value_y = cells_top + CELL_HIGH
                for value in slot.values:
                    value_y += BODY + 4
                    out.append(text(x, value_y, value, BODY, extra=' class="value"'))
                out.append("</g>")
                for arrow in block.arrows:
                    if arrow[0] is slot:
                        rows = max(len(other.values) for other in line)
                        start_y = cells_top + CELL_HIGH + rows * (BODY + 4) + 5
                        slot.start_point = (x + min(slot.width, len(slot.data) * CELL) / 2,
                                            start_y, start_y + 4 + lane * LANE)
                        lane += 1
            y += block.line_height(line, lanes)
        out.append("</g>")
        return y

    def box(self, out, box):
        out.append('<g class="pointee" id="%s" data-address="0x%x" role="group" '
                   'aria-label="what a pointer points at, at 0x%x">'
                   % (box.key, box.address, box.address))
        out.append(rect(box.x, box.y, box.width, box.height, "#f6f8fa", ARROW, 1.25,
                        ' rx="4"'))
        y = box.y + BODY + 6
        out.append(text(box.x + 10, y, "0x%x" % box.address, BODY, bold=True,
                        extra=' class="address"'))
        y += 6
        for row in box.rows:
            y += SMALL + 4
            out.append(text(box.x + 10, y, row.moment.when + ":", SMALL, GREY,
                            extra=' class="when"'))
            y += 5
            lines = box.row_lines(row)
            row.y = y + CELL_HIGH / 2
            for index, line in enumerate(lines or [b""]):
                start = index * PER_LINE
                out.extend(cells(box.x + 10, y, line, row.changed[start:start + len(line)],
                                 False, start))
                y += CELL_HIGH + 2
            told_x = box.x + 10 + (max(len(line) for line in lines) * CELL + 8 if lines else 0)
            if row.told:
                out.append(text(told_x, row.y + 4, row.told, BODY, GREY if row.data is None
                                else INK, extra=' class="value"'))
            y += 8
        out.append("</g>")

    def arrow(self, out, index, block, slot, box, row):
        x, y, lane = slot.start_point
        channel = self.channels + CHANNEL_GAP * index
        out.append('<path class="arrow" data-from="%s" data-path="%s" data-to="%s" '
                   'd="M %s %s V %s H %s V %s H %s" fill="none" stroke="%s" stroke-width="1.5" '
                   'marker-end="url(#head)"><title>%s</title></path>'
                   % (block.key, clean(slot.part.path), box.key, number(x), number(y),
                      number(lane), number(channel), number(row.y), number(box.x - 2), ARROW,
                      clean("%s's %s %s points at 0x%x" % (
                          named(block.record, self.run), slot.part.path, block.moment.when,
                          box.address))))
        out.append('<circle cx="%s" cy="%s" r="2.5" fill="%s" aria-hidden="true"/>'
                   % (number(x), number(y), ARROW))

    def layouts(self):
        seen = []
        for name in MOMENTS:
            for record in self.run.moments[name].records:
                if record.layout not in seen:
                    seen.append(record.layout)
        return seen

    def names(self):
        """The records' names, each once, in the order the moments show them."""
        found = []
        for name in MOMENTS:
            for record in self.run.moments[name].records:
                if named(record, self.run) not in found:
                    found.append(named(record, self.run))
        return found

    def stack(self, out, y):
        """The stack as the routine's return began, as frames, higher
        addresses first: each frame's named slots and its unnamed bytes, a
        line each, the frame boxed; nothing where the run has no frames."""
        moment = self.run.moments.get("returning")
        if moment is None or not moment.frames:
            return y
        y = self.paragraph(out, y, "The stack in %s, %s (higher addresses first):" % (
            moment.function, WHEN["returning"]), HEAD, bold=True) + 4
        slots = [one for frame in moment.frames for one in frame["slots"]]
        for frame in sorted(moment.frames, key=lambda frame: -frame["high"]):
            lines = frame_lines(frame, slots)
            top = y
            y = self.paragraph(out, y, lines[0].strip(), BODY, indent=8, bold=True,
                               extra=' class="frame"')
            for line in lines[1:]:
                y = self.paragraph(out, y, line.strip(), BODY, indent=24,
                                   fill=GREY if line.endswith("(unnamed)") else INK,
                                   extra=' class="slot"')
            out.append(rect(MARGIN, top + 2, self.room, y - top + 6, "none", EDGE, 1,
                            ' aria-hidden="true"'))
            y += 14
        return y + 4

    def bottom(self, out, y):
        y = self.stack(out, y)
        told = self.story.tell()
        if told:
            y = self.paragraph(out, y, self.story.heading, HEAD, bold=True) + 4
            for label, sentence in told:
                y = self.paragraph(out, y, sentence, BODY, indent=6 * BODY * ADVANCE,
                                   first=lambda at, label=label: text(MARGIN, at, label + ":",
                                                                      BODY, bold=True))
            y += 10
        for verdict in self.judgement.verdicts:
            word, colour = ("yes", YES) if verdict.holds else ("NO", NO)
            y = self.paragraph(out, y, verdict.claim, BODY, indent=4 * BODY * ADVANCE,
                               first=lambda at, word=word, colour=colour: text(
                                   MARGIN, at, word, BODY, colour, bold=True,
                                   extra=' class="verdict"'))
        for note in self.judgement.notes:
            y = self.paragraph(out, y, note, BODY, indent=4 * BODY * ADVANCE, fill=GREY)
        return y

    def description(self):
        """The picture in words, for whoever cannot see it."""
        run = self.run
        said = []
        for name in MOMENTS:
            moment = run.moments[name]
            for record in moment.records:
                shown = dict(zip((id(part) for part in record.layout.fields),
                                 record.value[1]))
                values = ["%s %s" % (part_name(part), value_words(
                    part, part.take(record.data), shown[id(part)], record.variable,
                    run.endian)) for part in record.layout.fields]
                said.append("In %s, %s: %s at 0x%x, %s." % (moment.function, moment.when,
                                                            named(record, run), record.address,
                                                            ", ".join(values)))
        for verdict in self.judgement.verdicts:
            said.append("%s: %s." % ("yes" if verdict.holds else "no", verdict.claim))
        said.extend(note + "." for note in self.judgement.notes)
        return " ".join(said)

    def draw(self):
        top, body, boxes, arrows, bottom = [], [], [], [], []
        y = self.top(top, MARGIN - 4)
        left = y
        for name, blocks in zip(MOMENTS, self.blocks):
            moment = self.run.moments[name]
            y += 10 + HEAD
            body.append(text(MARGIN, y, "In %s, %s:" % (moment.function, moment.when), HEAD,
                             bold=True, extra=' class="moment"'))
            y += 8
            for block in blocks:
                y = self.block(body, block, y) + 6
        left, y = y, left
        for box in self.boxes.values():
            starts = [slot.start_point[1] for block, slot, there, row in self.arrows
                      if there is box]
            box.x, box.y = self.box_x, max(y, min(starts) - 30)
            self.box(boxes, box)
            y = box.y + box.height + 16
        for index, (block, slot, box, row) in enumerate(self.arrows):
            self.arrow(arrows, index, block, slot, box, row)
        height = self.bottom(bottom, max(left, y) + 10) + MARGIN
        head = [
            '<?xml version="1.0" encoding="UTF-8"?>',
            '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s" '
            'font-family="monospace" role="graphics-document document" '
            'aria-labelledby="title" aria-describedby="desc">'
            % (number(self.width), number(height), number(self.width), number(height)),
            '<title id="title">%s</title>'
            % clean("%s in memory: one run of %s" % (join(self.names()),
                                                     self.what or "a program")),
            '<desc id="desc">%s</desc>' % clean(self.description()),
            '<defs>',
            '<pattern id="hatch" width="6" height="6" patternUnits="userSpaceOnUse" '
            'patternTransform="rotate(45)"><rect width="6" height="6" fill="%s"/>'
            '<line x1="0" y1="0" x2="0" y2="6" stroke="%s" stroke-width="2.5"/></pattern>'
            % (PAD, PAD_LINE),
            '<marker id="head" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" '
            'markerHeight="7" orient="auto-start-reverse"><path d="M 0 0 L 10 5 L 0 10 z" '
            'fill="%s"/></marker>' % ARROW,
            '</defs>',
            rect(0, 0, self.width, height, PAPER, "none", 0),
        ]
        return "\n".join(head + top + body + boxes + arrows + bottom + ["</svg>", ""])


def render(seen):
    """The picture of a Seen run, as the text of an SVG file."""
    return Picture(seen).draw()
