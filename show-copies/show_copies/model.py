"""The moment model: what reader.py writes, as JSON, and the objects made from it.

All numbers are JSON integers, and all bytes hex strings in memory order (the
order the bytes lie at rising addresses, whatever the byte order):

  {"version": 4,
   "refusal": why the run cannot be shown       (only when it cannot; nothing else then)
   "target": {"arch": a key of arches.ARCHES, "endian": "little" | "big",
              "word": the bytes in a register},
   "call": {"function": the routine as the program names it, "signature": with its
            parameter types, "caller": the function that made the call, "file": the
            caller's source file, "line": the call's line, "statement": its text},
   "types": {KEY: {"name": the type's name, "size": its size,
                   "parts": [PART, ...] in memory order}},
   "parameters": [{"name": "p", "type": KEY, "passed": "value" | "reference" | "pointer",
                   "place": "address" where the routine gets the copy's address (a
                            record passed by reference under the hood), "value"
                            where it gets the copy, null where that is not known,
                   "argument": what the caller passed, as it names it ("boy",
                               "team.lead"), or null for a temporary,
                   "from": for a temporary that the call converted from an
                           argument of another type, that argument as the caller
                           names it ("n"), or null,
                   "elided": true where that temporary is made as the parameter
                             itself, so that no copy of it is made (optional)}],
   "result": null, or {"type": KEY, "stored": the caller's record it is stored
             in, or null; "how": "initialised" | "assigned" | null;
             "returns": the index of the parameter that the return statement
             names ("return p;"), or null; "passed": where the result is kept
             in no record, the function or operator it is handed to, as the
             source names it ("show", "operator<<"), or null (optional)},
   "moments": [MOMENT, ...],
   "formals": [FORMAL of each of the routine's parameters, in order],
   "returned": FORMAL of the record it returns (name null), or null,
   "travel": {"entry": FACTS at the routine's first instruction,
              "back": FACTS at the caller's instruction after the call},
   "ended": {"how": "exited", "status": N} | {"how": "signal", "signal": "SIGSEGV"}
            | {"how": "running"} (still running when show-copies stopped it)}

A MOMENT: {"name": "before" | "arrived" | "returning" | "after",
           "function": where it stopped, "line": the source line there,
           "begins": true where a return statement that runs code of its own
                     was read as it began (optional),
           "frames": the frames on the stack then, each slot named from the
                     frame and debug information (frames.py's FRAMES;
                     optional),
           "calls": (before and after) the functions that the call's statement
                    called before the call, or once the call had returned, in
                    order, each as the program names it, or null for a call
                    through a pointer (optional before, for recordings made
                    before it was kept),
           "moving": (after only, optional) for each call after the call,
                     whether it is a move constructor,
           "accesses": (after only, optional) what the caller's code did with
                       memory from the call's return to the moment, in order:
                       [[kind ("read" | "write" | "read-write" | "address"),
                         address or null where it cannot be told, size or null]],
           "records": [RECORD, ...]}
  before     in the caller as the call's statement begins: each argument;
  arrived    in the routine once its prologue has run: each parameter;
  returning  in the routine as its return statement begins: each parameter;
  after      in the caller once the call's statement is done: each argument,
             then the record that holds the result.
A RECORD: {"role": "argument" | "parameter" | "result", "index": the parameter's
           index (null for the result), "variable": its name, "type": KEY,
           "address": N, "bytes": its own bytes, "base": for an argument of a class
           derived from the parameter's, the offset of the part the routine gets,
           "regions": [{"address": N, "bytes": hex or null, "why": null or why
                        it could not be read}]: all the memory its pointers
                        led to (values.py walks them),
           "extents": [[address, end, owner], ...] (optional): for an address a
                      pointer held, the end of the array or scalar the debug
                      information says it lies in, and that object in words
                      ("main's text"); the rest of it was read too,
           "entered": (an argument before the call, optional) {"bytes",
                      "regions", "extents"}: the argument, read whole again
                      at the routine's entry,
           "returned": (an argument after the call) {"regions": [...],
                       "extents": [...]}, what its pointers led to as the call
                       returned, before the rest of the statement ran (its own
                       bytes were the same)}
A PART: {"path", "offset", "size", "kind", ...}, kind one of
  "int" (with "signed"), "char", "bool", "float", "chars" (a char array),
  "bytes", "vptr", "padding",
  "pointer" ("pointee": "text" | "object" | "code" | "unknown", "target": KEY or
            null, "type": the pointer's type in words),
  "bits" ("fields": [{"name", "bit", "size", "signed"}], bit counted from the
         part's first byte in the target's bit order),
  "union" ("pointers": whether a member may be a pointer),
  "string" and "view" ("data", "length": the offsets of the pointer and of the
           length in the part, "word", "unit": a character's size),
  "vector" ("start", "finish": offsets of the pointers, "word", "element": KEY),
  "opaque" ("why": what show-copies cannot read of it).
   "sources": [SOURCE of the caller, SOURCE of the routine]
   "steps": [STEP, ...] (optional): the routine's records after each of its
            statements, in the order they ran (64 at the most)
A STEP: {"after": {"line", "statement"}: the statement that just ran,
         "line": the line of the one about to run, "function": the routine,
         "since": the last moment read before it ("arrived" or "returning"),
         "records": [RECORD of each parameter], "frames" as a MOMENT's}
A SOURCE: {"function": its name, "file": the path the debug information gives,
           "first": the number of its first line, "lines": its lines as text
           (Latin-1), or null where the file could not be read}
A FORMAL: what the calling convention goes by (convention.py): {"name", "kind":
  "integer" | "pointer" | "float" | "record" | "other", "size", "align", "by":
  "value" | "address", "scalars": for a record, its fields flattened as
  [[offset, size, "integer" | "float"], ...] (a union's members over one
  another, and "union": true), or null for one whose fields cannot be told}
FACTS: {"sp", "registers": {name: unsigned value}, "floats": {name: the bits of a
        floating-point register that carry one field, as arches.py sizes them},
        "stack": bytes from sp on,
        "memory": {"0x...": bytes at each address a register or stack word held}}

The file that show-copies --moments writes adds what gdb did not read:
  "program": {"path": as the heading shows it, "arch": as target, "debugger": what
              read the run, in words},
  "output", "errors": the program's standard output and error, as hex.
show-copies --from-moments reads such a file instead of running a program, and
refuses one that is not whole (check() says what is wrong with it).

A renderer takes a Seen (cli.py): a Run (below), its Judgement (judge.py) and
the travel lines (travel.py); it reads no JSON itself.
"""

