"""The words that every front end shares: lists, escaped bytes and names, a
record's layout, and a part's value."""

import os
import struct
import unicodedata

from .model import integer


# The narrowest report: four bytes to a row, beside no name.
MIN_WIDTH = 20


def join(words, last="and"):
    """["a", "b", "c"] as "a, b and c" (or "a, b or c")."""
    words = list(words)
    if len(words) <= 1:
        return "".join(words)
    return ", ".join(words[:-1]) + " %s " % last + words[-1]


# The escapes a learner writes in C for the control characters they use most.
SHORT = {"\n": "\\n", "\t": "\\t", "\r": "\\r"}


def escapes(data, quote='"'):
    """Bytes as text, one unit per character: UTF-8 that prints as it is; a
    byte that is not UTF-8, a control character and a character that does
    not print escaped (\\x for a byte, \\u for a character), so that none can
    act on a terminal; a backslash doubled, and quote (if any) escaped."""
    out = []
    for char in data.decode("utf-8", "surrogateescape"):
        code = ord(char)
        if 0xdc80 <= code <= 0xdcff:
            out.append("\\x%02x" % (code - 0xdc00))
        elif char == "\\" or char == quote:
            out.append("\\" + char)
        elif char.isprintable():
            out.append(char)
        elif char in SHORT:
            out.append(SHORT[char])
        elif code < 0x80:
            out.append("\\x%02x" % code)
        else:
            out.append("\\u%04x" % code if code < 0x10000 else "\\U%08x" % code)
    return out


def escape(data, quote='"'):
    return "".join(escapes(data, quote))


def columns(words):
    """The columns words take on a terminal: an East Asian wide character two."""
    return sum(2 if unicodedata.east_asian_width(char) in "WF" else 1 for char in words)


def visible(words, backslash=True):
    """A name as it may be shown: anything that is not printable (a control
    character, an escape sequence's ESC, a file name's undecodable bytes) as
    \\x or \\u, so that it cannot act on a terminal; a backslash doubled,
    unless words are already escaped (backslash False)."""
    out = []
    for char in words:
        code = ord(char)
        if 0xdc80 <= code <= 0xdcff:
            out.append("\\x%02x" % (code - 0xdc00))     # surrogateescape's bytes
        elif char == "\\" and backslash:
            out.append("\\\\")
        elif char.isprintable():
            out.append(char)
        elif code < 0x100:
            out.append("\\x%02x" % code)
        else:
            out.append("\\u%04x" % code if code < 0x10000 else "\\U%08x" % code)
    return "".join(out)


def amount(number, one, many=None):
    return "%d %s" % (number, one if number == 1 else (many or one + "s"))


WHOLE = {"union": "union", "view": "string view", "string": "string", "vector": "vector",
         "float": "floating-point number", "int": "integer", "pointer": "pointer",
         "chars": "array of characters"}


def whole(layout):
    """The one part of a type that is not a record of fields (a union, a
    library string), or None."""
    fields = layout.fields
    return fields[0] if len(fields) == 1 and not fields[0].path else None


def layout_words(layout):
    """The record's size and parts, and the order its bytes are shown in."""
    one = whole(layout)
    if one is not None:
        shape = "one %s" % WHOLE.get(one.kind, "value")
        if len(layout.parts) > 1:
            shape += ", and padding"
    else:
        shape = join("%s (%d%s)" % (part_name(part), part.size, ", %s of padding"
                                    % amount(part.unused_bits, "bit") if part.unused_bits else "")
                     for part in layout.parts)
    return "%s %s is %s: %s. Bytes are shown in memory order, lowest address first." % (
        "An" if layout.name[:1] in "aeioAEIO" else "A", layout.name,
        amount(layout.size, "byte"), shape)


def part_name(part):
    """A part as a row names it: bit-fields by their fields, a whole value by
    its kind."""
    if part.kind == "bits":
        return ", ".join("%s:%d" % (field["name"], field["size"]) for field in part.raw["fields"])
    return part.path or WHOLE.get(part.kind, "value")


def is_text(part):
    return part.kind == "pointer" and part.raw["pointee"] == "text"


def reach_words(part, owner="its", layouts=None, into=False):
    """What a part leads to outside the record, in words. With the run's
    layouts, a pointer to a record that holds pointers in turn is said to
    lead on: what is compared is all that it leads to. into: what it points
    at was read with the rest of the array it lies in, and is compared so."""
    if part.kind in ("string", "view"):
        return "the text of %s %s" % (owner, part.path)
    if part.kind == "vector":
        return "the elements of %s %s" % (owner, part.path)
    if is_text(part) and into:
        return "the array %s %s points into" % (owner, part.path)
    if is_text(part):
        return "the text %s %s points at" % (owner, part.path)
    target = layouts.get(part.raw.get("target")) if layouts is not None else None
    at = "into" if into else "at"
    if target is not None and any(inner.reaches for inner in target.fields):
        return "what %s %s points %s and leads to" % (owner, part.path, at)
    return "what %s %s points %s" % (owner, part.path, at)


