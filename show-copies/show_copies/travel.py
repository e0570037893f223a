"""How the copy travelled, told from what the registers and memory held at the
routine's first instruction and at main's instruction after the call.

The architecture table says only which registers carry arguments and results;
where boy's bytes and the result really were is found by looking for them."""

from .judge import join


def held(record):
    return record.data, record.address


class Story:
    def __init__(self, run, arch):
        self.run, self.arch = run, arch
        self.layout = run.layout
        self.entry = run.travel.get("entry")
        self.back = run.travel.get("back")
        main = run.frames.get("main", {})
        self.main_low, self.main_top = main.get("sp"), main.get("top")

    def fields_match(self, one, other, pointers=True):
        """Two records' bytes, each (data, address), agree on every field
        (padding holds leftovers); without pointers, but those into their own
        records, for a deep copy's differ."""
        if len(one[0]) < self.layout.size or len(other[0]) < self.layout.size:
            return False
        return all(mine == theirs for part, mine, theirs, inside
                   in self.layout.compared(one, other, self.run.endian)
                   if pointers or inside or part.kind != "pointer")

    def values_match(self, one, other):
        return self.fields_match(one, other, pointers=False)

    def hex(self, value):
        return "0x%0*x" % (self.run.word * 2, value)

    def address(self, value):
        return "0x%x" % value

    def frame_of(self, address):
        if self.main_low is not None and self.main_low <= address and \
                (self.main_top is None or address < self.main_top):
            return "in main's frame"
        if self.entry and self.entry["sp"] - 65536 < address < self.entry["sp"]:
            return "in modify_by_value's own frame"
        return "outside both frames"

    def argument_values(self):
        """(where, value) of each argument register and stack word at the entry."""
        registers = self.entry["registers"]
        found = [("in " + name, registers[name]) for name in self.arch.arguments
                 if name in registers]
        stack = bytes.fromhex(self.entry["stack"])
        word = self.run.word
        for at in range(0, len(stack) - word + 1, word):
            value = int.from_bytes(stack[at:at + word], self.run.endian)
            found.append(("on the stack at sp+%d" % at, value))
        return found

    def register_bytes(self, facts, names):
        word = self.run.word
        present = [name for name in names if name in facts["registers"]]
        data = b"".join(facts["registers"][name].to_bytes(word, self.run.endian)
                        for name in present)
        return present, data

    def named(self, names, values):
        return join(["%s (%s)" % (name, self.hex(values[name])) for name in names])

    # ---- how the argument came ----------------------------------------------

    def arrival(self):
        run, size = self.run, self.layout.size
        copy, boy = run.copy, run.boy_before
        sp = self.entry["sp"]
        stack = bytes.fromhex(self.entry["stack"])
        holders = [where for where, value in self.argument_values() if value == copy.address]
        if copy.address == boy.address:
            return "main passed boy's own address (%s)%s: p is boy itself, not a copy" % (
                self.address(boy.address), " " + holders[0] if holders else "")
        memory = self.entry.get("memory", {})
        if holders:
            there = memory.get(self.address(copy.address))
            if there is not None and \
                    self.values_match((bytes.fromhex(there), copy.address), held(boy)):
                return ("main made a copy of boy in a temporary at %s %s and passed its "
                        "address %s: that temporary is p"
                        % (self.address(copy.address), self.frame_of(copy.address),
                           holders[0]))
            return "main passed p's address (%s, %s) %s" % (
                self.address(copy.address), self.frame_of(copy.address), holders[0])
        if sp <= copy.address and copy.address + size <= sp + len(stack):
            at = copy.address - sp
            what = "boy's %d bytes were" % size \
                if self.fields_match((stack[at:at + size], copy.address), held(boy)) \
                else "p's bytes were"
            return "%s on the stack at sp+%d (%s), %s: that stack slot is p" % (
                what, at, self.address(copy.address), self.frame_of(copy.address))
        names, data = self.register_bytes(self.entry, self.arch.arguments)
        word = self.run.word
        for first in range(len(names)):
            carried = data[first * word:] + stack
            if not self.fields_match((carried[:size], None), held(boy)):
                continue
            in_registers = min(size, len(data) - first * word)
            used = names[first:first + -(-in_registers // word)]
            told = "boy's %d bytes came in %s" % (size, self.named(used,
                                                                   self.entry["registers"]))
            if in_registers < size:
                told += ", and the last %d on the stack at sp (%s), %s" % (
                    size - in_registers, self.address(sp), self.frame_of(sp))
            arrived = run.arrived
            if arrived is not None and self.fields_match(held(arrived), held(boy)):
                if in_registers < size and copy.address + in_registers == sp:
                    # The registers' bytes went just below the stacked ones.
                    mine, theirs = self.frame_of(copy.address), self.frame_of(sp)
                    return ("%s; the routine stored the registers' %d bytes just below them, "
                            "so that p's %d bytes lie together at %s, %s" % (
                                told, in_registers, size, self.address(copy.address),
                                mine if mine == theirs else
                                "partly %s and partly %s" % (mine, theirs)))
                return "%s; the routine stored them at %s, %s: that is p" % (
                    told, self.address(copy.address), self.frame_of(copy.address))
            return "%s; p is at %s, %s" % (
                told, self.address(copy.address), self.frame_of(copy.address))
        for where, value in self.argument_values():
            there = memory.get(self.address(value))
            if value != boy.address and there is not None and \
                    self.fields_match((bytes.fromhex(there), value), held(boy)):
                return ("main made a copy of boy in a temporary at %s %s and passed its "
                        "address %s; the routine copied that to %s, %s: that is p"
                        % (self.address(value), self.frame_of(value), where,
                           self.address(copy.address), self.frame_of(copy.address)))
        return ("at the routine's entry boy's bytes were neither in its argument registers "
                "nor on the stack; p is at %s, %s"
                % (self.address(copy.address), self.frame_of(copy.address)))

    # ---- how the result went back -------------------------------------------

    def departure(self):
        run, size = self.run, self.layout.size
        copy, boy2 = run.copy, run.boy2
        names, data = self.register_bytes(self.back, self.arch.results)
        if len(data) >= size and self.fields_match((data[:size], None), held(copy)):
            used = names[:-(-size // self.run.word)]
            stored = "main stored them in boy2" \
                if self.fields_match(held(boy2), held(copy)) else "boy2 does not hold them"
            return "the routine returned p's %d bytes in %s; %s" % (
                size, self.named(used, self.back["registers"]), stored)
        results = self.back["registers"]
        memory = self.back.get("memory", {})
        written = {address: bytes.fromhex(data) for address, data in memory.items()}

        def holds_the_copy(value):
            there = written.get(self.address(value))
            return there is not None and self.values_match((there, value), held(copy))

        for where, value in self.argument_values():
            if value != boy2.address or not holds_the_copy(value):
                continue
            told = ("the routine wrote the result through a hidden pointer that main passed "
                    "%s: %s, boy2's own address" % (where, self.address(value)))
            holding = [name for name in self.arch.results if results.get(name) == value]
            if holding:
                told += " (%s held it on the return)" % holding[0]
            return told
        for where, value in self.argument_values():
            if value in (copy.address, run.boy_before.address) or \
                    self.frame_of(value) != "in main's frame":
                continue
            if holds_the_copy(value):
                copied = "main then copied it into boy2" \
                    if self.values_match(held(boy2), held(copy)) \
                    else "boy2 does not hold it"
                return ("the routine wrote the result through a hidden pointer that main "
                        "passed %s, to a temporary at %s in main's frame; %s"
                        % (where, self.address(value), copied))
        return ("how the result went back is not clear from the registers and memory at "
                "the return")

    def tell(self):
        if not self.entry or not self.back:
            return []
        return [("in", self.arrival()), ("out", self.departure())]


def travel(run, arch):
    """[(label, sentence)] for the way in and the way back."""
    return Story(run, arch).tell()