from .errors import Broken  # noqa: F401 -- the model's own error, named here too
from .handover import VERSION
from .values import Recorded, walk

MOMENTS = ("before", "returning", "after")
KINDS = {"int", "char", "bool", "float", "chars", "bytes", "vptr", "padding", "pointer", "bits",
         "union", "string", "view", "vector", "opaque"}
POINTEES = ("text", "object", "code", "unknown")
# What each kind of part holds besides its path, offset, size and kind.
SHAPES = {"pointer": {"pointee": str, "type": str},
          "string": {"data": int, "length": int, "word": int, "unit": int},
          "view": {"data": int, "length": int, "word": int, "unit": int},
          "vector": {"start": int, "finish": int, "word": int, "element": str},
          "bits": {"fields": list}, "opaque": {"why": str}}


def need(holder, key, kinds, where):
    """holder[key], which must be of one of kinds (a JSON true is no number)."""
    kinds = kinds if isinstance(kinds, tuple) else (kinds,)
    if not isinstance(holder, dict) or key not in holder:
        raise Broken("%s has no %s" % (where, key))
    found = holder[key]
    if not isinstance(found, kinds) or (isinstance(found, bool) and bool not in kinds):
        raise Broken("%s's %s is not %s" % (where, key, describe(kinds)))
    return found


def is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


