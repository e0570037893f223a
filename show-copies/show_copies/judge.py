"""The verdicts: what the moments prove about each copy, for all the caller can see.

For each parameter that is a record (by value, or the record that a reference
or pointer designates), with the caller's argument, the routine's parameter
(the record it received) and the record that holds the result:
  (a) they have different addresses;
  (b) the argument, and all it reaches through its pointers, is the same
      before and after the call (padding never counts: it holds leftovers);
  (c) where the routine returns that parameter, the result holds the copy's
      values: for a pointer, what it points at counts, not the address.
A verdict holds, fails, or cannot be proven. One that cannot be proven makes
the whole judgement a refusal (Cannot): nothing unproven is shown.

Each fact that a verdict rests on comes with its question and its
explanation, so that a front end that asks about them one at a time
(predict.py) says what the report says. Notes say what the pointers show: a
shallow copy, a deep one, or a shared object that the routine left alone.
"""

from .errors import Cannot
from .model import integer
from .values import UNREADABLE, same
from .words import field_words, join, named, reach_words


class Verdict:
    def __init__(self, holds, claim):
        self.holds, self.claim = holds, claim


class Fact:
    """A yes-or-no fact a verdict rests on: the question that asks it, its
    answer, and why that is the answer."""

    def __init__(self, moment, ask, answer, why):
        self.moment, self.ask, self.answer, self.why = moment, ask, answer, why


class Group:
    """The verdicts, notes and facts of one parameter."""

    def __init__(self, parameter):
        self.parameter = parameter
        self.verdicts, self.notes, self.facts = [], [], []


class Judgement:
    def __init__(self, groups):
        self.groups = groups

    @property
    def verdicts(self):
        return [verdict for group in self.groups for verdict in group.verdicts]

    @property
    def notes(self):
        return [note for group in self.groups for note in group.notes]

    @property
    def facts(self):
        return [fact for group in self.groups for fact in group.facts]

    @property
    def holds(self):
        return all(verdict.holds for verdict in self.verdicts)


def proven(found, claim):
    """found when it is True or False; Cannot when it is why not."""
    if found is True or found is False:
        return found
    raise Cannot("cannot prove that %s: %s" % (claim, found))


def own(value):
    """The part's own bytes' worth of a value: a pointer by its address alone."""
    return ("address", value[1]) if value[0] == "ptr" else value


def agree(pairs, pick, identity):
    """Whether every pair agrees, each value taken by pick: True, False, or why
    that cannot be told (False wins over not knowing)."""
    unknown = True
    for mine, theirs in pairs:
        found = same(pick(mine), pick(theirs), identity)
        if found is False:
            return False
        if found is not True and unknown is True:
            unknown = found
    return unknown


def surface(value):
    """A value with each pointer in it by its address alone: an object's own
    bytes' worth, without what its pointers lead to."""
    if value[0] in ("object", "vector"):
        return (value[0], tuple(surface(part) for part in value[1]))
    if value[0] == "extent":
        return ("extent", surface(value[1])) + value[2:]
    return own(value)


def reached(value):
    return value[2] if value[0] == "ptr" else ("bytes", b"")


def pairs(one, other, parts=None):
    """(mine, theirs) of each non-padding part of two records of one type, or
    of the given parts only."""
    return [(mine, theirs) for (part, mine), (_, theirs)
            in zip(one.part_values(), other.part_values()) if parts is None or part in parts]


def differing(one, other, identity):
    """The record's own fields in which two records differ, in memory order."""
    tops = []
    for (part, mine), (_, theirs) in zip(one.part_values(), other.part_values()):
        if proven(same(mine, theirs, identity), "%s's %s is the same as %s's"
                  % (one.variable, part.top, other.variable)) is False \
                and part.top not in tops:
            tops.append(part.top)
    return tops


def extended(record):
    """The paths of the record's pointers whose pointee was read with the rest
    of the array it lies in."""
    if record is None:
        return set()
    return {part.path for part, value in record.part_values()
            if value[0] == "ptr" and value[2][0] == "extent"}


