"""The travel lines: travel.py's Findings in words, as the report, the
picture and the page show them."""

from .convention import on_stack_at
from .words import amount, join, named


def hex_word(value, word):
    """A register's value, as wide as the register."""
    return "0x%0*x" % (word * 2, value)


def address(value):
    return "0x%x" % value


def were(size):
    return "was" if size == 1 else "were"


def them(size):
    return "it" if size == 1 else "them"


def heading(passed):
    """What the lines tell of, from how each parameter is passed."""
    if all(way == "value" for way in passed):
        return "How the copies travelled:" if len(passed) > 1 else "How the copy travelled:"
    return "What travelled:"


def byte_order(endian, title):
    """A line on reading a register's value against the bytes in memory."""
    if endian == "big":
        return "%s is big-endian: a register's value reads in the order its bytes lie " \
               "in memory, highest byte first" % title
    return "%s is little-endian: a register's lowest byte is the one that goes lowest " \
           "in memory, so its value reads the other way round from the bytes" % title


def held_words(held):
    return join("%s (0x%0*x)" % (one.name, 2 * one.width, one.value) for one in held)


def one_of(places):
    """The one place that held an address, or all of them, said to be so."""
    if len(places) == 1:
        return places[0]
    return "%s (each held it: show-copies cannot tell which the routine took)" % join(places)


def looked_words(looked):
    if looked is None:
        return "the floating-point ones"
    told = looked[0] + " to " + looked[-1] if len(looked) > 2 else join(looked)
    return told or "this machine passes none in registers"