def describe(kinds):
    words = {int: "a number", str: "a text", list: "a list", dict: "an object",
             bool: "true or false", type(None): "null"}
    return " or ".join(words[kind] for kind in kinds)


def address_at(holder, key, word, where):
    """holder[key], which must be an address of a target whose registers are word bytes."""
    found = need(holder, key, int, where)
    if not 0 <= found < 1 << 8 * word:
        raise Broken("%s's %s is no address of the target" % (where, key))
    return found


def hex_bytes(holder, key, where, nullable=False):
    found = need(holder, key, (str, type(None)) if nullable else str, where)
    if found is None:
        return None
    try:
        return bytes.fromhex(found)
    except ValueError:
        raise Broken("%s's %s is not hex" % (where, key))


class Part:
    """A stretch of a type's bytes: a field (or element), or padding."""

    def __init__(self, raw):
        self.raw = raw
        self.path, self.offset, self.size, self.kind = \
            raw["path"], raw["offset"], raw["size"], raw["kind"]

    @property
    def end(self):
        return self.offset + self.size

    @property
    def is_padding(self):
        return self.kind == "padding"

    @property
    def unused_bits(self):
        """The bits of a part of bit-fields that no field uses: padding too."""
        if self.kind != "bits":
            return 0
        return 8 * self.size - sum(field["size"] for field in self.raw["fields"])

    @property
    def top(self):
        """The record's own field that holds this part: "pets" for "pets[1].name"."""
        return self.path.split(".")[0].split("[")[0]

    @property
    def reaches(self):
        """Whether the part leads to memory outside the record."""
        return self.kind in ("pointer", "string", "view", "vector") and \
            self.raw.get("pointee") != "code"

    def take(self, data):
        return data[self.offset:self.end]


class Layout:
    """A type: its name, size and parts, padding included."""

    def __init__(self, key, raw):
        self.key, self.name, self.size = key, raw["name"], raw["size"]
        self.parts = [Part(part) for part in raw["parts"]]

    @property
    def fields(self):
        return [part for part in self.parts if not part.is_padding]

    @property
    def has_padding(self):
        """Whether any of its bytes or bits is padding, that no field uses."""
        return any(part.is_padding or part.unused_bits for part in self.parts)

    @property
    def pointers(self):
        return [part for part in self.parts if part.kind == "pointer"]

    def tops(self):
        """The record's own fields in memory order, each once; the compiler's
        own (a vtable pointer) left out."""
        names = []
        for part in self.fields:
            tops = [field["name"].split(".")[0].split("[")[0] for field in part.raw["fields"]] \
                if part.kind == "bits" else [part.top]
            for top in tops:
                if part.kind != "vptr" and not top.startswith("<") and top not in names:
                    names.append(top)
        return names


def check_types(types):
    if not isinstance(types, dict) or not types:
        raise Broken("the recording has no types")
    for key, raw in types.items():
        where = "type %s" % key
        need(raw, "name", str, where)
        size = need(raw, "size", int, where)
        parts = need(raw, "parts", list, where)
        at = 0
        for part in parts:
            need(part, "path", str, where)
            offset = need(part, "offset", int, where)
            length = need(part, "size", int, where)
            kind = need(part, "kind", str, where)
            if kind not in KINDS:
                raise Broken("%s has a part of kind %s" % (where, kind))
            if offset < at or length <= 0 or offset + length > size:
                raise Broken("%s's part %s lies outside it or over another"
                             % (where, part["path"]))
            at = offset + length
            for name, of in SHAPES.get(kind, {}).items():
                need(part, name, of, "%s's part %s" % (where, part["path"]))
            for name in ("target", "element"):
                if part.get(name) is not None and (not isinstance(part[name], str) or
                                                   part[name] not in types):
                    raise Broken("%s's part %s names a type the recording lacks"
                                 % (where, part["path"]))
            if kind == "pointer" and part["pointee"] not in POINTEES:
                raise Broken("%s's pointer %s points at %s"
                             % (where, part["path"], part["pointee"]))
            if kind == "pointer" and part["pointee"] == "object" and part.get("target") is None:
                raise Broken("%s's pointer %s points at no type" % (where, part["path"]))
            check_words(part, length, where)
            if kind == "bits":
                check_bits(part, length, where)


