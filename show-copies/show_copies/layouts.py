"""Types as layouts (model.py's "types" JSON), from gdb's reading of the debug
information. Runs inside gdb.

Each type becomes its parts in memory order: nested records flattened into
dotted paths, arrays into their elements, bit-fields that share bytes into
one part. The standard library's std::string, std::string_view and
std::vector become one part each, compared by their value (the characters,
the elements), not by their buffers and spare capacity; other library types
are laid out by their fields if they hold only what their fields say (a
pair, a tuple, an array, a unique_ptr, an optional), and are "opaque" if not
(a list, a map: their nodes hold more than the types their pointers name),
so that no verdict rests on them. A shared_ptr is its two pointers: to what
it shares, and to the counts' own record in the library's larger object.
"""

import re

import gdb

CHARS = ("char", "signed char", "char8_t")
BYTES = ("unsigned char", "std::byte", "int8_t", "uint8_t", "std::int8_t", "std::uint8_t")
MAX_PARTS = 4096
MAX_DEPTH = 64
# Library types laid out by their fields: what they hold is what those say.
PLAIN_LIBRARY = ("array", "pair", "tuple", "unique_ptr", "optional", "allocator",
                 "default_delete", "reference_wrapper", "atomic", "chrono::duration",
                 "complex", "bitset")
STRING = re.compile(r"^std::(?:__cxx11::)?basic_string<")
VIEW = re.compile(r"^std::(?:__cxx11::)?basic_string_view<")
TUPLE_ELEMENT = re.compile(r"^std::_Head_base<(\d+)\w*,")
SHARED = re.compile(r"^std::(?:shared|weak)_ptr<")
VECTOR = re.compile(r"^std::(?:__cxx1998::|__debug::)?vector<(?!bool\b)")


# A library type whose parts the debug information does not give.
UNLAID = "the debug information does not lay out all of %s (as Clang leaves the library's " \
    "types: build with -fstandalone-debug)"


def plain(name):
    """A library type's name as a learner writes it: without the library's
    inline namespaces (std::__cxx11::basic_string is std::basic_string)."""
    return re.sub(r"\bstd::(?:__cxx11::|__cxx1998::)", "std::", name)


class Refusal(Exception):
    """What makes the run impossible to show truthfully, in words."""


def head(name):
    """The library's own name of a std:: type: "vector" for std::vector<int>."""
    name = re.sub(r"^std::(?:__cxx11::|__cxx1998::|__debug::|__[a-z_0-9]+::)*", "", name)
    return name.split("<")[0]


def is_char(type_):
    type_ = type_.strip_typedefs().unqualified()
    return type_.code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR) and type_.sizeof == 1 and \
        (type_.name or "") in CHARS


def is_signed(type_):
    try:
        return bool(type_.is_signed)
    except (AttributeError, ValueError):
        return "unsigned" not in (type_.name or "")


def data_fields(type_):
    return [field for field in type_.fields() if hasattr(field, "bitpos")]


def is_empty(type_):
    """A record with no data in it or its bases, such as an allocator (one that
    is only declared has size 0: that says nothing of its data)."""
    type_ = type_.strip_typedefs()
    return type_.code == gdb.TYPE_CODE_STRUCT and type_.sizeof > 0 and \
        all(is_empty(field.type) for field in data_fields(type_))


def polymorphic(type_):
    type_ = type_.strip_typedefs()
    if type_.code != gdb.TYPE_CODE_STRUCT:
        return False
    for field in data_fields(type_):
        if field.artificial and (field.name or "").startswith("_vptr"):
            return True
        if field.is_base_class and polymorphic(field.type):
            return True
    return False


