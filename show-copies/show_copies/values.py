"""What a record holds: its parts' values, read from its own bytes and from
all that its pointers reach, so that two records can be compared by what
they hold, and so that nothing is called "the same" that was not read.

The same walk runs twice. Inside gdb it runs on the live memory, and what it
reads is what the recording keeps (reader.py records each read). In the
judge it runs on the recording (Recorded, below): there a read that was not
made, or that failed, gives a value that is unknown, with the reason.

A type is its layout, as model.py describes the "types" JSON: a size and
parts in memory order, each with a path, an offset, a size and a kind.

A value is a tuple, so that two can be compared:
  ("bytes", raw)              a part compared by its bytes
  ("bits", (v, ...))          bit-fields: each field's own bits
  ("null",)                   a null pointer
  ("ptr", address, value)     a pointer, and the value of what it points at
  ("extent", value, rest, owner)
                              what a pointer points at, and the rest of the
                              object the debug information says it lies in
                              (rest: those bytes; owner: that object in words)
  ("back", depth, offset)     a pointer into an object that the walk is inside
                              (depth 0: the record itself)
  ("text", raw)               text behind a char pointer, without its terminator
  ("string", raw)             the characters of a std::string or string_view
  ("vector", (value, ...))    the elements of a std::vector
  ("object", (value, ...))    the parts of a record, or of what a pointer points at
  ("unreadable",)             what a pointer points at where no memory can be read
  ("unknown", why)            what cannot be known; why says it in words
"""

import sys

UNREADABLE = "points at no readable memory"
TEXT_BOUND = 1 << 16        # bytes of text behind one pointer, at the most
BUDGET = 1 << 20            # bytes read behind one record's pointers, at the most
OBJECTS = 4096              # objects behind one record's pointers, at the most
CHAIN = 256                 # pointers followed one behind the other, at the most


class Unread(Exception):
    """Memory that cannot be read; the message says why."""


class Recorded:
    """The memory a recording holds: the regions read, the reads that failed,
    and the extents of the objects that pointers led into."""

    def __init__(self, regions, extents=None):
        self.regions = regions      # [(address, bytes or None, why)]
        self.extents = extents or {}    # {address: (end, owner)}

    def extent(self, address):
        return self.extents.get(address)

    def unreadable(self, address):
        """Whether the run found no readable memory at address."""
        return any(data is None and start == address and why == UNREADABLE
                   for start, data, why in self.regions)

    def _failed(self, address):
        for start, data, why in self.regions:
            if data is None and start == address:
                raise Unread(why)

    def read(self, address, size):
        self._failed(address)
        for start, data, why in self.regions:
            if data is not None and start <= address and address + size <= start + len(data):
                return data[address - start:address - start + size]
        raise Unread("the memory at 0x%x was not read" % address)

    def text(self, address, bound):
        self._failed(address)
        for start, data, why in self.regions:
            if data is not None and start <= address < start + len(data):
                end = data.find(b"\0", address - start, address - start + bound)
                if end >= 0:
                    return data[address - start:end + 1]
                if start + len(data) - address >= bound:
                    raise Unread("the text at 0x%x has no end in its first %d KiB"
                                 % (address, bound >> 10))
        raise Unread("the text at 0x%x was not read to its end" % address)


class Reached:
    """A stretch of memory that a pointer led to, as a report shows it: kind
    "text", "object", "string" or "elements"; data None (and why) where it
    could not be read."""

    def __init__(self, path, address, kind, data, why, type_key, top):
        self.path, self.address, self.kind = path, address, kind
        self.data, self.why, self.type = data, why, type_key
        self.top = top      # the path of the record's own part that led to it


def name(prefix, path):
    """The C expression of a part: prefix is "" for the record's own parts,
    "next->" or "v[2]." inside a record reached, or the whole expression
    ("*names") for a part that is a whole scalar (its path is "")."""
    return prefix + path if path or prefix.endswith(("->", ".")) or not prefix \
        else prefix