def check_words(part, length, where):
    """The words that a string, view or vector keeps its pointers and length in
    lie inside it."""
    places = {"string": ("data", "length"), "view": ("data", "length"),
              "vector": ("start", "finish")}.get(part["kind"], ())
    if not places:
        return
    word = part["word"]
    if word <= 0 or part.get("unit", 1) <= 0 or \
            not all(0 <= part[name] and part[name] + word <= length for name in places):
        raise Broken("%s's part %s keeps its words outside it" % (where, part["path"]))


def check_bits(part, length, where):
    where = "%s's part %s" % (where, part["path"])
    for field in part["fields"]:
        name = need(field, "name", str, where)
        bit, size = need(field, "bit", int, where), need(field, "size", int, where)
        if bit < 0 or size <= 0 or bit + size > 8 * length:
            raise Broken("%s has a bit-field %s that lies outside it" % (where, name))


def extents_of(raw, where):
    """{address: (end, owner)} of a record's "extents"."""
    extents = {}
    for extent in raw.get("extents") or []:
        if not (isinstance(extent, list) and len(extent) == 3 and
                all(is_int(number) for number in extent[:2]) and
                isinstance(extent[2], str) and extent[0] < extent[1]):
            raise Broken("%s has an extent that is not [start, end, owner]" % where)
        extents[extent[0]] = (extent[1], extent[2])
    return extents


def regions_of(raw, run, where):
    regions = []
    for region in need(raw, "regions", list, where):
        data = hex_bytes(region, "bytes", where, nullable=True)
        why = need(region, "why", (str, type(None)), where)
        regions.append((address_at(region, "address", run.word, where), data, why))
    return regions


class Record:
    """One record as seen at one moment, with all its pointers reached."""

    def __init__(self, raw, run, where):
        self.role = need(raw, "role", str, where)
        if self.role not in ("argument", "parameter", "result"):
            raise Broken("%s has a record in the role %s" % (where, self.role))
        self.index = need(raw, "index", (int, type(None)), where)
        self.variable = need(raw, "variable", str, where)
        key = need(raw, "type", str, where)
        if key not in run.types:
            raise Broken("%s's %s is of a type the recording lacks" % (where, self.variable))
        self.layout = run.layouts[key]
        self.address = address_at(raw, "address", run.word, where)
        # An argument of a derived class: where in it lies the part the routine copies.
        self.base = need(raw, "base", int, where) if raw.get("base") is not None else None
        self.data = hex_bytes(raw, "bytes", where)
        if len(self.data) != self.layout.size:
            raise Broken("%s's %s holds %d bytes, not its type's %d"
                         % (where, self.variable, len(self.data), self.layout.size))
        seen = walk(run.types, key, self.address, self.data,
                    Recorded(regions_of(raw, run, where), extents_of(raw, where)), run.endian)
        self.value, self.reached = seen.value, seen.reached
        # The argument at the routine's entry: what changed before it, the
        # statement changed before the call, not the routine.
        self.entered = None
        if raw.get("entered") is not None:
            come = need(raw, "entered", dict, where)
            data = hex_bytes(come, "bytes", where)
            if len(data) != self.layout.size:
                raise Broken("%s's %s holds %d bytes at the routine's entry, not its type's %d"
                             % (where, self.variable, len(data), self.layout.size))
            self.entered = walk(run.types, key, self.address, data,
                                Recorded(regions_of(come, run, where), extents_of(come, where)),
                                run.endian).value
        # The argument as the call returned: what changed after that, the
        # rest of the statement changed, not the routine.
        self.returned = None
        if raw.get("returned") is not None:
            back = need(raw, "returned", dict, where)
            self.returned = walk(run.types, key, self.address, self.data,
                                 Recorded(regions_of(back, run, where), extents_of(back, where)),
                                 run.endian).value

    def part_values(self):
        """Each non-padding part with its value, in memory order."""
        return list(zip(self.layout.fields, self.value[1]))


