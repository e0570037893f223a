"""The moment model: what reader.py writes, as JSON, and the objects made from it.

The JSON, all numbers as JSON integers and all bytes as hex strings in memory
order (the order the bytes lie at rising addresses, whatever the endianness):

  {"version": 1,
   "refusal": "why the run cannot be shown"          (only when it cannot; nothing else then)
   "record": {"name": "person", "size": 16,
              "leaves": [{"path": "no", "offset": 0, "size": 4, "type": "int",
                          "kind": "int", "signed": true}, ...]},
   "target": {"arch": gdb's name, "endian": "little" | "big", "word": bytes in a register},
   "places": {"call", "entry", "arrived", "leaving", "back", "stored": the addresses
              stopped at, as reader.py describes them},
   "frames": {"main": {"sp": main's stack pointer at the call, "top": its caller's, or null}},
   "moments": [{"name": "before" | "arrived" | "returning" | "after", "function": "main",
                "when": "before the call",
                "records": [{"variable": "boy", "address": 140737488348416,
                             "bytes": "14000000...",
                             "pointees": {"name": {"address": ..., "bytes": "4a6f..." | null,
                                                   "error": null | "why not read"}}}]}],
   "travel": {"entry": FACTS at the routine's first instruction,
              "back": FACTS at main's instruction after the call},
   "ended": how the program ended after the last moment: {"how": "exited", "status": 0},
            {"how": "signal", "signal": "SIGSEGV", "pc": ...} or {"how": "stopped", "pc": ...}}

The file that show-copies --moments writes adds what gdb did not read:
  "program": {"path": as the heading shows it, "arch": the key in arches.py,
              "debugger": what read the run, in words},
  "output", "errors": the program's standard output and error, as hex.
show-copies --from-moments reads such a file instead of running a program.

FACTS: {"pc", "sp", "registers": {name: unsigned value, for the target's argument
        registers at the entry, its result registers after the call, and its stack
        pointer}, "stack": bytes from sp on,
        "memory": {"0x...": the record's size in bytes at each address that a register
                   or a stack word at the entry held}}

A leaf is one part of the record, in memory order after sorting by offset:
  kind "int" (with "signed"), "char", "bool", "float", "chars" (a char array: text),
  "pointer" (with "target": {"kind": "text" | "object" | "unknown", "size", "type"}),
  "function-pointer", "union", "bits" (bit-fields), "bytes" (anything else).
A leaf of size 0 (an empty base, such as std::string's allocator) takes no bytes,
and the layout leaves it out. Layout adds the padding between and after the
leaves as parts of kind "padding".
The moments are "before" (boy in main before the call), "arrived" (p in the
routine once its prologue has run, before its first line), "returning" (p in
the routine as its last statement starts, before "return p;" may move from it)
and "after" (boy and boy2 in main once boy2 is stored). The report shows all
but "arrived", which tells what p got.

A renderer takes a Run (below), a Judgement (judge.py) and the travel lines
(travel.py), as render_text.render does; it reads no JSON itself.
"""

import struct

MOMENTS = ("before", "returning", "after")


class Part:
    """A stretch of the record's bytes: a field (or element), or padding."""

    def __init__(self, path, offset, size, kind, type_="", signed=False, target=None):
        self.path, self.offset, self.size, self.kind = path, offset, size, kind
        self.type, self.signed, self.target = type_, signed, target

    @property
    def end(self):
        return self.offset + self.size

    @property
    def is_padding(self):
        return self.kind == "padding"

    @property
    def top(self):
        """The record's own field that holds this part: 'pets' for 'pets[1].name'."""
        return self.path.split(".")[0].split("[")[0]

    def take(self, data):
        return data[self.offset:self.end]