def unchanged_claim(layout, variable, layouts=None, record=None):
    reaching = [part for part in layout.fields if part.reaches]
    padding = " (padding aside)" if layout.has_padding else ""
    if not reaching:
        return "%s's bytes are the same before and after the call%s" % (variable, padding)
    into = extended(record)
    if all(part.kind == "pointer" for part in reaching):
        return "%s's bytes and %s are the same before and after the call%s" % (
            variable, join(reach_words(part, layouts=layouts, into=part.path in into)
                           for part in reaching), padding)
    return "%s %s the same before and after the call%s" % (
        field_words(layout, variable, layouts), "are" if len(layout.tops()) != 1 else "is",
        padding)


class Judge:
    def __init__(self, run):
        self.run = run

    def name(self, record):
        return named(record, self.run)

    def group(self, parameter):
        run, group = self.run, Group(parameter)
        i = parameter.index
        argument, received = run.argument("before", i), run.parameter("returning", i)
        after = run.argument("after", i)
        result = run.stored if run.result is not None and run.result.returns == i else None
        shown = [record for record in (argument, received, result) if record is not None]
        if len(shown) > 1:
            claim = "%s have %s different addresses" % (
                join(self.name(record) for record in shown), {2: "two", 3: "three"}[len(shown)])
            group.verdicts.append(Verdict(len({r.address for r in shown}) == len(shown), claim))
        if argument is not None:
            self.address_fact(group, argument, received)
            self.kept(group, argument, after, received)
        if result is not None:
            self.returned(group, result, received)
        if parameter.elided:
            group.notes.append(
                "no copy was made: %s's argument is a temporary, which C++ makes as %s itself "
                "(the copy is elided), so there is no record of %s's to compare %s with"
                % ((self.name(received),) * 2 + (run.caller, self.name(received))))
        if argument is not None and received.address == argument.address:
            group.notes.append("%s has %s's own address: the routine got %s itself, not a copy"
                               % (self.name(received), self.name(argument), self.name(argument)))
        if argument is not None and argument.layout is received.layout:
            group.notes.extend(self.pointer_notes(parameter, argument, after))
            group.notes.extend(self.string_notes(parameter, argument))
        return group

    def address_fact(self, group, argument, received):
        if received.address == argument.address:
            why = "%s is at 0x%x, %s's own address: the routine got %s itself, not a copy" % (
                self.name(received), received.address, self.name(argument), self.name(argument))
        else:
            why = "%s is at 0x%x and %s at 0x%x: the routine got a copy of its own" % (
                self.name(received), received.address, self.name(argument), argument.address)
        group.facts.append(Fact("returning", "Will %s live at %s's address?"
                                % (self.name(received), self.name(argument)),
                                received.address == argument.address, why))

    def kept(self, group, argument, after, received):
        claim = unchanged_claim(argument.layout, self.name(argument), self.run.layouts, argument)
        # A pointer to code points at no data: its address is all there is.
        pointers = [part for part in argument.layout.fields
                    if part.kind == "pointer" and part.raw["pointee"] != "code"]
        kept_bytes = argument.address == after.address and \
            proven(agree(pairs(argument, after), own, identity=True), claim)
        reach_kept = proven(agree(pairs(argument, after, pointers), reached, identity=True),
                            claim) if pointers and kept_bytes else True
        group.verdicts.append(Verdict(kept_bytes and reach_kept, claim))
        in_place = received.address == argument.address
        own_words = "%s's %s" % (self.name(argument), "own bytes" if pointers else "bytes")
        if kept_bytes:
            why = "%s after the call are those it had before it" % own_words
            if argument.layout.has_padding:
                why += " (padding aside)"
            if not in_place and reach_kept:
                why += ": the routine changed only its copy"
        elif argument.address != after.address:
            why = "%s is at another address after the call" % self.name(argument)
        else:
            why = "%s's %s changed" % (self.name(argument), join(self.changed(argument, after)))
            if in_place:
                why += ": %s was %s itself, so the routine wrote into %s" % (
                    self.name(received), self.name(argument), self.name(argument))
            elif argument.entered is not None and same(
                    surface(argument.value), surface(argument.entered), identity=True) is not True:
                # Before the routine ran: the statement did it (a copy constructor).
                calls = self.run.moments["before"].calls
                doer = "%s, which %s called before the call," % (calls[0], self.run.caller) \
                    if len(calls) == 1 and calls[0] else \
                    "the rest of %s's statement, before the call," % self.run.caller
                why = "%s changed %s's %s" % (doer, self.name(argument),
                                              join(self.changed(argument, after)))
                group.notes.append(why)
        group.facts.append(Fact("after", "Will %s change?" % own_words, not kept_bytes, why))
        if pointers and kept_bytes:
            into = extended(argument)
            what = join(reach_words(part, "%s's" % self.name(argument), self.run.layouts,
                                    into=part.path in into) for part in pointers)
            notes = self.pointer_notes(group.parameter, argument, after) \
                if argument.layout is received.layout else []
            why = "; ".join(notes) if notes else "%s is %s after the call" % (
                what, "the same" if reach_kept else "not the same")
            group.facts.append(Fact("after", "Will %s change?" % what, not reach_kept, why))

    def changed(self, argument, after):
        tops = []
        for (part, mine), (_, theirs) in zip(argument.part_values(), after.part_values()):
            if same(own(mine), own(theirs), identity=True) is not True and part.top not in tops:
                tops.append(part.top)
        return tops

    def returned(self, group, result, received):
        fields = field_words(result.layout, self.name(result), self.run.layouts)
        copies = [p for p in self.run.parameters if p.passed == "value"]
        mine = self.run.parameters[received.index]
        verb = "are" if len(result.layout.tops()) != 1 else "is"
        claim = "%s %s %s" % (fields, verb, "the copy's"
                              if copies == [mine] else "%s's" % self.name(received))
        holds = proven(same(result.value, received.value, identity=False), claim)
        group.verdicts.append(Verdict(holds, claim))
        if holds:
            why = "%s %s %s's: the caller stored the record that the routine returned in %s" \
                % (fields, verb, self.name(received), self.name(result))
        else:
            why = "%s's %s differ from %s's" % (
                self.name(result), join(differing(result, received, identity=False)),
                self.name(received))
        ask = "Will %s be %s's?" % (fields, self.name(received))
        group.facts.append(Fact("after", ask, holds, why))

    def pointer_notes(self, parameter, argument, after):
        """What each of the copy's own pointers shows: memory it shares with the
        argument, or memory of its own."""
        run, i = self.run, parameter.index
        kept = run.parameter("returning", i)
        got = run.parameter("arrived", i) or kept
        notes = []
        returned = after.returned[1] if after.returned is not None else \
            [None] * len(after.value[1])
        entered = argument.entered[1] if argument.entered is not None else \
            [None] * len(argument.value[1])
        for (part, mine), (_, arrived), (_, left), (_, later), back, come in zip(
                argument.part_values(), got.part_values(), kept.part_values(), after.part_values(),
                returned, entered):
            if part.kind != "pointer" or part.raw["pointee"] == "code" or \
                    part.path != part.top or mine[0] != "ptr" or arrived[0] != "ptr":
                continue
            # What it points at, by the extent that was read: a text, or one
            # object of the pointer's type (an int, not the array it may begin).
            what = "text" if part.raw["pointee"] == "text" else \
                run.layouts[part.raw["target"]].name
            name = part.path
            moved = left[0] != "ptr" or left[1] != arrived[1]
            # Into an array the debug information knows: all of it from there
            # on was read and compared, so that is what the note speaks of.
            into = mine[2][3] if mine[2][0] == "extent" else None
            if arrived[1] == mine[1] and mine[2][0] == "unreadable":
                told = "%s's %s %s, and %s's %s holds the same address" % (
                    self.name(argument), name, UNREADABLE, self.name(got), name)
            elif arrived[1] == mine[1]:
                told = "%s's %s and %s's %s point%s %s" % (
                    self.name(argument), name, self.name(got), name, "ed" if moved else "",
                    "into %s" % into if into else "at the same %s" % what)
                if later[0] != "ptr" or later[1] != mine[1]:
                    told += "; after the call %s's %s no longer points at it" % (
                        self.name(argument), name)
                elif proven(same(mine[2], later[2], identity=True),
                            "what %s's %s points at is the same after the call"
                            % (self.name(argument), name)):
                    told += ", and the routine left it as it was"
                    if not into and what != "text" and \
                            not any(inner.path for inner in run.layouts[part.raw["target"]].parts):
                        # An int* may begin an array that nothing gives the length of.
                        told += " (nothing in the program says whether more %s follow " \
                                "it, so only that one was read)" % plural(what)
                else:
                    # Its own bytes as they were: what changed lies further on.
                    leads = same(surface(mine[2]), surface(later[2]), identity=True) is True
                    told = self.shallow(told, what, leads,
                                        self.blame(argument, name, mine, come, back, later))
            elif proven(same(mine[2], arrived[2], identity=False),
                        "%s's %s points at what %s's does" % (self.name(got), name,
                                                              self.name(argument))):
                told = "the copy was deep: %s's %s points at a copy of %s's %s, at an " \
                       "address of its own" % (self.name(got), name, self.name(argument), what)
            else:
                told = "%s's %s got another address than %s's %s, and another %s" % (
                    self.name(got), name, self.name(argument), name, what)
            if moved:
                told += "; then the routine pointed %s's %s %s" % (
                    self.name(got), name, "at other text" if what == "text" else "elsewhere")
            notes.append(told)
        return notes

    def blame(self, argument, name, mine, entered, back, later):
        """Who changed what the argument's pointer name points at, in the order of the
        parts of the run the changes happened in: the statement before the
        call (a copy constructor), the routine (from its entry until it
        returned), the statement after the call (a temporary's destructor).
        Where a recording lacks a reading, the parts around it go together,
        and are the routine's."""
        claim = "what %s's %s points at is the same at each moment of the call" % (
            self.name(argument), name)
        marks = [(0, mine)] + [(at, reading) for at, reading in ((1, entered), (2, back))
                               if reading is not None and reading[0] == "ptr" and
                               reading[1] == mine[1]] + [(3, later)]
        parts = ("before", "routine", "after")
        doers = []
        for (start, one), (end, other) in zip(marks, marks[1:]):
            if not proven(same(one[2], other[2], identity=True), claim):
                doers.append(parts[start] if end - start == 1 else "routine")
        return [self.doer(part) for part in doers or ["routine"]]

    def doer(self, part):
        """Who ran in that part of the run, in words."""
        if part == "routine":
            return "the routine"
        calls = self.run.moments[part].calls
        when = "before the call" if part == "before" else "once the call had returned"
        if len(calls) == 1 and calls[0]:
            return "%s (which %s called %s)" % (calls[0], self.run.caller, when)
        return "the rest of %s's statement (%s)" % (self.run.caller, when)

    @staticmethod
    def shallow(told, what, leads, doers):
        """The note of a shallow copy whose shared memory changed."""
        changed = "changed what it leads to" if leads else "changed it"
        said = "%s %s" % (doers[0], changed) + "".join(
            ", and then %s %s again" % (doer, changed) for doer in doers[1:])
        if leads:
            return "the copy was shallow: %s; the routine left that %s as it was, %s %s" % (
                told, what, "but" if doers[0] == "the routine" else "and",
                said[len("the routine "):] if doers[0] == "the routine" else said)
        if "the routine" not in doers:
            return "the copy was shallow: %s; the routine left it as it was, and %s" % (
                told, said)
        return "the copy was shallow: %s, and %s" % (told, said)

    def string_notes(self, parameter, argument):
        """Why a std::string's first bytes differ between the argument and the
        copy: they hold where its text is, and each points at its own."""
        run = self.run
        got = run.parameter("arrived", parameter.index) or \
            run.parameter("returning", parameter.index)
        notes = []
        for part in argument.layout.fields:
            if part.kind != "string" or part.path != part.top:
                continue
            at, word = part.offset + part.raw["data"], part.raw["word"]
            mine, theirs = (integer(one.data[at:at + word], run.endian) for one in (argument, got))
            if mine == theirs:
                continue
            inside = got.address <= theirs < got.address + got.layout.size
            which = "the first %d" % word if part.raw["data"] == 0 else "%d of them" % word
            # A string passed itself is named alone: its path is "".
            mine, theirs = ("%s's %s" % (self.name(one), part.path) if part.path else
                            self.name(one) for one in (argument, got))
            notes.append("%s and %s begin with different bytes: %s hold where its text is, "
                         "and each points at text of its own%s" % (
                             mine, theirs, which, ", in its own record" if inside else ""))
        return notes


def plural(name):
    """A type's name for more than one of it: ints, doubles, char*s."""
    return name + "s"


def judge(run):
    """The Judgement of a Run; Cannot where a verdict cannot be proven."""
    one = Judge(run)
    return Judgement([one.group(parameter) for parameter in run.parameters])