class Moment:
    def __init__(self, raw, run):
        self.name = need(raw, "name", str, "a moment")
        if self.name not in WHEN:
            raise Broken("the recording has a moment %s" % self.name)
        where = "the moment %s" % self.name
        self.function = need(raw, "function", str, where)
        self.line = need(raw, "line", (int, type(None)), where)
        # A return statement that runs code of its own (a call, an
        # assignment) may change the copy after it was read as it began.
        self.begins = raw.get("begins") is True
        self.frames = check_frames(raw.get("frames"), run.word, where)
        self.records = [Record(record, run, where) for record in need(raw, "records", list,
                                                                      where)]
        self.calls, self.accesses, self.moving = [], None, None
        if self.name == "before" and raw.get("calls") is not None:
            self.calls = need(raw, "calls", list, where)
            if not all(isinstance(name, (str, type(None))) for name in self.calls):
                raise Broken("%s names a call by something other than a text" % where)
        if self.name == "after":
            self.calls = need(raw, "calls", list, where)
            if not all(isinstance(name, (str, type(None))) for name in self.calls):
                raise Broken("%s names a call by something other than a text" % where)
            self.moving = raw.get("moving")
            if self.moving is not None and not (isinstance(self.moving, list) and
                                                len(self.moving) == len(self.calls) and
                                                all(one in (True, False) for one in self.moving)):
                raise Broken("%s does not say of each call whether it moves" % where)
            self.accesses = raw.get("accesses")
            if self.accesses is not None and not (isinstance(self.accesses, list) and all(
                    isinstance(one, list) and len(one) == 3 and
                    one[0] in ("read", "write", "read-write", "address") and
                    all(is_int(value) or value is None for value in one[1:])
                    for one in self.accesses)):
                raise Broken("%s holds accesses to memory that are not whole" % where)
            for record in self.records:
                if record.role == "argument" and record.returned is None:
                    raise Broken("%s does not show %s as the call returned"
                                 % (where, record.variable))

    @property
    def when(self):
        return BEGINS if self.begins else WHEN[self.name]

    def find(self, role, index=None):
        for record in self.records:
            if record.role == role and record.index == index:
                return record
        return None


WHEN = {"before": "before the call", "arrived": "as the copy arrived",
        "returning": "before it returns", "after": "after the call"}
BEGINS = "as its return statement begins"
# The roles of the records that each moment shows.
ROLES = {"before": ("argument",), "arrived": ("parameter",), "returning": ("parameter",),
         "after": ("argument", "result")}


class Step:
    """The routine's records after one of its statements: a step between the
    moment the copy arrived and the one its return began (or after it)."""

    def __init__(self, raw, index, run):
        where = "step %d" % (index + 1)
        after = need(raw, "after", dict, where)
        self.after_line = need(after, "line", int, where)
        self.after = need(after, "statement", str, where)
        self.line = need(raw, "line", int, where)
        self.function = need(raw, "function", str, where)
        self.since = need(raw, "since", (str, type(None)), where)
        self.frames = check_frames(raw.get("frames"), run.word, where)
        self.records = [Record(record, run, where) for record in need(raw, "records", list,
                                                                      where)]
        for record in self.records:
            if record.role != "parameter" or record.index is None or \
                    not 0 <= record.index < len(need(run.raw, "parameters", list, where)):
                raise Broken("%s shows %s, which is not a parameter" % (where, record.variable))

    def find(self, index):
        for record in self.records:
            if record.index == index:
                return record
        return None


