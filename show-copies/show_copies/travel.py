"""How each copy travelled, told from what the registers and memory held at
the routine's first instruction and at the caller's instruction after the call.

convention.py says where this machine's calling convention puts each
parameter and the result; a place is named only where the run's bytes there
are the argument's (or the result's). Bytes that lie elsewhere by chance say
nothing: where the convention cannot place a parameter, the lines say where
the bytes were, and not that they came that way. Where they are not found,
they say so."""

from . import convention
from .convention import on_stack_at
from .words import amount, join, named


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

    def name(self, record):
        return named(record, self.run)

    def hex(self, value):
        return "0x%0*x" % (self.run.word * 2, value)

    @staticmethod
    def address(value):
        return "0x%x" % value

    def frame_of(self, address):
        """Which frame holds address: the caller's (from its stack pointer at
        the call up to its own caller's), the routine's (below that), or neither."""
        low, top = self.entry.get("caller_sp"), self.entry.get("caller_top")
        if low is not None and low <= address and (top is None or address < top):
            return "in %s's frame" % self.run.caller
        sp = self.entry["sp"]
        if sp - convention.STACK_MOST < address < (low if low is not None else sp):
            return "in %s's own frame" % self.run.routine
        return "outside both frames"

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
        machine passes a record with floating-point fields, in words; [] if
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
                    told = self.floated(used)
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
                found.append(self.floated(used))
        return found

    def floated(self, used):
        return join("%s (0x%0*x)" % (name, 2 * size, value) for name, value, size in used)

    def named(self, names, values):
        return join("%s (%s)" % (name, self.hex(values[name])) for name in names)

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
                 self.frame_of(value) == "in %s's frame" % run.caller) and \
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

    def piece_words(self, facts, pieces):
        said = []
        for name, _ in pieces:
            if name is None:
                continue
            if name in facts["registers"]:
                said.append("%s (%s)" % (name, self.hex(facts["registers"][name])))
            else:
                said.append("%s (0x%0*x)" % (name, 2 * self.slot(name), facts["floats"][name]))
        return join(said)

    # ---- how each argument came ----------------------------------------------

    @staticmethod
    def bytes_of(what, size, sliced, layout):
        """The bytes that the routine got from the argument, in words."""
        if sliced:
            return "the %s of %s's %s part" % (amount(size, "byte"), what, layout.name)
        return "%s's %s" % (what, amount(size, "byte"))

    def arrival(self, parameter):
        run, i = self.run, parameter.index
        received = run.parameter("arrived", i) or run.parameter("returning", i)
        argument = run.argument("before", i)
        layout, size = received.layout, received.layout.size
        what = self.name(argument) if argument is not None else "the argument"
        sliced = argument is not None and argument.layout is not layout
        where_received = "%s is at %s, %s" % (
            self.name(received), self.address(received.address), self.frame_of(received.address))
        placed = self.places.get(parameter.name) if self.places else None
        by_value = placed is not None and parameter.passed == "value" and \
            ("registers" in placed or "stack" in placed)
        holders = self.holders(parameter, received, placed) if not by_value else []
        if parameter.place == "address" and not holders and parameter.passed == "value" and \
                not by_value:
            return ("the routine got the address of %s's copy, %s (%s), but show-copies did "
                    "not find where it came in" % (what, self.name(received),
                                                   self.address(received.address)))
        if argument is not None and received.address == argument.address:
            return "%s passed %s's own address (%s)%s: %s is %s itself, not a copy" % (
                run.caller, what, self.address(argument.address),
                " " + self.one_of(holders) if holders else "", self.name(received), what)
        if not layout.fields:
            return ("%s has no field, so no byte of it tells how it came; %s" % (
                self.name(received), where_received))
        reference = self.reference(argument, received)
        memory = self.entry.get("memory", {})
        if holders:
            there = memory.get(self.address(received.address))
            if there is not None and argument is not None and \
                    self.matches(layout, bytes.fromhex(there), reference, pointers=False):
                return ("%s made a copy of %s in a temporary at %s %s and passed its address "
                        "%s: that temporary is %s" % (
                            run.caller, what, self.address(received.address),
                            self.frame_of(received.address), self.one_of(holders),
                            self.name(received)))
            return "%s passed %s's address (%s, %s) %s" % (
                run.caller, self.name(received), self.address(received.address),
                self.frame_of(received.address), self.one_of(holders))
        told = self.bytes_of(what, size, sliced, layout)
        if placed is not None and "address" in placed:
            # The caller passes the address of a copy that it made, and the
            # routine keeps a copy of that copy.
            where = placed["address"]
            value = self.value_at(where)
            there = memory.get(self.address(value)) if value is not None else None
            if there is not None and \
                    self.matches(layout, bytes.fromhex(there), reference, pointers=False):
                return ("%s made a copy of %s in a temporary at %s %s and passed its address "
                        "%s; the routine copied that to %s, %s: that is %s" % (
                            run.caller, what, self.address(value), self.frame_of(value), where,
                            self.address(received.address), self.frame_of(received.address),
                            self.name(received)))
            return ("at the routine's entry %s, where this machine's calling convention passes "
                    "the address of a copy of %s, held no address at which show-copies found "
                    "%s; %s" % (where, what, told, where_received))
        fields = "the fields of %s's %s part" % (what, layout.name) if sliced \
            else "%s's fields" % what
        if placed is not None:
            return self.placed_arrival(placed, received, reference, (told, fields), where_received)
        if any(part.is_padding for part in layout.parts):
            told = fields       # bytes are found by their fields: padding is anyone's
        return self.searched_arrival(received, argument, reference, told, where_received)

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
        """The one register or stack word of a place, in words, or None."""
        if len(placed.get("registers", [])) == 1 and "stack" not in placed:
            return "in %s" % placed["registers"][0][0]
        if "stack" in placed and "registers" not in placed:
            return on_stack_at(placed["stack"])
        return None

    def placed_arrival(self, placed, received, reference, tolds, where_received):
        """The arrival where the convention says where the record was passed.
        tolds: the argument's bytes in words, and its fields (where not all
        its bytes came: padding that is not passed, or is not the same)."""
        told, fields = tolds
        layout, size = received.layout, received.layout.size
        sp = self.entry["sp"]
        stack = bytes.fromhex(self.entry["stack"])
        if placed.get("none"):
            return "nothing of it is passed; %s" % where_received
        data, said = b"", []
        if "registers" in placed:
            data = self.piece_bytes(self.entry, placed["registers"], placed.get("high"))
            if data is None:
                return self.searched_arrival(received, None, reference, fields, where_received)
            said.append(self.piece_words(self.entry, placed["registers"]))
        in_registers = len(data)
        at = placed.get("stack")
        if at is not None:
            data += stack[at:at + size - in_registers]
        if at is not None and not said and received.address == sp + at:
            if not self.matches(layout, data[:size], reference):
                return "%s's bytes were %s (%s), %s: that stack slot is %s" % (
                    self.name(received), on_stack_at(at), self.address(sp + at),
                    self.frame_of(sp + at), self.name(received))
        if len(data) < size or not self.matches(layout, data[:size], reference):
            where = " and ".join(said + ([on_stack_at(at)[3:]] if at is not None else []))
            return ("at the routine's entry %s, where this machine's calling convention puts "
                    "them, did not hold %s; %s" % (where, told, where_received))
        # Every byte carried, padding too, or only the fields.
        unpassed = sum(part for name, part in placed.get("registers", []) if name is None)
        carried = [at_ for at_ in range(size)
                   if not any(name is None and start <= at_ < start + part
                              for (name, part), start in self.starts(placed))]
        if unpassed or any(data[at_] != reference[at_] for at_ in carried):
            told = fields
        if at is not None and not said:
            slot = sp + at
            if received.address == slot:
                return "%s %s %s (%s), %s: that stack slot is %s" % (
                    told, were(size), on_stack_at(at), self.address(slot),
                    self.frame_of(slot), self.name(received))
            came = "%s %s %s (%s), %s" % (
                told, were(size), on_stack_at(at), self.address(slot), self.frame_of(slot))
            verb = "copied %s to" % them(size)
        else:
            came = "%s came in %s" % (told, said[0])
            if unpassed:
                came += " (its last %d bytes are padding, which is not passed)" % unpassed
            if at is not None:
                came += ", and the last %d %s (%s), %s" % (
                    size - in_registers, on_stack_at(at), self.address(sp + at),
                    self.frame_of(sp + at))
            verb = "stored %s at" % them(size)
        if not self.matches(layout, received.data, reference):
            return "%s; %s" % (came, where_received)
        if at is not None and said and received.address + in_registers == sp + at:
            mine, theirs = self.frame_of(received.address), self.frame_of(sp + at)
            return ("%s; the routine stored the registers' %d bytes just below them, "
                    "so that %s's %d bytes lie together at %s, %s" % (
                        came, in_registers, self.name(received), size,
                        self.address(received.address),
                        mine if mine == theirs else "partly %s and partly %s" % (mine, theirs)))
        return "%s; the routine %s %s, %s: that is %s" % (
            came, verb, self.address(received.address), self.frame_of(received.address),
            self.name(received))

    @staticmethod
    def starts(placed):
        """Each register piece of a place with the offset of its first byte."""
        at = 0
        for piece in placed.get("registers", []):
            yield piece, at
            at += piece[1]

    def searched_arrival(self, received, argument, reference, told, where_received):
        """Where the convention does not place the parameter: every place that
        carries arguments and held its bytes, said as what the bytes show."""
        layout, size = received.layout, received.layout.size
        sp = self.entry["sp"]
        stack = bytes.fromhex(self.entry["stack"])
        memory = self.entry.get("memory", {})
        if sp <= received.address and received.address + size <= sp + len(stack):
            at = received.address - sp
            if self.matches(layout, stack[at:at + size], reference):
                return "%s %s %s (%s), %s: that stack slot is %s" % (
                    told, were(size), on_stack_at(at), self.address(received.address),
                    self.frame_of(received.address), self.name(received))
        formal = self.formal(received)
        floating = convention.float_pieces(self.arch.key, formal) is not None
        ways = self.float_places(formal, layout, reference, self.entry, self.arch.arguments,
                                 self.arch.floats)
        names, data = self.register_bytes(self.entry, self.arch.arguments) \
            if not floating else ([], b"")
        word = self.run.word
        for first in range(len(names)):
            carried = data[first * word:] + stack
            if self.matches(layout, carried[:size], reference):
                in_registers = min(size, len(data) - first * word)
                way = self.named(names[first:first + -(-in_registers // word)],
                                 self.entry["registers"])
                if in_registers < size:
                    way += " and the %d bytes at sp" % (size - in_registers)
                ways.append(way)
        for at in self.stack_slots(size, argument):
            if self.matches(layout, stack[at:at + size], reference):
                ways.append("%s (%s)" % (on_stack_at(at)[3:], self.address(sp + at)))
        for where, value in self.argument_values():
            there = memory.get(self.address(value))
            if argument is not None and value != argument.address and there is not None and \
                    self.matches(layout, bytes.fromhex(there), reference):
                # The same bytes seen twice, on the stack and through an address,
                # are one place.
                slot = "%s (%s)" % (on_stack_at(value - sp)[3:], self.address(value))
                ways = [way for way in ways if way != slot]
                ways.append("a temporary at %s, whose address was %s" % (
                    self.address(value), where))
        if not ways:
            own = told.split("'s ")[0] + "'s" if "'s " in told else "its"
            return ("at the routine's entry show-copies found %s bytes neither in the "
                    "argument registers it looked in (%s) nor in the stack words above the "
                    "stack pointer; %s" % (own, self.looked_in(floating), where_received))
        held = "%s held %s" % (ways[0], told) if len(ways) == 1 else \
            "%s lay in %d places: %s" % (told, len(ways), "; ".join(ways))
        return ("at the routine's entry %s; show-copies cannot tell where this machine's "
                "calling convention puts every parameter of this call, so it does not say "
                "that they came %s; %s" % (
                    held, "that way" if len(ways) == 1 else "any of these ways", where_received))

    def one_of(self, places):
        """The one place that held an address, or all of them, said to be so."""
        if len(places) == 1:
            return places[0]
        return "%s (each held it: show-copies cannot tell which the routine took)" % join(places)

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
        """The argument registers that show-copies looked in, in few words: the
        floating-point ones only for a record that this machine passes there."""
        names = [name for name in self.arch.arguments if name in self.entry["registers"]]
        told = names[0] + " to " + names[-1] if len(names) > 2 else join(names)
        if floating and \
                any(name in self.entry.get("floats", {}) for name, _ in self.arch.floats):
            told = "the floating-point ones"
        return told or "this machine passes none in registers"

    # ---- how the result went back --------------------------------------------

    def departure(self):
        run = self.run
        stored = run.stored
        received = run.parameter("returning", run.result.returns)
        layout, size = received.layout, received.layout.size
        place = self.result_place
        if not layout.fields:
            return "%s has no field, so no byte of it tells how it went back" % self.name(received)
        if place is None:
            return "how the result went back is not clear from the registers and memory at " \
                   "the return"
        if "registers" in place:
            if stored is None:
                kept = "no record of %s holds %s after the call" % (run.caller, them(size))
            elif self.matches(layout, stored.data, received.data):
                kept = self.stores(stored, received, them(size))
            else:
                kept = "%s does not hold %s after the call" % (self.name(stored), them(size))
            unpassed = sum(part for name, part in place["registers"] if name is None)
            if unpassed:
                return "the routine returned %s's fields in %s (its last %d bytes are " \
                       "padding, which is not passed); %s" % (
                           self.name(received), self.piece_words(self.back, place["registers"]),
                           unpassed, kept)
            return "the routine returned %s's %s in %s; %s" % (
                self.name(received), amount(size, "byte"),
                self.piece_words(self.back, place["registers"]), kept)
        where = place["hidden"]
        value = self.value_at(where)
        if stored is not None and value == stored.address:
            told = ("the routine wrote the result through a hidden pointer that %s passed %s: "
                    "%s, %s's own address" % (run.caller, where, self.address(value),
                                              self.name(stored)))
            holding = [name for name in self.arch.results
                       if self.back["registers"].get(name) == value]
            if holding:
                told += " (%s held it on the return)" % holding[0]
            return told
        if stored is None:
            copied = "no record of %s holds it after the call" % run.caller
        elif self.matches(layout, stored.data, received.data, pointers=False):
            copied = self.copied(stored, alone=True)
        else:
            copied = "%s does not hold it after the call" % self.name(stored)
        return ("the routine wrote the result through a hidden pointer that %s passed %s, to "
                "a temporary at %s in %s's frame; %s" % (
                    run.caller, where, self.address(value), run.caller, copied))

    def stores(self, stored, received, them):
        """Where the caller's own code put the result's registers once the call
        returned, as its store instructions say (equal bytes say nothing: a
        record's padding may agree by chance)."""
        run, accesses = self.run, self.run.moments["after"].accesses
        if accesses is None:
            return "show-copies did not read %s's code after the call, so it does not say " \
                   "where %s stored %s" % (run.caller, run.caller, them)
        writes = [(at, size) for kind, at, size in accesses if kind in ("write", "read-write")]
        if any(at is None or size is None for at, size in writes):
            return "%s then wrote through an address that show-copies cannot follow, so it " \
                   "does not say where %s stored %s" % (run.caller, run.caller, them)
        if not writes:
            return "%s's code after the call stores nothing" % run.caller
        inside = [self.within(stored, at, size) for at, size in writes]
        first = writes[:next((i for i, into in enumerate(inside) if into != inside[0]),
                             len(inside))]
        base = stored.address if inside[0] else min(at for at, _ in first)
        written = set()
        for at, size in first:
            written.update(range(at - base, at - base + size))
        layout = stored.layout
        if all(offset in written for offset in range(layout.size)):
            what = them
        elif all(offset in written for part in layout.fields
                 for offset in range(part.offset, part.end)):
            what = "%s's fields" % self.name(received)
        else:
            what = "%d of %s bytes" % (len(written), "its" if them == "it" else "their")
        if inside[0]:
            return "%s stored %s in %s" % (run.caller, what, self.name(stored))
        # The first stores are elsewhere: a temporary, which stored is made from.
        return "%s stored %s in a temporary at %s %s, %s" % (
            run.caller, what, self.address(base), self.frame_of(base), self.copied(stored))

    @staticmethod
    def within(stored, at, size):
        return stored.address <= at and at + size <= stored.address + stored.layout.size

    def copied(self, stored, alone=False):
        """How the caller's code made stored from a temporary once the call
        returned: it stores into stored, or calls a function that it gives
        stored's address (operator=, a copy constructor). alone: a clause of
        its own, else one that follows the caller's name."""
        run, after = self.run, self.run.moments["after"]
        caller = run.caller if alone else "and"
        if after.accesses is None:
            return "%sshow-copies did not read %s's code after the call, so it does " \
                   "not say how %s got it" % ("" if alone else "and ", run.caller,
                                              self.name(stored))
        touched = [kind for kind, at, size in after.accesses if at is not None and
                   self.within(stored, at, 1)]
        told = "%sthen copied it into %s" % (run.caller + " " if alone else "", self.name(stored))
        calls = after.calls
        if any(kind in ("write", "read-write") for kind in touched) and not calls:
            return told
        if touched and len(calls) == 1 and calls[0]:
            return "%s with %s" % (told, calls[0])
        if touched and calls:
            return "%s with the functions it called after the call" % told
        return "%s%s code after the call writes nothing into %s" % (
            caller, "'s" if alone else " its", self.name(stored))

    def byte_order(self):
        """A line on reading a register's value against the bytes in memory."""
        if self.run.endian == "big":
            return "%s is big-endian: a register's value reads in the order its bytes lie " \
                   "in memory, highest byte first" % self.arch.title
        return "%s is little-endian: a register's lowest byte is the one that goes lowest " \
               "in memory, so its value reads the other way round from the bytes" \
               % self.arch.title

    def tell(self):
        """[(label, sentence)]: the way in of each parameter, the way back."""
        if not self.entry or not self.back:
            return []
        told = []
        single = len(self.run.parameters) == 1
        for parameter in self.run.parameters:
            label = "in" if single else "%s in" % parameter.name
            told.append((label, self.arrival(parameter)))
        if self.run.result is not None and self.run.result.returns is not None:
            told.append(("out", self.departure()))
        if any(" came in " in sentence or " in %s (" % name in sentence
               for _, sentence in told for name in self.arch.results):
            told.append(("note", self.byte_order()))
        return told

    @property
    def heading(self):
        """What the lines tell of."""
        if all(parameter.passed == "value" for parameter in self.run.parameters):
            return "How the copies travelled:" if len(self.run.parameters) > 1 \
                else "How the copy travelled:"
        return "What travelled:"


def were(size):
    return "was" if size == 1 else "were"


def them(size):
    return "it" if size == 1 else "them"


def travel(run, arch):
    """The Story of a run: its lines with tell(), its heading."""
    return Story(run, arch)