class Layout:
    def __init__(self, name, size, leaves):
        self.name, self.size = name, size
        ordered = sorted((leaf for leaf in leaves if leaf["size"] > 0),
                         key=lambda leaf: (leaf["offset"], -leaf["size"]))
        self.parts = []
        at = 0
        for leaf in ordered:
            if leaf["offset"] < at:
                # Parts that share bytes (bit-fields in one unit) become one.
                last = self.parts[-1]
                end = max(last.end, leaf["offset"] + leaf["size"])
                self.parts[-1] = Part(last.path + "," + leaf["path"], last.offset,
                                      end - last.offset, "bits", "bits")
                at = end
                continue
            if leaf["offset"] > at:
                self.parts.append(Part("padding", at, leaf["offset"] - at, "padding"))
            self.parts.append(Part(leaf["path"], leaf["offset"], leaf["size"], leaf["kind"],
                                   leaf.get("type", ""), leaf.get("signed", False),
                                   leaf.get("target")))
            at = leaf["offset"] + leaf["size"]
        if at < size:
            self.parts.append(Part("padding", at, size - at, "padding"))

    @property
    def fields(self):
        return [part for part in self.parts if not part.is_padding]

    @property
    def pointers(self):
        return [part for part in self.parts if part.kind == "pointer"]

    def tops(self):
        """The record's own fields, in memory order, each once."""
        names = []
        for part in self.fields:
            if part.top not in names:
                names.append(part.top)
        return names

    def inside(self, part, data, address, endian):
        """Where in its own record the pointer part points, as an offset (as a
        short string's pointer points at its buffer); None where it points
        elsewhere, or the bytes are not in memory (address None)."""
        if part.kind != "pointer" or address is None:
            return None
        at = integer(part.take(data), endian) - address
        return at if 0 <= at < self.size else None

    def leftovers(self, data, address, endian):
        """The offsets past the end of a text that a pointer of the record points
        at inside it, to the end of the field that holds the text: like
        padding, they hold whatever was there before."""
        skip = set()
        for pointer in self.pointers:
            at = self.inside(pointer, data, address, endian)
            if at is None or not pointer.target or pointer.target["kind"] != "text":
                continue
            end = data.find(b"\0", at)
            for part in self.fields:
                if part is not pointer and part.offset <= at < part.end and end >= 0:
                    skip.update(range(end + 1, part.end))
        return skip

    def compared(self, one, other, endian):
        """(part, mine, theirs, inside) for each field of two records, each given
        as (data, address): what to compare of it, leftovers left out. A pointer
        that points into its own record in both is compared by where in it it
        points (inside True), any other part by its bytes."""
        skip = self.leftovers(*one, endian) | self.leftovers(*other, endian)
        for part in self.fields:
            inside = [self.inside(part, data, address, endian) for data, address in (one, other)]
            if None not in inside:
                yield part, inside[0], inside[1], True
                continue
            kept = [at for at in range(part.offset, part.end) if at not in skip]
            yield part, bytes(one[0][at] for at in kept), bytes(other[0][at] for at in kept), False


class Pointee:
    def __init__(self, address, data, error):
        self.address, self.data, self.error = address, data, error


class Record:
    def __init__(self, variable, address, data, pointees):
        self.variable, self.address, self.data = variable, address, data
        self.pointees = pointees


class Moment:
    def __init__(self, name, function, when, records):
        self.name, self.function, self.when = name, function, when
        self.records = records

    def record(self, variable):
        for record in self.records:
            if record.variable == variable:
                return record
        raise KeyError(variable)


class Run:
    """One run as read: the layout, the three moments, and the travel facts."""

    def __init__(self, data):
        record = data["record"]
        self.layout = Layout(record["name"], record["size"], record["leaves"])
        self.target = data["target"]
        self.endian = self.target["endian"]
        self.word = self.target["word"]
        self.frames = data.get("frames", {})
        self.travel = data.get("travel", {})
        self.ended = data.get("ended")
        self.moments = {}
        for moment in data["moments"]:
            records = [Record(r["variable"], r["address"], bytes.fromhex(r["bytes"]),
                              {path: Pointee(p["address"],
                                             None if p["bytes"] is None
                                             else bytes.fromhex(p["bytes"]),
                                             p.get("error"))
                               for path, p in r.get("pointees", {}).items()})
                       for r in moment["records"]]
            self.moments[moment["name"]] = Moment(moment["name"], moment["function"],
                                                  moment["when"], records)
        missing = [name for name in MOMENTS if name not in self.moments]
        if missing:
            raise ValueError("the run has no moment %s" % missing[0])

    def record(self, moment, variable):
        return self.moments[moment].record(variable)

    @property
    def boy_before(self):
        return self.record("before", "boy")

    @property
    def arrived(self):
        return self.record("arrived", "p") if "arrived" in self.moments else None

    @property
    def copy(self):
        return self.record("returning", "p")

    @property
    def boy_after(self):
        return self.record("after", "boy")

    @property
    def boy2(self):
        return self.record("after", "boy2")


def integer(data, endian, signed=False):
    return int.from_bytes(data, endian, signed=signed)


def value(part, data, endian):
    """The part's value read from its bytes: an int, a float, bytes of text,
    or None where show-copies makes no claim about them."""
    raw = part.take(data)
    if part.kind in ("int", "bool", "pointer"):
        return integer(raw, endian, part.signed)
    if part.kind == "char":
        return raw
    if part.kind == "chars":
        return raw.split(b"\0")[0]
    if part.kind == "float" and len(raw) in (4, 8):
        code = {4: "f", 8: "d"}[len(raw)]
        return struct.unpack(("<" if endian == "little" else ">") + code, raw)[0]
    return None


def text_of(data):
    """The text in bytes read through a pointer: up to its NUL."""
    return data.split(b"\0")[0]