class Parameter:
    def __init__(self, raw, index, run):
        where = "parameter %d" % index
        self.index = index
        self.name = need(raw, "name", str, where)
        key = need(raw, "type", str, where)
        if key not in run.types:
            raise Broken("%s is of a type the recording lacks" % where)
        self.layout = run.layouts[key]
        self.passed = need(raw, "passed", str, where)
        if self.passed not in ("value", "reference", "pointer"):
            raise Broken("%s is passed by %s" % (where, self.passed))
        self.argument = need(raw, "argument", (str, type(None)), where)
        self.made_from = raw.get("from")
        if not isinstance(self.made_from, (str, type(None))) or \
                self.made_from is not None and self.argument is not None:
            raise Broken("%s is made from something other than a temporary's source" % where)
        # Whether the argument is a temporary that C++ makes as the parameter
        # itself, so that no copy of it is made.
        self.elided = raw.get("elided") is True and self.argument is None
        # "address" where the routine gets the copy's address, "value" where the
        # copy itself, as the debug information tells; None where it does not.
        self.place = raw.get("place")
        if self.place not in (None, "address", "value"):
            raise Broken("%s lies in a place of no known kind" % where)


class Result:
    def __init__(self, raw, run):
        key = need(raw, "type", str, "the result")
        if key not in run.types:
            raise Broken("the result is of a type the recording lacks")
        self.layout = run.layouts[key]
        self.stored = need(raw, "stored", (str, type(None)), "the result")
        self.how = need(raw, "how", (str, type(None)), "the result")
        self.returns = need(raw, "returns", (int, type(None)), "the result")
        # The function or operator that a result kept nowhere is handed to.
        self.passed = raw.get("passed")
        if not isinstance(self.passed, (str, type(None))) or \
                self.passed is not None and self.stored is not None:
            raise Broken("the result is handed on and kept at once")