def find_field(type_, names, offset=0):
    """The offset of the field reached through the names in turn, bases searched too."""
    type_ = type_.strip_typedefs()
    if not names:
        return offset
    for field in data_fields(type_):
        if field.name == names[0]:
            return find_field(field.type, names[1:], offset + field.bitpos // 8)
        if field.is_base_class:
            found = find_field(field.type, names, offset + field.bitpos // 8)
            if found is not None:
                return found
    return None


def field_type(type_, names):
    """The type of the field reached through the names in turn, bases searched too."""
    type_ = type_.strip_typedefs()
    if not names:
        return type_
    for field in data_fields(type_):
        if field.name == names[0]:
            return field_type(field.type, names[1:])
        if field.is_base_class:
            found = field_type(field.type, names)
            if found is not None:
                return found
    return None


def holds_pointer(type_):
    type_ = type_.strip_typedefs()
    if type_.code in (gdb.TYPE_CODE_PTR, gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
        return True
    if type_.code == gdb.TYPE_CODE_ARRAY:
        return holds_pointer(type_.target())
    if type_.code in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION):
        return any(holds_pointer(field.type) for field in data_fields(type_))
    return False


class Types:
    """The layouts of the types met so far, by key: what the JSON holds.
    x87: the target keeps a long double in x87's 80 bits, 10 of its bytes;
    the rest of its 12 or 16 are padding."""

    def __init__(self, x87=False):
        self.layouts = {}
        self.x87 = x87

    def key(self, type_):
        """The key of type_, laid out on first use."""
        type_ = type_.strip_typedefs().unqualified()
        # A record by its name alone: gdb writes "struct person" for some.
        key = type_.name or str(type_)
        if key not in self.layouts:
            self.layouts[key] = None        # a type that holds a pointer to itself
            parts = self.parts(type_, "", 0, 0)
            if len(parts) > MAX_PARTS:
                raise Refusal("%s has more than %d parts, more than show-copies shows"
                              % (key, MAX_PARTS))
            self.layouts[key] = {"name": key, "size": type_.sizeof,
                                 "parts": with_padding(parts, type_.sizeof)}
        return key

    def __getitem__(self, key):
        return self.layouts[key]

    def parts(self, declared, path, offset, depth):
        """The parts of a value of type declared at offset, named from path."""
        type_ = declared.strip_typedefs()
        code = type_.code
        if depth > MAX_DEPTH:
            raise Refusal("%s nests records deeper than show-copies follows" % path)
        leaf = {"path": path, "offset": offset, "size": type_.sizeof}
        if code in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION) and type_.sizeof == 0:
            raise Refusal("the debug information declares the type of %s, %s, but does not lay "
                          "it out (as Clang leaves the library's types: build with "
                          "-fstandalone-debug)" % (path or "the record", type_))
        if code == gdb.TYPE_CODE_STRUCT:
            return self.record(type_, leaf, path, offset, depth)
        if code == gdb.TYPE_CODE_UNION:
            return [dict(leaf, kind="union", pointers=holds_pointer(type_))]
        if code == gdb.TYPE_CODE_ARRAY:
            element = type_.target().strip_typedefs()
            low, high = type_.range()
            if is_char(element):
                return [dict(leaf, kind="chars")]
            if element.sizeof == 0 or high < low:
                return []
            parts = []
            for i in range(high - low + 1):
                parts.extend(self.parts(element, "%s[%d]" % (path, i),
                                        offset + i * element.sizeof, depth + 1))
                if len(parts) > MAX_PARTS:
                    raise Refusal("%s has more than %d parts, more than show-copies shows"
                                  % (path, MAX_PARTS))
            return parts
        if code in (gdb.TYPE_CODE_PTR, gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            return [dict(leaf, kind="pointer", **self.pointee(type_))]
        if code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR, gdb.TYPE_CODE_ENUM):
            if is_char(type_) and type_.unqualified().name == "char" and \
                    (declared.unqualified().name or "") not in BYTES:
                return [dict(leaf, kind="char")]
            return [dict(leaf, kind="int", signed=is_signed(type_))]
        if code == gdb.TYPE_CODE_BOOL:
            return [dict(leaf, kind="bool")]
        if code == gdb.TYPE_CODE_FLT:
            if self.x87 and type_.sizeof in (12, 16) and (type_.name or "") == "long double":
                return [dict(leaf, kind="float", size=10)]
            return [dict(leaf, kind="float")]
        return [dict(leaf, kind="bytes")]

    def record(self, type_, leaf, path, offset, depth):
        name = type_.unqualified().name or str(type_.unqualified())
        if name.startswith("std::"):
            special = self.library(type_, leaf, name)
            if special is not None:
                return special
        if is_empty(type_):
            return []
        parts, bits = [], []
        for field in data_fields(type_):
            if field.bitpos is None:
                # A virtual base: each object says where its own lies.
                raise Refusal("%s has a virtual base, %s, whose place in the record is not "
                              "fixed: show-copies lays out records whose parts have fixed "
                              "places" % (name, field.type.unqualified().name or field.name))
            if field.artificial and (field.name or "").startswith("_vptr"):
                parts.append({"path": join(path, "<vptr>"), "offset": offset + field.bitpos // 8,
                              "size": field.type.sizeof, "kind": "vptr"})
                continue
            sub = path if field.is_base_class else join(path, self.field_name(type_, field))
            if field.bitsize:
                bits.append((offset * 8 + field.bitpos, field.bitsize, sub, field.type))
                continue
            parts.extend(self.parts(field.type, sub, offset + field.bitpos // 8, depth + 1))
        return sorted(parts + bit_parts(bits), key=lambda part: part["offset"])

    @staticmethod
    def field_name(type_, field):
        """A field's name in a path; a std::tuple's elements as get<N>, by
        the index in the name of the base that holds each."""
        held = TUPLE_ELEMENT.match(type_.unqualified().name or "")
        if held and field.name == "_M_head_impl":
            return "get<%s>" % held.group(1)
        return field.name or "<anonymous>"

    def library(self, type_, leaf, name):
        """A std:: type's one part, or None to lay it out by its fields."""
        if STRING.match(name) or VIEW.match(name):
            if STRING.match(name):
                data = find_field(type_, ["_M_dataplus", "_M_p"])
                length = find_field(type_, ["_M_string_length"])
                kind = "string"
            else:
                data = find_field(type_, ["_M_str"])
                length = find_field(type_, ["_M_len"])
                kind = "view"
            unit = type_.template_argument(0).sizeof
            if data is None or length is None:
                return [dict(leaf, kind="opaque", why=UNLAID % plain(name))]
            word = gdb.lookup_type("char").pointer().sizeof
            return [dict(leaf, kind=kind, data=data, length=length, word=word, unit=unit)]
        if VECTOR.match(name):
            start = find_field(type_, ["_M_impl", "_M_start"])
            finish = find_field(type_, ["_M_impl", "_M_finish"])
            if start is None or finish is None:
                return [dict(leaf, kind="opaque", why=UNLAID % plain(name))]
            word = gdb.lookup_type("char").pointer().sizeof
            return [dict(leaf, kind="vector", start=start, finish=finish, word=word,
                         element=self.key(type_.template_argument(0)))]
        if SHARED.match(name):
            return self.shared(type_, leaf, name)
        library = head(name)
        if library.startswith("_") or library in PLAIN_LIBRARY:
            return None
        return [dict(leaf, kind="opaque", why="%s holds more than its type says (show-copies "
                                              "reads std::string, std::vector, std::shared_ptr "
                                              "and plain library types only)" % plain(name))]

    def shared(self, type_, leaf, name):
        """A std::shared_ptr or weak_ptr: the pointer to what it shares, and
        the pointer to the counts that the copies share (the counts' own
        record, which a larger object of the library's holds)."""
        held = find_field(type_, ["_M_ptr"])
        counts = find_field(type_, ["_M_refcount", "_M_pi"])
        counted = field_type(type_, ["_M_refcount", "_M_pi"])
        if held is None or counts is None or counted is None or \
                counted.strip_typedefs().code != gdb.TYPE_CODE_PTR:
            return [dict(leaf, kind="opaque", why=UNLAID % plain(name))]
        word = counted.sizeof
        pointer = type_.template_argument(0).pointer()
        return [dict(leaf, offset=leaf["offset"] + held, size=word, kind="pointer",
                     **self.pointee(pointer)),
                {"path": join(leaf["path"], "_M_refcount._M_pi"),
                 "offset": leaf["offset"] + counts, "size": word, "kind": "pointer",
                 "pointee": "object", "type": str(counted),
                 "target": self.key(counted.strip_typedefs().target())}]

    def pointee(self, type_):
        target = type_.target().strip_typedefs()
        words = str(type_)
        if target.code == gdb.TYPE_CODE_FUNC:
            return {"pointee": "code", "target": None, "type": words}
        if is_char(target):
            return {"pointee": "text", "target": None, "type": words}
        if target.code == gdb.TYPE_CODE_VOID:
            return {"pointee": "unknown", "target": None, "type": words}
        try:
            size = target.sizeof
        except gdb.error:
            size = 0
        if size == 0 or (target.code == gdb.TYPE_CODE_STRUCT and not target.fields()
                         and not is_empty(target)):
            return {"pointee": "unknown", "target": None, "type": words,
                    "why": "%s points at a %s, which the debug information only declares"
                           % (words, target)}
        if polymorphic(target):
            return {"pointee": "unknown", "target": None, "type": words,
                    "why": "a %s may point at a larger object of a derived class" % words}
        return {"pointee": "object", "target": self.key(target), "type": words}


def join(path, name):
    return "%s.%s" % (path, name) if path else name


def bit_parts(bits):
    """Bit-fields grouped into parts: those that share a byte are one part."""
    parts = []
    for start, size, path, type_ in sorted(bits):
        first, end = start // 8, (start + size + 7) // 8
        if parts and first < parts[-1]["offset"] + parts[-1]["size"]:
            part = parts[-1]
            part["size"] = max(part["size"], end - part["offset"])
        else:
            part = {"path": path, "offset": first, "size": end - first, "kind": "bits",
                    "fields": []}
            parts.append(part)
        part["fields"].append({"name": path, "bit": start - 8 * part["offset"], "size": size,
                               "signed": is_signed(type_)})
    for part in parts:
        part["path"] = ",".join(field["name"] for field in part["fields"])
    return parts


def with_padding(parts, size):
    """The parts with padding between and after them; a part over another
    (a bit-field over a field, as a union's) keeps the first."""
    out, at = [], 0
    for part in sorted(parts, key=lambda p: (p["offset"], -p["size"])):
        if part["size"] <= 0:
            continue
        if part["offset"] < at:
            continue
        if part["offset"] > at:
            out.append({"path": "padding", "offset": at, "size": part["offset"] - at,
                        "kind": "padding"})
        out.append(part)
        at = part["offset"] + part["size"]
    if at < size:
        out.append({"path": "padding", "offset": at, "size": size - at, "kind": "padding"})
    return out
