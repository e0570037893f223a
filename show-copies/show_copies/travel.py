"""How each copy travelled, found from what the registers and memory held at
the routine's first instruction and at the caller's instruction after the call.

convention.py says where this machine's calling convention puts each
parameter and the result; a place is named only where the run's bytes there
are the argument's (or the result's). Bytes that lie elsewhere by chance say
nothing: where the convention cannot place a parameter, the findings say where
the bytes were, and not that they came that way. Where they are not found,
they say so. What is found are Findings, facts; travel_words.py says them."""

from . import convention, travel_words
from .convention import on_stack_at


class Finding:
    """One thing the run showed of how a record travelled: its kind, and the
    facts it rests on, as attributes (records, Frames, Held registers,
    places as convention.py names them, sizes)."""

    def __init__(self, kind, **facts):
        self.kind = kind
        self.__dict__.update(facts)

    def __repr__(self):
        return "Finding(%r, %s)" % (self.kind, ", ".join(
            "%s=%r" % pair for pair in sorted(vars(self).items()) if pair[0] != "kind"))


class Frame:
    """Where an address lies: whose is "caller" (the caller's frame),
    "routine" (the routine's own), or None (outside both)."""

    def __init__(self, address, whose):
        self.address, self.whose = address, whose

    def __eq__(self, other):
        return isinstance(other, Frame) and \
            (self.address, self.whose) == (other.address, other.whose)

    def __repr__(self):
        return "Frame(0x%x, %r)" % (self.address, self.whose)


class Held:
    """A register and the value it held, width bytes wide."""

    def __init__(self, name, value, width):
        self.name, self.value, self.width = name, value, width

    def __eq__(self, other):
        return isinstance(other, Held) and \
            (self.name, self.value, self.width) == (other.name, other.value, other.width)

    def __repr__(self):
        return "Held(%r, 0x%x, %d)" % (self.name, self.value, self.width)


class Carried:
    """What of the argument the routine got, as a finding speaks of it: its
    bytes, or (fields) its fields alone, where padding was not passed or
    differs."""

    def __init__(self, argument, received, fields):
        self.argument, self.received, self.fields = argument, received, fields

    @property
    def sliced(self):
        """Whether the routine got a part of the argument only (a base)."""
        return self.argument is not None and self.argument.layout is not self.received.layout

    def __repr__(self):
        return "Carried(fields=%r)" % self.fields