class Run:
    """One run as read: the call, its records at each moment, and the travel facts.
    Raises Broken where the JSON is not a whole run."""

    def __init__(self, data):
        if not isinstance(data, dict):
            raise Broken("the recording is not a JSON object")
        self.raw = data
        version = need(data, "version", int, "the recording")
        if version != VERSION:
            raise Broken("the recording is of version %d; this show-copies reads version %d"
                         % (version, VERSION))
        target = need(data, "target", dict, "the recording")
        self.arch = need(target, "arch", str, "the target")
        self.endian = need(target, "endian", str, "the target")
        if self.endian not in ("little", "big"):
            raise Broken("the target's byte order is %s" % self.endian)
        self.word = need(target, "word", int, "the target")
        if not 0 < self.word <= 16:
            raise Broken("the target's registers are %d bytes wide" % self.word)
        call = need(data, "call", dict, "the recording")
        self.function = need(call, "function", str, "the call")
        self.signature = need(call, "signature", str, "the call")
        self.caller = need(call, "caller", str, "the call")
        self.file = need(call, "file", (str, type(None)), "the call")
        self.line = need(call, "line", (int, type(None)), "the call")
        self.statement = need(call, "statement", (str, type(None)), "the call")
        self.types = need(data, "types", dict, "the recording")
        check_types(self.types)
        self.layouts = {key: Layout(key, raw) for key, raw in self.types.items()}
        self.parameters = [Parameter(raw, index, self) for index, raw
                           in enumerate(need(data, "parameters", list, "the recording"))]
        if not self.parameters:
            raise Broken("the recording has no parameter")
        result = need(data, "result", (dict, type(None)), "the recording")
        self.result = Result(result, self) if result is not None else None
        if self.result and self.result.returns is not None and \
                not 0 <= self.result.returns < len(self.parameters):
            raise Broken("the result names a parameter the recording lacks")
        self.moments = {}
        for raw in need(data, "moments", list, "the recording"):
            moment = Moment(raw, self)
            if moment.name in self.moments:
                raise Broken("the recording has the moment %s twice" % moment.name)
            self.moments[moment.name] = moment
        for name in MOMENTS:
            if name not in self.moments:
                raise Broken("the recording has no moment %s" % name)
        self.steps = [Step(raw, index, self) for index, raw
                      in enumerate(need(data, "steps", (list, type(None)), "the recording")
                                   if "steps" in data else [])]
        self.check_records()
        self.travel = data.get("travel", {})
        if not isinstance(self.travel, dict):
            raise Broken("the recording's travel is not an object")
        for name in ("entry", "back"):
            if name in self.travel:
                check_facts(self.travel[name], name, self.word)
        self.formals = need(data, "formals", (list, type(None)), "the recording")
        self.returned = need(data, "returned", (dict, type(None)), "the recording")
        for formal in (self.formals or []) + ([self.returned] if self.returned else []):
            check_formal(formal)
        self.ended = need(data, "ended", (dict, type(None)), "the recording")
        self.sources = []
        for source in data.get("sources") or []:
            need(source, "function", str, "a source")
            need(source, "file", (str, type(None)), "a source")
            need(source, "first", int, "a source")
            lines = need(source, "lines", (list, type(None)), "a source")
            if lines is not None and not all(isinstance(line, str) for line in lines):
                raise Broken("a source holds a line that is not text")
            self.sources.append(source)
        if self.ended is not None:
            check_ended(self.ended)

    def check_places(self, moment):
        """Two records that one moment shows at one address are one record."""
        for one in moment.records:
            for other in moment.records:
                if one is not other and one.address == other.address and \
                        one.data[:len(other.data)] != other.data[:len(one.data)]:
                    raise Broken("the moment %s shows different bytes at 0x%x"
                                 % (moment.name, one.address))

    def check_records(self):
        for moment in self.moments.values():
            seen = set()
            for record in moment.records:
                if record.role not in ROLES[moment.name]:
                    raise Broken("the moment %s shows %s, a record in the role %s"
                                 % (moment.name, record.variable, record.role))
                if (record.role == "result") != (record.index is None) or \
                        record.index is not None and \
                        not 0 <= record.index < len(self.parameters):
                    raise Broken("the moment %s shows %s as the record of no parameter"
                                 % (moment.name, record.variable))
                if record.role == "result" and (self.result is None or
                                                self.result.stored is None):
                    raise Broken("the moment %s shows %s as the result's record, but the "
                                 "result is stored in none" % (moment.name, record.variable))
                if (record.role, record.index) in seen:
                    raise Broken("the moment %s shows the %s %s twice"
                                 % (moment.name, record.role, record.variable))
                seen.add((record.role, record.index))
                mine = self.parameters[record.index].layout if record.index is not None \
                    else None
                if mine is not None and record.layout is not mine and \
                        (record.role != "argument" or record.base is None or
                         record.base + mine.size > record.layout.size):
                    raise Broken("the moment %s shows %s as a %s, not as its parameter's %s"
                                 % (moment.name, record.variable, record.layout.name,
                                    mine.name))
            self.check_places(moment)
        for parameter in self.parameters:
            i = parameter.index
            if self.moments["returning"].find("parameter", i) is None:
                raise Broken("the recording does not show parameter %s before it returns"
                             % parameter.name)
            for name in ("before", "after"):
                found = self.moments[name].find("argument", i)
                if parameter.argument is not None and found is None:
                    raise Broken("the recording does not show %s %s"
                                 % (parameter.argument, WHEN[name]))
                if parameter.argument is None and found is not None:
                    raise Broken("the recording shows %s %s as the argument of %s, which "
                                 "it says is a temporary" % (found.variable, WHEN[name],
                                                             parameter.name))
        for parameter in self.parameters:
            # Each is read where it lies: the argument, and the copy, do not move.
            for role, names in (("argument", ("before", "after")),
                                ("parameter", ("arrived", "returning"))):
                seen = [self.moments[name].find(role, parameter.index) for name in names
                        if name in self.moments]
                places = {record.address for record in seen if record is not None}
                if len(places) > 1:
                    raise Broken("the recording shows %s's %s at %d addresses"
                                 % (parameter.name, role, len(places)))
        if self.result and self.result.stored and \
                self.moments["after"].find("result") is None:
            raise Broken("the recording does not show %s after the call" % self.result.stored)

    def argument(self, moment, index):
        return self.moments[moment].find("argument", index)

    def parameter(self, moment, index):
        found = self.moments.get(moment)
        return found.find("parameter", index) if found else None

    @property
    def stored(self):
        """The record that holds the result after the call, or None."""
        return self.moments["after"].find("result")

    @property
    def routine(self):
        """The routine's name, as its moments give it."""
        return self.moments["returning"].function

    @property
    def by_value(self):
        return [parameter for parameter in self.parameters if parameter.passed == "value"]