def field_words(layout, owner, layouts=None):
    """The owner's fields in words ("boy2's no and name"); a part that leads
    elsewhere by what it leads to ("boy2's no and the text its name points
    at", "the text boy2's name points at and its no"); layouts as
    reach_words takes them."""
    leading = {part.path: part for part in layout.fields
               if part.reaches and part.kind == "pointer"}
    if whole(layout) is not None:
        return "%s's value" % owner
    tops = layout.tops()
    if not tops:
        return "%s's bytes" % owner
    if len(tops) > 4:
        return "%s's fields" % owner
    first = leading.get(tops[0])
    words = []
    for index, top in enumerate(tops):
        part = leading.get(top)
        if index == 0:
            words.append(reach_words(part, "%s's" % owner, layouts) if part
                         else "%s's %s" % (owner, top))
        elif part:
            words.append(reach_words(part, layouts=layouts))
        else:
            words.append("its %s" % top if first else top)
    return join(words)


def float_words(raw, endian):
    """A float or double as the shortest decimal that reads back to the same
    bits: 1.6f as 1.6, not as the double it widens to."""
    if len(raw) not in (4, 8):
        return ""
    code = ("<" if endian == "little" else ">") + {4: "f", 8: "d"}[len(raw)]
    found = struct.unpack(code, raw)[0]
    if len(raw) == 8 or found != found or found in (float("inf"), float("-inf")):
        return repr(found)
    for digits in range(1, 10):
        shortest = float("%.*g" % (digits, found))
        try:
            if struct.pack(code, shortest) == raw:
                # At most 9 digits: the double of that decimal prints as it.
                return repr(shortest)
        except OverflowError:       # a decimal past the largest float
            pass
    return repr(found)


def value_words(part, raw, value, variable, endian):
    """The part's value in words, from its bytes and from what the walk made
    of it, or "" where show-copies makes no claim about them."""
    kind = part.kind
    if kind in ("int", "bool"):
        number = integer(raw, endian, part.raw.get("signed", False))
        if kind == "bool":
            return {0: "false", 1: "true"}.get(number, str(number))
        return str(number)
    if kind == "char":
        return "'%s'" % escape(raw, "'")
    if kind == "chars":
        return '"%s"' % escape(raw.split(b"\0")[0]) + ("" if b"\0" in raw else " (no terminator)")
    if kind == "float":
        return float_words(raw, endian)
    if kind in ("pointer", "vptr"):
        address = integer(raw, endian)
        if value is not None and value[0] == "back" and value[1] == 0:
            return "0x%x (%s+%d)" % (address, variable, value[2])
        return "null" if address == 0 else "0x%x" % address
    if kind in ("string", "view"):
        if value is None or value[0] != "string":
            return ""
        return '"%s"' % escape(value[1])
    if kind == "vector":
        if value is None or value[0] != "vector":
            return ""
        return amount(len(value[1]), "element")
    if kind == "bits":
        if value is None or value[0] != "bits":
            return ""
        return " ".join("%s=%d" % (field["name"], number)
                        for field, number in zip(part.raw["fields"], value[1]))
    return ""


def region_words(region, run=None):
    """What a pointer led to, in words: its text, or with the run's layouts
    the value of a number (an int, a double) that it points at."""
    if region.data is None:
        return "(%s)" % region.why
    if region.kind == "text":
        return '"%s"' % escape(region.data.split(b"\0")[0])
    if region.kind == "string":
        return '"%s"' % escape(region.data)
    layout = run.layouts.get(region.type) if run is not None and region.type else None
    one = whole(layout) if layout is not None else None
    if region.kind == "object" and one is not None and \
            one.kind in ("int", "bool", "char", "float") and len(region.data) == layout.size:
        return value_words(one, one.take(region.data), None, region.path, run.endian)
    return ""


def named(record, run):
    """A record's name as the words say it: with its owner ("main's p",
    "display's p") where the caller and the routine each name a record so."""
    def names(roles):
        return {one.variable for moment in run.moments.values() for one in moment.records
                if one.role in roles}

    if record.variable in names(("argument", "result")) & names(("parameter",)):
        return "%s's %s" % (run.routine if record.role == "parameter" else run.caller,
                            record.variable)
    return record.variable


def shown_path(path):
    """A path as a heading shows it: relative to here when it lies below."""
    relative = os.path.relpath(path)
    return visible(path if relative.startswith("..") else relative)


def unnamed_argument(parameter, caller, source=None, passed_to=None):
    """What the caller passed when it names no record: a temporary, or a record
    that a function returned a reference to; or a temporary that the call
    made from source, an argument of another type; or, passed_to the
    routine, the temporary that C++ makes as the parameter itself."""
    if source is not None:
        return "%s is a temporary that %s made from %s" % (
            visible(parameter), visible(caller), visible(source))
    if passed_to is not None:
        return "%s is a temporary that %s passes to %s" % (
            visible(parameter), visible(caller), visible(passed_to))
    return "%s is not made from a record that %s names" % (visible(parameter), visible(caller))


def nothing_after(caller):
    return "%s names no record that the call was given or that keeps its result" % visible(caller)


def not_kept(caller=None, passed=None):
    """The result, kept in no record: handed on to passed (a function or an
    operator), where the statement says so."""
    if passed is not None:
        return "the result is a temporary that %s passes to %s" % (visible(caller),
                                                                   visible(passed))
    return "the result is not kept in a named record"
