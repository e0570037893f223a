"""The verdicts: what the moments prove about the copy, for all the caller can see.

  (a) boy, p and boy2 have three different addresses;
  (b) boy, and all that boy reaches through its pointers, is the same before
      and after the call (padding never counts: it holds leftovers);
  (c) boy2 holds the copy's values; for a pointer, what it points at counts,
      not the address.
Notes say what the pointers show: a shallow copy, a deep one, or a shared
object the routine left alone. The facts that the verdicts rest on are kept
too, for what asks about them one at a time (predict.py).
"""

from collections import namedtuple

from .model import text_of

# p_is_boy: p has boy's address; boy_kept: boy's own bytes are the same after
# the call (padding aside); reach_kept: so is all that boy reaches through its
# pointers; boy2_is_copy: boy2 holds the copy's values.
Facts = namedtuple("Facts", "p_is_boy boy_kept reach_kept boy2_is_copy")


class Verdict:
    def __init__(self, holds, claim):
        self.holds, self.claim = holds, claim


class Judgement:
    def __init__(self, verdicts, notes, facts):
        self.verdicts, self.notes, self.facts = verdicts, notes, facts

    @property
    def holds(self):
        return all(verdict.holds for verdict in self.verdicts)


def join(words):
    if len(words) <= 1:
        return "".join(words)
    return ", ".join(words[:-1]) + " and " + words[-1]


def thing(part):
    return "text" if part.target and part.target["kind"] == "text" else "object"


def reached(layout):
    """What the record reaches through its pointers, in words."""
    pointers = layout.pointers
    if len(pointers) == 1:
        part = pointers[0]
        if thing(part) == "text":
            return "the text its %s points at" % part.path
        return "what its %s points at" % part.path
    return "what its %s point at" % join([part.path for part in pointers])


def field_words(layout):
    """The record's fields in words, a pointer by what it points at."""
    pointers = {part.path: part for part in layout.pointers}
    words = []
    for name in layout.tops():
        part = pointers.get(name)
        if part is None:
            words.append(name)
        elif thing(part) == "text":
            words.append("the text its %s points at" % name)
        else:
            words.append("what its %s points at" % name)
    return join(words) if len(words) <= 4 else "fields"


def pointee_bytes(record, part):
    pointee = record.pointees.get(part.path)
    if pointee is None or pointee.data is None:
        return None
    return text_of(pointee.data) if thing(part) == "text" else pointee.data


def differing(run, one, other, through_pointers):
    """The record's own fields in which the two records disagree; a pointer
    agrees by its bytes, or, through_pointers, by what it points at. One that
    points into its own record in both agrees by where in it, and the text
    there is compared as the bytes of the field that holds it."""
    tops = []
    for part, mine, theirs, inside in run.layout.compared(
            (one.data, one.address), (other.data, other.address), run.endian):
        if part.kind == "pointer" and through_pointers and not inside:
            reached_mine, reached_theirs = pointee_bytes(one, part), pointee_bytes(other, part)
            # Where neither can be read, only null pointers, or none, agree.
            if reached_mine is not None or reached_theirs is not None:
                mine, theirs = reached_mine, reached_theirs
        if mine != theirs and part.top not in tops:
            tops.append(part.top)
    return tops


def same_fields(run, one, other, through_pointers):
    return not differing(run, one, other, through_pointers)


def inside(run, record, part):
    return run.layout.inside(part, record.data, record.address, run.endian)


def pointer_notes(run):
    """What each pointer of p shows: text shared with boy, or its own."""
    notes = []
    boy, copy = run.boy_before, run.copy
    arrived = run.arrived or copy
    for part in run.layout.pointers:
        mine, got, kept = (record.pointees.get(part.path) for record in (boy, arrived, copy))
        if mine is None or got is None or kept is None or mine.address == 0:
            continue
        what = thing(part)
        if inside(run, boy, part) is not None and inside(run, arrived, part) is not None:
            told = "boy's %s points into boy itself (boy+%d) and p's into p (p+%d): the %s " \
                "lies inside the record, so the copy holds one of its own" % (
                    part.path, inside(run, boy, part), inside(run, arrived, part), what)
        elif mine.address == got.address:
            told = "boy's %s and p's %s point%s at the same %s" % (
                part.path, part.path, "" if kept.address == got.address else "ed", what)
            if pointee_bytes(boy, part) != pointee_bytes(run.boy_after, part):
                told = "the copy was shallow: %s, and the routine changed it" % told
            else:
                told += ", and the routine left it as it was"
        elif pointee_bytes(boy, part) == pointee_bytes(arrived, part):
            told = "the copy was deep: p's %s points at a copy of boy's %s, at an address " \
                   "of its own" % (part.path, what)
        else:
            told = "p's %s got another address than boy's %s, and another %s" % (
                part.path, part.path, what)
        if kept.address != got.address:
            told += "; then the routine pointed p's %s at other %s" % (part.path, what)
        notes.append(told)
    return notes


def leftover_notes(run):
    """Which fields hold leftovers past a text inside the record, if any."""
    skipped = set()
    for record in (run.boy_before, run.copy, run.boy_after, run.boy2):
        skipped |= run.layout.leftovers(record.data, record.address, run.endian)
    holders = [part.path for part in run.layout.fields
               if any(part.offset <= at < part.end for at in skipped)]
    if not holders:
        return []
    return ["the bytes of %s past the end of the text are left over from before, as "
            "padding is, and no verdict compares them" % join(holders)]


def judge(run):
    layout = run.layout
    boy, copy, after, boy2 = run.boy_before, run.copy, run.boy_after, run.boy2
    if layout.pointers:
        unchanged = "boy's bytes and %s are the same before and after the call " \
                    "(padding aside)" % reached(layout)
    else:
        unchanged = "boy's bytes are the same before and after the call (padding aside)"
    returned = "boy2's %s are the copy's" % field_words(layout)
    facts = Facts(
        p_is_boy=copy.address == boy.address,
        boy_kept=boy.address == after.address and
        same_fields(run, boy, after, through_pointers=False),
        reach_kept=all(pointee_bytes(boy, part) == pointee_bytes(after, part)
                       for part in layout.pointers),
        boy2_is_copy=same_fields(run, boy2, copy, through_pointers=True))
    verdicts = [
        Verdict(len({boy.address, copy.address, boy2.address}) == 3,
                "boy, p and boy2 have three different addresses"),
        Verdict(facts.boy_kept and facts.reach_kept, unchanged),
        Verdict(facts.boy2_is_copy, returned),
    ]
    notes = []
    if facts.p_is_boy:
        notes.append("p has boy's own address: the routine got boy itself, not a copy")
    notes.extend(pointer_notes(run))
    notes.extend(leftover_notes(run))
    return Judgement(verdicts, notes, facts)