FORMAL_KINDS = ("integer", "pointer", "float", "record", "other")


def check_formal(formal):
    where = "a parameter the calling convention places"
    if not isinstance(formal, dict) or not isinstance(formal.get("name"), (str, type(None))) \
            or formal.get("kind") not in FORMAL_KINDS or formal.get("by") not in \
            ("value", "address"):
        raise Broken("%s is not described whole" % where)
    if not isinstance(formal.get("union", False), bool):
        raise Broken("%s says neither that it holds a union nor that it does not" % where)
    size, align = formal.get("size"), formal.get("align")
    if not is_int(size) or size < 0 or not is_int(align) or align < 1:
        raise Broken("%s has no size or alignment" % where)
    scalars = formal.get("scalars")
    if scalars is None:
        return
    if not isinstance(scalars, list) or not all(
            isinstance(one, list) and len(one) == 3 and is_int(one[0]) and is_int(one[1]) and
            0 <= one[0] and 0 < one[1] and one[0] + one[1] <= size and
            one[2] in ("integer", "float") for one in scalars):
        raise Broken("%s has fields that do not lie in it" % where)


def check_facts(facts, name, word):
    where = "the travel facts at the %s" % name
    address_at(facts, "sp", word, where)
    for bound in ("caller_sp", "caller_top"):
        if facts.get(bound) is not None:
            address_at(facts, bound, word, where)
    registers = need(facts, "registers", dict, where)
    if not all(isinstance(value, int) and not isinstance(value, bool) and
               0 <= value < 1 << 8 * word for value in registers.values()):
        raise Broken("%s hold a register that is not a number that fits in one" % where)
    floats = facts.get("floats", {})
    if not isinstance(floats, dict) or not all(
            isinstance(value, int) and not isinstance(value, bool) and 0 <= value < 1 << 128
            for value in floats.values()):
        raise Broken("%s hold a floating-point register that is not a number of 16 bytes "
                     "at the most" % where)
    hex_bytes(facts, "stack", where)
    memory = need(facts, "memory", dict, where)
    for address, data in memory.items():
        try:
            int(address, 16)
            bytes.fromhex(data)
        except (TypeError, ValueError):
            raise Broken("%s hold memory that is not hex" % where)


def check_frames(frames, word, where):
    """A moment's frames (frames.py's FRAMES), or [] where it has none."""
    if frames is None:
        return []
    if not isinstance(frames, list):
        raise Broken("%s's frames are not a list" % where)
    for frame in frames:
        need(frame, "function", str, where + "'s frame")
        low = address_at(frame, "low", word, where + "'s frame")
        high = address_at(frame, "high", word, where + "'s frame")
        if high < low:
            raise Broken("%s has a frame that ends before it begins" % where)
        for one in need(frame, "slots", list, where + "'s frame"):
            address_at(one, "address", word, where + "'s slot")
            need(one, "size", int, where + "'s slot")
            need(one, "what", str, where + "'s slot")
            need(one, "words", str, where + "'s slot")
    return frames


def check_ended(ended):
    how = need(ended, "how", str, "the end of the run")
    if how == "exited":
        need(ended, "status", (int, type(None)), "the end of the run")
    elif how == "signal":
        if not need(ended, "signal", str, "the end of the run").isprintable():
            raise Broken("the end of the run names a signal that is not printable")
    elif how not in ("running", "stopped"):
        raise Broken("the run ended as %s" % how)


def integer(data, endian, signed=False):
    return int.from_bytes(data, endian, signed=signed)