class Story:
    def __init__(self, run, arch):
        self.run, self.arch = run, arch
        self.entry = run.travel.get("entry")
        self.back = run.travel.get("back")
        self.places = self.result_place = None
        if self.entry and self.back and run.formals is not None:
            self.places, self.result_place = self.convention()

    # ---- matching bytes ------------------------------------------------------

    @staticmethod
    def matches(layout, one, other, pointers=True):
        """Whether two stretches of bytes, laid out as layout, agree on every
        field (padding holds leftovers); without pointers, the parts that hold
        addresses are left out (a deep copy's differ)."""
        if len(one) < layout.size or len(other) < layout.size:
            return False
        for part in layout.fields:
            if not pointers and part.kind in ("pointer", "string", "view", "vector"):
                continue
            if part.take(one) != part.take(other):
                return False
        return True

    def hex(self, value):
        return travel_words.hex_word(value, self.run.word)

    @staticmethod
    def address(value):
        return "0x%x" % value

    def frame_of(self, address):
        """Which frame holds address: the caller's (from its stack pointer at
        the call up to its own caller's), the routine's (below that), or neither."""
        low, top = self.entry.get("caller_sp"), self.entry.get("caller_top")
        if low is not None and low <= address and (top is None or address < top):
            return Frame(address, "caller")
        sp = self.entry["sp"]
        if sp - convention.STACK_MOST < address < (low if low is not None else sp):
            return Frame(address, "routine")
        return Frame(address, None)

    def argument_values(self):
        """(where, value) of each argument register and stack word at the entry."""
        registers = self.entry["registers"]
        found = [("in " + name, registers[name]) for name in self.arch.arguments
                 if name in registers]
        stack = bytes.fromhex(self.entry["stack"])
        word = self.run.word
        for at in range(0, len(stack) - word + 1, word):
            found.append((on_stack_at(at),
                          int.from_bytes(stack[at:at + word], self.run.endian)))
        return found

    def register_bytes(self, facts, names):
        word = self.run.word
        present = [name for name in names if name in facts["registers"]]
        data = b"".join(facts["registers"][name].to_bytes(word, self.run.endian)
                        for name in present)
        return present, data

    # ---- floating-point registers ------------------------------------------

    def formal(self, received):
        """The FORMAL of the copy's parameter as the recording describes it, or
        one made of its layout's fields where it describes none."""
        name = self.run.parameters[received.index].name
        for formal in self.run.formals or []:
            if formal.get("name") == name and formal.get("kind") == "record":
                return formal
        layout = received.layout
        return {"name": name, "kind": "record", "size": layout.size, "align": 1, "by": "value",
                "scalars": [[part.offset, part.size,
                             "float" if part.kind == "float" else "integer"]
                            for part in layout.fields]}

    def float_places(self, formal, layout, reference, facts, integers, floats):
        """Every way in which the registers held the record's bytes as this
        machine passes a record with floating-point fields, each a list of
        Held; [] if
        it passes this one otherwise (convention.py says which)."""
        pieces = convention.float_pieces(self.arch.key, formal)
        if pieces is None:
            return []
        found = []
        carried = facts.get("floats", {})
        if self.arch.key == "x86-64":
            sse = [name for name, _ in floats if name in carried]
            gpr = [name for name in integers if name in facts["registers"]]
            for i, j in [(i, j) for i in range(len(gpr) + 1) for j in range(len(sse))]:
                used, data = [], b""
                for kind in pieces:
                    if kind == "none":
                        data += bytes(8)        # padding only: no register carries it
                        continue
                    if kind == "sse":
                        if j >= len(sse):
                            break
                        used.append((sse[j], carried[sse[j]], 8))
                        j += 1
                    else:
                        if i >= len(gpr):
                            break
                        used.append((gpr[i], facts["registers"][gpr[i]], 8))
                        i += 1
                    data += used[-1][1].to_bytes(8, self.run.endian)
                else:
                    told = [Held(*one) for one in used]
                    if self.matches(layout, data[:layout.size], reference) and \
                            told not in found:
                        found.append(told)
            return found
        size, count = pieces[0], len(pieces)
        names = [name for name, slot in floats if slot == size and name in carried]
        for start in range(len(names) - count + 1):
            used = [(name, carried[name], size) for name in names[start:start + count]]
            data = b"".join(value.to_bytes(size, self.run.endian) for _, value, _ in used)
            if len(used) == count and self.matches(layout, data, reference):
                found.append([Held(*one) for one in used])
        return found

    # ---- the calling convention -----------------------------------------------

    def convention(self):
        """Where the convention puts each parameter and the result. Which of
        its cases holds is not always in the debug information: a record
        returned in registers when it is copied as its bytes goes back
        through memory when it is not, and the arguments may move with it;
        a routine that keeps the address of its copy got the record itself
        if it realigned it. The run's own bytes tell which case it is: the
        first that they bear out is taken; where none is, and the cases put
        the parameters in different places, no place is known."""
        run = self.run
        flipped = [dict(formal, by="value")
                   if formal["kind"] == "record" and formal["by"] == "address" else formal
                   for formal in run.formals]
        cases = []
        for formals in [run.formals] + ([flipped] if flipped != run.formals else []):
            for trivial in (True, False) if run.returned is not None else (True,):
                places, result = convention.places(self.arch.key, formals, run.returned,
                                                   trivial)
                if places is not None:
                    cases.append((places, result))
        arrived = [case for case in cases if all(
            self.arrival_shows(parameter, case[0].get(parameter.name))
            for parameter in run.parameters)]
        returned = [case for case in cases if case[1] is None or self.result_shows(case[1])]
        for case in arrived:
            if case in returned:
                return case
        # The bytes bear out one case's way in, or another's way back, but
        # not both of one: a case that they contradict is not taken.
        for found in (returned, arrived, cases):
            if found and all(places == found[0][0] for places, _ in found):
                return found[0][0], found[0][1] if found is returned else None
            if found:
                return None, None
        return None, None

    def arrival_shows(self, parameter, placed):
        """Whether the run bears out that the parameter came at placed."""
        received = self.run.parameter("arrived", parameter.index) or \
            self.run.parameter("returning", parameter.index)
        argument = self.run.argument("before", parameter.index)
        if placed is None or received is None:
            return False
        if parameter.passed != "value":
            # A reference or a pointer: what came is the record's address.
            where = self.one_place(placed)
            return where is not None and self.value_at(where) == received.address
        if not received.layout.fields:
            return True
        reference = self.reference(argument, received)
        if "address" in placed:
            value = self.value_at(placed["address"])
            there = self.entry.get("memory", {}).get(self.address(value)) \
                if value is not None else None
            return value == received.address or (there is not None and self.matches(
                received.layout, bytes.fromhex(there), reference, pointers=False))
        if placed.get("none"):
            return False
        data = self.placed_bytes(placed, received.layout.size)
        return data is not None and self.matches(received.layout, data, reference)

    @staticmethod
    def reference(argument, received):
        """What the copy was made of: the argument, or the part of it that the
        routine takes (the base of an object of a derived class)."""
        if argument is None:
            return received.data
        base = argument.base or 0
        return argument.data[base:base + received.layout.size]

    def placed_bytes(self, placed, size):
        """The bytes at a place of the convention's, registers then stack;
        None where a register was not read or the stack runs short."""
        data = b""
        if "registers" in placed:
            data = self.piece_bytes(self.entry, placed["registers"], placed.get("high"))
            if data is None:
                return None
        at = placed.get("stack")
        if at is not None:
            stack = bytes.fromhex(self.entry["stack"])
            data += stack[at:at + size - len(data)]
        return data if len(data) >= size else None

    def result_shows(self, result):
        """Whether the run bears out that the result went back at result."""
        run = self.run
        received = run.parameter("returning", run.result.returns) \
            if run.result is not None and run.result.returns is not None else None
        if "registers" in result:
            data = self.piece_bytes(self.back, result["registers"], result.get("high"))
            return received is not None and data is not None and \
                self.matches(received.layout, data[:received.layout.size], received.data)
        if "hidden" in result:
            # The address the caller passed there holds the copy's bytes as
            # the call returns: the result's own record, or a temporary.
            value = self.value_at(result["hidden"])
            if value is None or received is None:
                return False
            there = self.back.get("memory", {}).get(self.address(value))
            stored = run.stored
            return there is not None and \
                ((stored is not None and value == stored.address) or
                 self.frame_of(value).whose == "caller") and \
                self.matches(received.layout, bytes.fromhex(there), received.data, pointers=False)
        return False

    def value_at(self, place):
        """What a place that carries an argument held at the entry: "in rdi",
        "on the stack at sp+4"."""
        for where, value in self.argument_values():
            if where == place:
                return value
        if place.startswith("in "):
            return self.entry["registers"].get(place[3:])
        return None

    def slot(self, name):
        for register, size in self.arch.floats + self.arch.float_results:
            if register == name:
                return size
        return None

    def piece_bytes(self, facts, pieces, high=False):
        """The bytes that the registers named in pieces carry, in order; None
        where one was not read."""
        data = b""
        for name, size in pieces:
            if name is None:
                data += bytes(size)     # padding that no register carries
                continue
            if name in facts["registers"]:
                held = facts["registers"][name].to_bytes(self.run.word, self.run.endian)
            elif name in facts.get("floats", {}) and self.slot(name):
                held = facts["floats"][name].to_bytes(self.slot(name), self.run.endian)
            else:
                return None
            # A value narrower than its register lies at its low end: the
            # last bytes on a big-endian machine, but for a float there.
            data += held[-size:] if self.run.endian == "big" and not high else held[:size]
        return data

    def held(self, facts, pieces):
        """The registers named in pieces with what they held (padding aside)."""
        found = []
        for name, _ in pieces:
            if name is None:
                continue
            if name in facts["registers"]:
                found.append(Held(name, facts["registers"][name], self.run.word))
            else:
                found.append(Held(name, facts["floats"][name], self.slot(name)))
        return found

    # ---- how each argument came ----------------------------------------------

    def arrival(self, parameter):
        """The Finding of how the parameter came."""
        run, i = self.run, parameter.index
        received = run.parameter("arrived", i) or run.parameter("returning", i)
        argument = run.argument("before", i)
        layout = received.layout
        at = self.frame_of(received.address)
        placed = self.places.get(parameter.name) if self.places else None
        by_value = placed is not None and parameter.passed == "value" and \
            ("registers" in placed or "stack" in placed)
        holders = self.holders(parameter, received, placed) if not by_value else []
        facts = dict(argument=argument, received=received, at=at)
        if parameter.place == "address" and not holders and parameter.passed == "value" and \
                not by_value:
            return Finding("address unfound", **facts)
        if argument is not None and received.address == argument.address:
            return Finding("itself", holders=holders, **facts)
        if not layout.fields:
            return Finding("fieldless", **facts)
        reference = self.reference(argument, received)
        memory = self.entry.get("memory", {})
        if holders:
            there = memory.get(self.address(received.address))
            if there is not None and argument is not None and \
                    self.matches(layout, bytes.fromhex(there), reference, pointers=False):
                return Finding("temporary passed", holders=holders, **facts)
            return Finding("address passed", holders=holders, **facts)
        carried = Carried(argument, received, fields=False)
        if placed is not None and "address" in placed:
            # The caller passes the address of a copy that it made, and the
            # routine keeps a copy of that copy.
            where = placed["address"]
            value = self.value_at(where)
            there = memory.get(self.address(value)) if value is not None else None
            if there is not None and \
                    self.matches(layout, bytes.fromhex(there), reference, pointers=False):
                return Finding("temporary copied", where=where,
                               temporary=self.frame_of(value), **facts)
            return Finding("temporary unfound", where=where, carried=carried, **facts)
        fields = Carried(argument, received, fields=True)
        if placed is not None:
            return self.placed_arrival(placed, received, reference, (carried, fields), facts)
        if any(part.is_padding for part in layout.parts):
            carried = fields    # bytes are found by their fields: padding is anyone's
        return self.searched_arrival(received, argument, reference, carried, facts)

    def holders(self, parameter, received, placed):
        """Where the copy's address came, for a routine that gets an address:
        the convention's place if it held it, else every place that did."""
        if parameter.place == "value" and parameter.passed == "value":
            return []
        if placed is not None:
            where = placed.get("address") or self.one_place(placed)
            if where is not None:
                return [where] if self.value_at(where) == received.address else []
        return [where for where, value in self.argument_values() if value == received.address]

    @staticmethod
    def one_place(placed):
        """The one register or stack word of a place, as convention.py names
        it, or None."""
        if len(placed.get("registers", [])) == 1 and "stack" not in placed:
            return "in %s" % placed["registers"][0][0]
        if "stack" in placed and "registers" not in placed:
            return on_stack_at(placed["stack"])
        return None

    def placed_arrival(self, placed, received, reference, carrieds, facts):
        """The arrival where the convention says where the record was passed.
        carrieds: the argument's bytes, and its fields (where not all its
        bytes came: padding that is not passed, or is not the same)."""
        carried, fields = carrieds
        layout, size = received.layout, received.layout.size
        sp = self.entry["sp"]
        stack = bytes.fromhex(self.entry["stack"])
        if placed.get("none"):
            return Finding("nothing passed", **facts)
        data, held = b"", None
        if "registers" in placed:
            data = self.piece_bytes(self.entry, placed["registers"], placed.get("high"))
            if data is None:
                return self.searched_arrival(received, None, reference, fields, facts)
            held = self.held(self.entry, placed["registers"])
        in_registers = len(data)
        at = placed.get("stack")
        if at is not None:
            data += stack[at:at + size - in_registers]
        slot = self.frame_of(sp + at) if at is not None else None
        if at is not None and held is None and received.address == sp + at:
            if not self.matches(layout, data[:size], reference):
                return Finding("slot", carried=None, stack=at, slot=slot, **facts)
        if len(data) < size or not self.matches(layout, data[:size], reference):
            return Finding("not held", held=held, stack=at, carried=carried, **facts)
        # Every byte carried, padding too, or only the fields.
        unpassed = sum(part for name, part in placed.get("registers", []) if name is None)
        kept = [at_ for at_ in range(size)
                if not any(name is None and start <= at_ < start + part
                           for (name, part), start in self.starts(placed))]
        if unpassed or any(data[at_] != reference[at_] for at_ in kept):
            carried = fields
        if at is not None and held is None and received.address == sp + at:
            return Finding("slot", carried=carried, stack=at, slot=slot, **facts)
        if not self.matches(layout, received.data, reference):
            then = None
        elif at is not None and held is not None and \
                received.address + in_registers == sp + at:
            then = "together"
        else:
            then = "copied"
        return Finding("came", carried=carried, held=held, unpassed=unpassed, stack=at,
                       slot=slot, in_registers=in_registers, then=then, **facts)

    @staticmethod
    def starts(placed):
        """Each register piece of a place with the offset of its first byte."""
        at = 0
        for piece in placed.get("registers", []):
            yield piece, at
            at += piece[1]

    def searched_arrival(self, received, argument, reference, carried, facts):
        """Where the convention does not place the parameter: every place that
        carries arguments and held its bytes, each a Finding of its own, the
        bytes only seen there and not said to have come that way."""
        layout, size = received.layout, received.layout.size
        sp = self.entry["sp"]
        stack = bytes.fromhex(self.entry["stack"])
        memory = self.entry.get("memory", {})
        if sp <= received.address and received.address + size <= sp + len(stack):
            at = received.address - sp
            if self.matches(layout, stack[at:at + size], reference):
                return Finding("slot", carried=carried, stack=at,
                               slot=self.frame_of(received.address), **facts)
        formal = self.formal(received)
        floating = convention.float_pieces(self.arch.key, formal) is not None
        ways = [Finding("registers", held=used, rest=0)
                for used in self.float_places(formal, layout, reference, self.entry,
                                              self.arch.arguments, self.arch.floats)]
        names, data = self.register_bytes(self.entry, self.arch.arguments) \
            if not floating else ([], b"")
        word = self.run.word
        for first in range(len(names)):
            on = data[first * word:] + stack
            if self.matches(layout, on[:size], reference):
                in_registers = min(size, len(data) - first * word)
                ways.append(Finding("registers", held=[
                    Held(name, self.entry["registers"][name], word)
                    for name in names[first:first + -(-in_registers // word)]],
                    rest=size - in_registers))
        for at in self.stack_slots(size, argument):
            if self.matches(layout, stack[at:at + size], reference):
                ways.append(Finding("stack", stack=at, address=sp + at))
        for where, value in self.argument_values():
            there = memory.get(self.address(value))
            if argument is not None and value != argument.address and there is not None and \
                    self.matches(layout, bytes.fromhex(there), reference):
                # The same bytes seen twice, on the stack and through an address,
                # are one place.
                ways = [way for way in ways if way.kind != "stack" or way.address != value]
                ways.append(Finding("temporary", address=value, where=where))
        if not ways:
            return Finding("unfound", carried=carried, looked=self.looked_in(floating),
                           **facts)
        return Finding("seen", carried=carried, ways=ways, **facts)

    def stack_slots(self, size, argument):
        """Where on the stack, as offsets from the stack pointer at the entry,
        an argument of size bytes may have been passed: the words from where
        this machine's stack arguments begin, but not the argument itself."""
        stack = bytes.fromhex(self.entry["stack"])
        sp, word = self.entry["sp"], min(self.run.word, 4)
        low = self.arch.stack
        for at in range(low, min(len(stack), low + 64 * self.run.word) - size + 1, word):
            if argument is not None and sp + at < argument.address + argument.layout.size and \
                    argument.address < sp + at + size:
                continue
            yield at

    def looked_in(self, floating):
        """The argument registers that show-copies looked in; for a record
        that this machine passes in floating-point registers, None where it
        read those."""
        names = [name for name in self.arch.arguments if name in self.entry["registers"]]
        if floating and \
                any(name in self.entry.get("floats", {}) for name, _ in self.arch.floats):
            return None
        return names

    # ---- how the result went back --------------------------------------------

    def departure(self):
        """The Finding of how the result went back."""
        run = self.run
        stored = run.stored
        received = run.parameter("returning", run.result.returns)
        layout, size = received.layout, received.layout.size
        place = self.result_place
        facts = dict(received=received, stored=stored)
        if not layout.fields:
            return Finding("fieldless", **facts)
        if place is None:
            return Finding("unclear", **facts)
        if "registers" in place:
            if stored is None:
                kept = Finding("no record")
            elif self.matches(layout, stored.data, received.data):
                kept = self.stores(stored)
            else:
                kept = Finding("not held")
            unpassed = sum(part for name, part in place["registers"] if name is None)
            return Finding("returned", held=self.held(self.back, place["registers"]),
                           unpassed=unpassed, size=size, kept=kept, **facts)
        where = place["hidden"]
        value = self.value_at(where)
        if stored is not None and value == stored.address:
            holding = [name for name in self.arch.results
                       if self.back["registers"].get(name) == value]
            return Finding("hidden", where=where, address=value,
                           holder=holding[0] if holding else None, **facts)
        if stored is None:
            copied = Finding("no record")
        elif self.matches(layout, stored.data, received.data, pointers=False):
            copied = self.copied(stored)
        else:
            copied = Finding("not held")
        return Finding("hidden temporary", where=where, address=value, copied=copied, **facts)

    def stores(self, stored):
        """Where the caller's own code put the result's registers once the call
        returned, as its store instructions say (equal bytes say nothing: a
        record's padding may agree by chance)."""
        accesses = self.run.moments["after"].accesses
        if accesses is None:
            return Finding("unread")
        writes = [(at, size) for kind, at, size in accesses if kind in ("write", "read-write")]
        if any(at is None or size is None for at, size in writes):
            return Finding("unfollowed")
        if not writes:
            return Finding("no store")
        inside = [self.within(stored, at, size) for at, size in writes]
        first = writes[:next((i for i, into in enumerate(inside) if into != inside[0]),
                             len(inside))]
        base = stored.address if inside[0] else min(at for at, _ in first)
        written = set()
        for at, size in first:
            written.update(range(at - base, at - base + size))
        layout = stored.layout
        if all(offset in written for offset in range(layout.size)):
            what = "all"
        elif all(offset in written for part in layout.fields
                 for offset in range(part.offset, part.end)):
            what = "fields"
        else:
            what = len(written)
        if inside[0]:
            return Finding("stored", what=what)
        # The first stores are elsewhere: a temporary, which stored is made from.
        return Finding("temporary", what=what, temporary=self.frame_of(base),
                       copied=self.copied(stored))

    @staticmethod
    def within(stored, at, size):
        return stored.address <= at and at + size <= stored.address + stored.layout.size

    def copied(self, stored):
        """How the caller's code made stored from a temporary once the call
        returned: it stores into stored, or calls a function that it gives
        stored's address (operator=, a copy constructor)."""
        after = self.run.moments["after"]
        if after.accesses is None:
            return Finding("unread")
        touched = [kind for kind, at, size in after.accesses if at is not None and
                   self.within(stored, at, 1)]
        calls = after.calls
        if any(kind in ("write", "read-write") for kind in touched) and not calls:
            return Finding("copied", by=None)
        if touched and len(calls) == 1 and calls[0]:
            return Finding("copied", by=calls[0], moved=bool(after.moving and after.moving[0]))
        if touched and calls:
            return Finding("copied", by=calls)
        return Finding("untouched")

    # ---- what was found --------------------------------------------------------

    def findings(self):
        """[(label, Finding)]: the way in of each parameter ("in", or "NAME in"
        where there are more), the way back ("out")."""
        if not self.entry or not self.back:
            return []
        found = []
        single = len(self.run.parameters) == 1
        for parameter in self.run.parameters:
            found.append(("in" if single else "%s in" % parameter.name,
                          self.arrival(parameter)))
        if self.run.result is not None and self.run.result.returns is not None:
            found.append(("out", self.departure()))
        return found

    def registers_shown(self, labels):
        """Held, of each register whose value the lines of those labels show
        ("in", "out"), in the order they show them."""
        shown = []
        for label, finding in self.findings():
            if label.split()[-1] not in labels:
                continue
            if finding.kind in ("came", "not held", "returned"):
                shown.extend(finding.held or [])
            elif finding.kind == "seen":
                for way in finding.ways:
                    shown.extend(way.held if way.kind == "registers" else [])
        return shown

    def shows_registers(self, found):
        """Whether the lines show what registers held as values, which the
        note on byte order explains: registers that carried a record in, or
        the result out first in a register that carries results."""
        for _, finding in found:
            if finding.kind == "came" and finding.held is not None:
                return True
            if finding.kind == "returned" and finding.held and \
                    finding.held[0].name in self.arch.results:
                return True
        return False

    def byte_order(self):
        """A line on reading a register's value against the bytes in memory."""
        return travel_words.byte_order(self.run.endian, self.arch.title)

    def tell(self):
        """[(label, sentence)]: the way in of each parameter, the way back,
        and the note on byte order where the lines show registers."""
        found = self.findings()
        told = [(label, travel_words.say(finding, self.run, label != "out"))
                for label, finding in found]
        if self.shows_registers(found):
            told.append(("note", self.byte_order()))
        return told

    @property
    def heading(self):
        """What the lines tell of."""
        return travel_words.heading([parameter.passed for parameter in self.run.parameters])


def travel(run, arch):
    """The Story of a run: its findings, its lines with tell(), its heading."""
    return Story(run, arch)