class Walk:
    """One record walked: its value, and what its pointers reached."""

    def __init__(self, types, memory, endian):
        self.types, self.memory, self.endian = types, memory, endian
        self.reached = []
        self.spent = 0
        self.objects = 0
        self.stack = []         # (address, bytes) of each object the walk is inside
        self.top = None         # the record's own part being walked

    def integer(self, raw, signed=False):
        return int.from_bytes(raw, self.endian, signed=signed)

    def inside(self, key, address, data, prefix):
        """The value of the object of type key at address: its parts."""
        self.stack.append((address, data))
        try:
            values = []
            for part in self.types[key]["parts"]:
                if part["kind"] != "padding":
                    if len(self.stack) == 1:
                        self.top = part["path"]
                    raw = data[part["offset"]:part["offset"] + part["size"]]
                    values.append(self.part(part, raw, name(prefix, part["path"])))
            return ("object", tuple(values))
        finally:
            self.stack.pop()

    def part(self, part, raw, lvalue):
        kind = part["kind"]
        if kind == "bits":
            number, width = self.integer(raw), 8 * len(raw)
            fields = []
            for field in part["fields"]:
                shift = field["bit"] if self.endian == "little" \
                    else width - field["bit"] - field["size"]
                bits = (number >> shift) & ((1 << field["size"]) - 1)
                if field.get("signed") and bits >> (field["size"] - 1):
                    bits -= 1 << field["size"]
                fields.append(bits)
            return ("bits", tuple(fields))
        if kind == "union" and part.get("pointers"):
            return ("unknown", "%s is a union that may hold a pointer, and nothing says which "
                               "of its members it holds" % lvalue)
        if kind == "opaque":
            return ("unknown", part["why"])
        if kind == "pointer":
            return self.pointer(part, self.integer(raw), lvalue)
        if kind in ("string", "view"):
            return self.string(part, raw, lvalue)
        if kind == "vector":
            return self.vector(part, raw, lvalue)
        return ("bytes", raw)

    def held(self, address):
        """(depth, offset) in the innermost object of the walk that holds address."""
        for depth in range(len(self.stack) - 1, -1, -1):
            start, data = self.stack[depth]
            if start <= address < start + len(data):
                return depth, address - start
        return None

    def charge(self, size, lvalue):
        self.spent += size
        self.objects += 1
        if self.spent > BUDGET or self.objects > OBJECTS:
            raise Unread("%s leads to more memory than show-copies reads (%d KiB in %d "
                         "objects)" % (lvalue, BUDGET >> 10, OBJECTS))

    def pointer(self, part, address, lvalue):
        if address == 0:
            return ("null",)
        pointee = part["pointee"]
        if pointee == "code":
            return ("ptr", address, ("bytes", b""))
        held = self.held(address)
        if held is not None:
            return ("back",) + held
        if len(self.stack) > CHAIN:
            return ("ptr", address, ("unknown", "%s is the end of a chain of more than %d "
                                                "pointers, more than show-copies follows"
                                     % (lvalue, CHAIN)))
        if pointee == "unknown":
            return ("ptr", address, ("unknown", "%s is a %s: nothing says how much memory it "
                                                "points at" % (lvalue, part["type"])))
        path, key = "*" + (lvalue or "value"), part.get("target")
        rest, owner = b"", None
        try:
            if pointee == "text":
                data = self.memory.text(address, TEXT_BOUND)
            else:
                data = self.memory.read(address, self.types[key]["size"])
            self.charge(len(data), lvalue)
            # The object it lies in, where the debug information knows it (a
            # char array, an array of ints): the rest of it is read too, so
            # that a byte the routine wrote past the old terminator, or into
            # the next element, is seen at every moment.
            extent = self.memory.extent(address)
            if extent is not None and extent[0] - address > len(data):
                end, owner = extent
                rest = self.memory.read(address + len(data),
                                        min(end - address, TEXT_BOUND) - len(data))
                self.charge(len(rest), lvalue)
        except Unread as why:
            if not rest and self.memory.unreadable(address):
                # Nothing there at all, as in a pointer that was never set.
                self.reached.append(Reached(path, address, pointee, None, UNREADABLE, key,
                                            self.top))
                return ("ptr", address, ("unreadable",))
            self.reached.append(Reached(path, address, pointee, None, str(why), key,
                                        self.top))
            return ("ptr", address, ("unknown", str(why)))
        if pointee == "text":
            self.reached.append(Reached(path, address, "text", data + rest, None, None,
                                        self.top))
            return ("ptr", address, self.extended(("text", data[:-1]), rest, owner))
        self.reached.append(Reached(path, address, "object", data + rest, None, key, self.top))
        parts = self.types[key]["parts"]
        record = any(part["path"] for part in parts)
        return ("ptr", address, self.extended(
            self.inside(key, address, data, lvalue + "->" if record else "*" + (lvalue or "value")),
            rest, owner))

    @staticmethod
    def extended(value, rest, owner):
        return ("extent", value, rest, owner) if rest else value

    def string(self, part, raw, lvalue):
        address = self.integer(raw[part["data"]:part["data"] + part["word"]])
        length = self.integer(raw[part["length"]:part["length"] + part["word"]])
        size = length * part["unit"]
        if size == 0:
            return ("string", b"")
        held = self.held(address)
        if held is not None:
            # A short string keeps its characters in its own buffer, inside
            # the object the walk is in.
            depth, offset = held
            data = self.stack[depth][1]
            if offset + size > len(data):
                return ("unknown", "%s's %d characters run past the object that holds them"
                        % (lvalue, length))
            return ("string", data[offset:offset + size])
        try:
            self.charge(size, lvalue)
            data = self.memory.read(address, size)
        except Unread as why:
            self.reached.append(Reached("*" + (lvalue or "value"), address, "string", None,
                                        str(why), None, self.top))
            return ("unknown", str(why))
        self.reached.append(Reached("*" + (lvalue or "value"), address, "string", data, None, None,
                                    self.top))
        return ("string", data)

    def vector(self, part, raw, lvalue):
        start = self.integer(raw[part["start"]:part["start"] + part["word"]])
        finish = self.integer(raw[part["finish"]:part["finish"] + part["word"]])
        key = part["element"]
        size = self.types[key]["size"]
        if start == finish:
            return ("vector", ())
        if finish < start or size == 0 or (finish - start) % size:
            return ("unknown", "%s's pointers to its first and past its last element (0x%x, "
                               "0x%x) do not hold whole elements" % (lvalue, start, finish))
        count = (finish - start) // size
        if len(self.stack) > CHAIN:
            return ("unknown", "%s is the end of a chain of more than %d pointers, more than "
                               "show-copies follows" % (lvalue, CHAIN))
        try:
            self.charge(finish - start, lvalue)
            data = self.memory.read(start, finish - start)
        except Unread as why:
            self.reached.append(Reached("*" + (lvalue or "value"), start, "elements", None,
                                        str(why), key, self.top))
            return ("unknown", str(why))
        self.reached.append(Reached("%s[0..%d]" % (lvalue, count - 1), start, "elements", data,
                                    None, key, self.top))
        record = any(part["path"] for part in self.types[key]["parts"])
        elements = []
        self.stack.append((start, data))
        try:
            for at in range(0, finish - start, size):
                prefix = "%s[%d]" % (lvalue, at // size) + ("." if record else "")
                elements.append(self.inside(key, start + at, data[at:at + size], prefix))
        finally:
            self.stack.pop()
        return ("vector", tuple(elements))


def walk(types, key, address, data, memory, endian):
    """The record of type key at address, whose own bytes are data, walked
    through memory: the Walk, with its value and what it reached."""
    # Each pointer followed takes a few frames of Python's own stack.
    sys.setrecursionlimit(max(sys.getrecursionlimit(), 8 * CHAIN + 1000))
    one = Walk(types, memory, endian)
    one.value = one.inside(key, address, data, "")
    return one


def same(one, other, identity):
    """Whether two values are the same: True, False, or why that cannot be
    known (a string). With identity, pointers must hold the same addresses
    too (the record's own bytes are the same); without, only what they point
    at counts (a deep copy holds the same values at other addresses)."""
    if one[0] == "unreadable" and other[0] == "unreadable":
        return True         # nothing at either, and (with identity) at one address
    if "unreadable" in (one[0], other[0]):
        # A read that failed once is no proof that the memory changed.
        return "%s at one moment only" % UNREADABLE
    if one[0] == "unknown":
        return one[1]
    if other[0] == "unknown":
        return other[1]
    if {one[0], other[0]} == {"back", "ptr"}:
        # Into the record itself, and to memory elsewhere, where that record
        # may have lain (a copy's pointer to its own bytes, kept after the
        # copy is gone): nothing was read that compares the two.
        return "one pointer points into its own record and the other elsewhere"
    if "extent" in (one[0], other[0]):
        return same_extent(one, other, identity)
    if one[0] != other[0]:
        return False
    if one[0] == "ptr":
        if identity and one[1] != other[1]:
            return False
        return same(one[2], other[2], identity)
    if one[0] in ("object", "vector"):
        if len(one[1]) != len(other[1]):
            return False
        unknown = True
        for mine, theirs in zip(one[1], other[1]):
            found = same(mine, theirs, identity)
            if found is False:
                return False
            if found is not True and unknown is True:
                unknown = found
        return unknown
    return one == other


def same_extent(one, other, identity):
    """Two pointees where at least one was read with the rest of the array
    it lies in. By value (a deep copy elsewhere), a text is its characters
    and what one points at its own type's worth; but the same memory at two
    moments (identity) is all of the array that was read, past a text's
    terminator too."""
    mine, theirs = (value[1] if value[0] == "extent" else value for value in (one, other))
    found = same(mine, theirs, identity)
    if found is not True or not identity:
        return found
    if one[0] != other[0]:
        return "the rest of %s was read at one moment only" % (
            one[3] if one[0] == "extent" else other[3])
    return one[2] == other[2]