class Sayer:
    """The words of one run's findings."""

    def __init__(self, run):
        self.run = run

    def name(self, record):
        return named(record, self.run)

    def frame(self, frame):
        if frame.whose == "caller":
            return "in %s's frame" % self.run.caller
        if frame.whose == "routine":
            return "in %s's own frame" % self.run.routine
        return "outside both frames"

    def what(self, argument):
        return self.name(argument) if argument is not None else "the argument"

    def carried(self, carried):
        """The bytes (or the fields) that the routine got from the argument."""
        what, layout = self.what(carried.argument), carried.received.layout
        if carried.fields:
            return "the fields of %s's %s part" % (what, layout.name) if carried.sliced \
                else "%s's fields" % what
        size = amount(layout.size, "byte")
        return "the %s of %s's %s part" % (size, what, layout.name) if carried.sliced \
            else "%s's %s" % (what, size)

    def where_received(self, found):
        return "%s is at %s, %s" % (self.name(found.received), address(found.received.address),
                                    self.frame(found.at))

    # ---- how each argument came ----------------------------------------------

    def arrival(self, found):
        caller, received = self.run.caller, found.received
        what, name = self.what(found.argument), self.name(received)
        kind = found.kind
        if kind == "address unfound":
            return "the routine got the address of %s's copy, %s (%s), but show-copies did " \
                   "not find where it came in" % (what, name, address(received.address))
        if kind == "itself":
            return "%s passed %s's own address (%s)%s: %s is %s itself, not a copy" % (
                caller, what, address(found.argument.address),
                " " + one_of(found.holders) if found.holders else "", name, what)
        if kind == "fieldless":
            return "%s has no field, so no byte of it tells how it came; %s" % (
                name, self.where_received(found))
        if kind == "temporary passed":
            return "%s made a copy of %s in a temporary at %s %s and passed its address %s: " \
                   "that temporary is %s" % (caller, what, address(received.address),
                                             self.frame(found.at), one_of(found.holders), name)
        if kind == "address passed":
            return "%s passed %s's address (%s, %s) %s" % (
                caller, name, address(received.address), self.frame(found.at),
                one_of(found.holders))
        if kind == "temporary copied":
            return "%s made a copy of %s in a temporary at %s %s and passed its address %s; " \
                   "the routine copied that to %s, %s: that is %s" % (
                       caller, what, address(found.temporary.address),
                       self.frame(found.temporary), found.where, address(received.address),
                       self.frame(found.at), name)
        if kind == "temporary unfound":
            return "at the routine's entry %s, where this machine's calling convention " \
                   "passes the address of a copy of %s, held no address at which " \
                   "show-copies found %s; %s" % (found.where, what, self.carried(found.carried),
                                                 self.where_received(found))
        if kind == "nothing passed":
            return "nothing of it is passed; %s" % self.where_received(found)
        if kind == "slot":
            told = "%s's bytes" % name if found.carried is None else self.carried(found.carried)
            verb = "were" if found.carried is None else were(received.layout.size)
            return "%s %s %s (%s), %s: that stack slot is %s" % (
                told, verb, on_stack_at(found.stack), address(found.slot.address),
                self.frame(found.slot), name)
        if kind == "not held":
            said = [held_words(found.held)] if found.held is not None else []
            where = " and ".join(said + ([on_stack_at(found.stack)[3:]]
                                         if found.stack is not None else []))
            return "at the routine's entry %s, where this machine's calling convention puts " \
                   "them, did not hold %s; %s" % (where, self.carried(found.carried),
                                                  self.where_received(found))
        if kind == "came":
            return self.came(found)
        if kind == "unfound":
            told = self.carried(found.carried)
            own = told.split("'s ")[0] + "'s" if "'s " in told else "its"
            return "at the routine's entry show-copies found %s bytes neither in the " \
                   "argument registers it looked in (%s) nor in the stack words above the " \
                   "stack pointer; %s" % (own, looked_words(found.looked),
                                          self.where_received(found))
        return self.seen(found)

    def came(self, found):
        """The way the bytes came where the convention placed them, and what
        the routine did with them."""
        received, size = found.received, found.received.layout.size
        told = self.carried(found.carried)
        if found.held is None:
            came = "%s %s %s (%s), %s" % (told, were(size), on_stack_at(found.stack),
                                          address(found.slot.address), self.frame(found.slot))
            verb = "copied %s to" % them(size)
        else:
            came = "%s came in %s" % (told, held_words(found.held))
            if found.unpassed:
                came += " (its last %d bytes are padding, which is not passed)" % found.unpassed
            if found.stack is not None:
                came += ", and the last %d %s (%s), %s" % (
                    size - found.in_registers, on_stack_at(found.stack),
                    address(found.slot.address), self.frame(found.slot))
            verb = "stored %s at" % them(size)
        if found.then is None:
            return "%s; %s" % (came, self.where_received(found))
        if found.then == "together":
            mine, theirs = self.frame(found.at), self.frame(found.slot)
            return ("%s; the routine stored the registers' %d bytes just below them, "
                    "so that %s's %d bytes lie together at %s, %s" % (
                        came, found.in_registers, self.name(received), size,
                        address(received.address),
                        mine if mine == theirs else "partly %s and partly %s" % (mine, theirs)))
        return "%s; the routine %s %s, %s: that is %s" % (
            came, verb, address(received.address), self.frame(found.at), self.name(received))

    def seen(self, found):
        """Where the bytes were, where no convention says how they came."""
        ways = []
        for way in found.ways:
            if way.kind == "registers":
                ways.append(held_words(way.held) +
                            (" and the %d bytes at sp" % way.rest if way.rest else ""))
            elif way.kind == "stack":
                ways.append("%s (%s)" % (on_stack_at(way.stack)[3:], address(way.address)))
            else:
                ways.append("a temporary at %s, whose address was %s" % (
                    address(way.address), way.where))
        told = self.carried(found.carried)
        held = "%s held %s" % (ways[0], told) if len(ways) == 1 else \
            "%s lay in %d places: %s" % (told, len(ways), "; ".join(ways))
        return ("at the routine's entry %s; show-copies cannot tell where this machine's "
                "calling convention puts every parameter of this call, so it does not say "
                "that they came %s; %s" % (
                    held, "that way" if len(ways) == 1 else "any of these ways",
                    self.where_received(found)))

    # ---- how the result went back --------------------------------------------

    def departure(self, found):
        caller, received, stored = self.run.caller, found.received, found.stored
        if found.kind == "fieldless":
            return "%s has no field, so no byte of it tells how it went back" % \
                self.name(received)
        if found.kind == "unclear":
            return "how the result went back is not clear from the registers and memory at " \
                   "the return"
        if found.kind == "returned":
            kept = self.kept(found.kept, stored, received, them(found.size))
            if found.unpassed:
                return "the routine returned %s's fields in %s (its last %d bytes are " \
                       "padding, which is not passed); %s" % (
                           self.name(received), held_words(found.held), found.unpassed, kept)
            return "the routine returned %s's %s in %s; %s" % (
                self.name(received), amount(found.size, "byte"), held_words(found.held), kept)
        if found.kind == "hidden":
            told = ("the routine wrote the result through a hidden pointer that %s passed %s: "
                    "%s, %s's own address" % (caller, found.where, address(found.address),
                                              self.name(stored)))
            if found.holder:
                told += " (%s held it on the return)" % found.holder
            return told
        return ("the routine wrote the result through a hidden pointer that %s passed %s, to "
                "a temporary at %s in %s's frame; %s" % (
                    caller, found.where, address(found.address), caller,
                    self.kept(found.copied, stored, received, "it", alone=True)))

    def kept(self, found, stored, received, them, alone=False):
        """Where the caller kept the result: them is what the words call it;
        alone, a clause of its own where it follows a temporary."""
        caller = self.run.caller
        if found.kind == "no record":
            return "no record of %s holds %s after the call" % (caller, them)
        if found.kind == "not held":
            return "%s does not hold %s after the call" % (self.name(stored), them)
        if found.kind == "unread" and not alone:
            return "show-copies did not read %s's code after the call, so it does not say " \
                   "where %s stored %s" % (caller, caller, them)
        if found.kind == "unfollowed":
            return "%s then wrote through an address that show-copies cannot follow, so it " \
                   "does not say where %s stored %s" % (caller, caller, them)
        if found.kind == "no store":
            return "%s's code after the call stores nothing" % caller
        if found.kind in ("stored", "temporary"):
            if found.what == "all":
                what = them
            elif found.what == "fields":
                what = "%s's fields" % self.name(received)
            else:
                what = "%d of %s bytes" % (found.what, "its" if them == "it" else "their")
            if found.kind == "stored":
                return "%s stored %s in %s" % (caller, what, self.name(stored))
            return "%s stored %s in a temporary at %s %s, %s" % (
                caller, what, address(found.temporary.address), self.frame(found.temporary),
                self.copied(found.copied, stored, alone=False))
        return self.copied(found, stored, alone)

    def copied(self, found, stored, alone):
        """How the caller made stored from a temporary. alone: a clause of its
        own, else one that follows the caller's name."""
        caller = self.run.caller
        if found.kind == "unread":
            return "%sshow-copies did not read %s's code after the call, so it does not " \
                   "say how %s got it" % ("" if alone else "and ", caller, self.name(stored))
        if found.kind == "copied":
            moved = getattr(found, "moved", False)
            told = "%sthen %s it into %s" % (
                caller + " " if alone else "", "moved" if moved else "copied", self.name(stored))
            if found.by is None:
                return told
            if isinstance(found.by, str):
                return "%s with %s%s" % (told, found.by, ", its move constructor" if moved else "")
            return "%s with the functions it called after the call" % told
        return "%s%s code after the call writes nothing into %s" % (
            caller if alone else "and", "'s" if alone else " its", self.name(stored))


def say(finding, run, way_in=True):
    """A Finding of travel.py's in words: of how a parameter came (way_in), or
    of how the result went back."""
    sayer = Sayer(run)
    return sayer.arrival(finding) if way_in else sayer.departure(finding)
