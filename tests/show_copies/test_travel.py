"""How the copy travelled, found from each target's recorded registers and
memory: the findings (which registers and stack words carried which record's
bytes, which frame a place lies in, what the caller stored where), nothing
found that the bytes do not show; and, for a few, the words they become."""

import unittest

from recorded import RECORDINGS, record, run, set_byte
from show_copies.arches import ARCHES
from show_copies.model import Record
from show_copies.travel import Carried, Finding, Frame, Held, travel


def story(one):
    return travel(one, ARCHES[one.arch])


def found(one):
    return dict(story(one).findings())


def facts(finding):
    """A Finding as plain facts: records by their variable, frames by whose
    they are, registers by name, what was carried as "bytes" or "fields"."""
    out = {"kind": finding.kind}
    for key, value in vars(finding).items():
        if isinstance(value, Record):
            value = value.variable
        elif isinstance(value, Frame):
            value = value.whose
        elif isinstance(value, Carried):
            value = "fields" if value.fields else "bytes"
        elif isinstance(value, Finding):
            value = facts(value)
        elif isinstance(value, list) and value and isinstance(value[0], Held):
            value = [held.name for held in value]
        elif isinstance(value, list) and value and isinstance(value[0], Finding):
            value = [facts(one) for one in value]
        out[key] = value
    return out


def came(*held, **more):
    return dict(kind="came", argument="boy", received="p", carried="bytes", held=list(held),
                **more)


def returned(*held, what="all"):
    return dict(kind="returned", received="p", stored="boy2", held=list(held),
                kept={"kind": "stored", "what": what})


def hidden(where, holder):
    return dict(kind="hidden", stored="boy2", where=where, holder=holder)


def temporary(register):
    return dict(kind="temporary passed", argument="boy", received="p", holders=[register],
                at="caller")


SLOT = dict(kind="slot", argument="boy", received="p", carried="bytes", stack=8, slot="caller")
ITSELF = dict(kind="itself", argument="boy", received="p", holders=["in rdi"], at="caller")

# Each recording: what was found of the way in and of the way back.
CASES = {
    "x86-64": (came("rdi", "rsi", then="copied", at="routine"), returned("rax", "rdx")),
    "aarch64": (came("x0", "x1", then="copied", at="routine"), returned("x0", "x1")),
    # Three registers and the stack word at sp, which the routine stores
    # just below, in its own frame.
    "armhf": (came("r1", "r2", "r3", stack=0, slot="caller", in_registers=12,
                   then="together", at="routine"), hidden("in r0", "r0")),
    "i386": (SLOT, hidden("on the stack at sp+4", "eax")),
    "windows-x86": (SLOT, hidden("on the stack at sp+4", "eax")),
    "s390x": (temporary("in r3"), hidden("in r2", "r2")),
    "by_reference": (ITSELF, returned("rax", "rdx")),
    "latin1_by_reference": (ITSELF, returned("rax", "rdx")),
    # GCC stores the fields of a shallow person, not the padding between them.
    "shallow_copy": (came("rdi", "rsi", then="copied"), returned("rax", "rdx", what="fields")),
    "shallow_copy-s390x": (dict(kind="temporary copied", where="in r3", temporary="caller",
                                at="routine"), hidden("in r2", "r2")),
    "deep_copy": (temporary("in rsi"), hidden("in rdi", "rax")),
    "odd_record": (dict(SLOT, stack=8), hidden("in rdi", "rax")),
    "string_name": (temporary("in rsi"), hidden("in rdi", "rax")),
}


def after(data):
    return next(found for found in data["moments"] if found["name"] == "after")


def wiped(data):
    entry = data["travel"]["entry"]
    entry["registers"] = {name: 0 for name in entry["registers"]}


def arrived_other(data):
    set_byte(data, "arrived", "p", 0, 99)


def key_first(data):
    data["formals"].insert(0, {"name": "key", "kind": "integer", "size": 8,
                               "align": 8, "by": "value"})


def unplaced(data):
    data["formals"].insert(0, {"name": "odd", "kind": "other", "size": 32,
                               "align": 16, "by": "value"})


def unwritten(data):
    boy2 = record(data, "after", "boy2")["address"]
    data["travel"]["back"]["memory"]["0x%x" % boy2] = "00" * 16


def not_boys(data):
    p = record(data, "returning", "p")["address"]
    data["travel"]["entry"]["memory"]["0x%x" % p] = "00" * 16


def garbled(data):
    data["travel"]["back"]["registers"]["rdx"] ^= 0xff00


def stored_other(data):
    set_byte(data, "after", "boy2", 0, 11)


def through_temporary(data):
    # The registers go to a slot of main's above boy first, then into boy2.
    boy2 = record(data, "after", "boy2")["address"]
    after(data)["accesses"] = [["write", boy2 + 32, 8], ["write", boy2 + 40, 8],
                               ["read", boy2 + 32, 8], ["write", boy2, 8],
                               ["read", boy2 + 40, 8], ["write", boy2 + 8, 8]]


def by_a_call(data):
    boy2 = record(data, "after", "boy2")["address"]
    after(data)["accesses"] = [["write", boy2 + 32, 8], ["write", boy2 + 40, 8],
                               ["address", boy2 + 32, None], ["address", boy2, None]]
    after(data)["calls"] = ["person::operator="]


def through_a_pointer(data):
    after(data)["accesses"] = [["write", None, 8], ["write", None, 8]]


def unread(data):
    del after(data)["accesses"]


def no_store(data):
    after(data)["accesses"] = [["read", record(data, "after", "boy2")["address"], 8]]


def only_no(data):
    boy2 = record(data, "after", "boy2")["address"]
    after(data)["accesses"] = [["write", boy2, 4]]


def stack_changed(at):
    def change(data):
        entry = data["travel"]["entry"]
        stack = bytearray.fromhex(entry["stack"])
        stack[at] ^= 1
        entry["stack"] = stack.hex()
    change.__name__ = "stack_changed_at_%d" % at
    return change


def in_floats(fields, size=16):
    """person as floating-point fields, in xmm2 and on, and placed by no
    convention: found where the bytes are, as the convention classes them."""
    def change(data):
        data["types"]["person"]["parts"] = [
            {"path": name, "offset": at, "size": 8, "kind": "float"}
            for name, at in fields] + ([{"path": "", "offset": 8, "size": 8,
                                         "kind": "padding"}] if size > 8 *
                                       len(fields) else [])
        for formal in data["formals"]:
            if formal["name"] == "p":
                formal.update(scalars=[[at, 8, "float"] for _, at in fields],
                              align=size)
        unplaced(data)
        entry = data["travel"]["entry"]
        boy = bytes.fromhex(record(data, "before", "boy")["bytes"])
        entry["floats"] = {
            "xmm%d" % (2 + i): int.from_bytes(boy[8 * i:8 * i + 8], "little")
            for i in range(len(fields))}
        entry["floats"]["xmm0"] = 5
        entry["registers"] = {name: 0 for name in entry["registers"]}
    change.__name__ = "in_floats_%d" % len(fields)
    return change


def narrow(where):
    """s390x's person as its int alone, 4 bytes: passed in the low half
    of r3 (the rest of it not the record's), or past four integers in
    the last 4 bytes of the stack word at sp+160."""
    def change(data):
        person = data["types"]["person"]
        person.update(size=4, parts=person["parts"][:1])
        for moment in data["moments"] + data.get("steps", []):
            for one in moment["records"]:
                one.update(bytes=one["bytes"][:8], regions=[])
        formal = {"name": "p", "kind": "record", "size": 4, "align": 4, "by": "value",
                  "scalars": [[0, 4, "integer"]]}
        data["returned"] = dict(formal, name=None)
        entry = data["travel"]["entry"]
        held = 0xdeadbeef00000000 | int(record(data, "before", "boy")["bytes"], 16)
        if where == "r3":
            data["formals"] = [formal]
            entry["registers"]["r3"] = held
        else:
            data["formals"] = [{"name": "k%d" % i, "kind": "integer", "size": 8,
                                "align": 8, "by": "value"} for i in range(4)] + [formal]
            stack = bytearray.fromhex(entry["stack"])
            stack[160:168] = held.to_bytes(8, "big")
            entry["stack"] = stack.hex()
    change.__name__ = "narrow_in_%s" % where
    return change


def the_bytes(one, held):
    """What the registers held, laid out in memory as this machine stores them."""
    return b"".join(h.value.to_bytes(h.width, one.endian) for h in held)


HEX = r"\(0x[0-9a-f]+\)"
AT = r"0x[0-9a-f]+"
OWN = r"in modify_by_value's own frame"
UNCLEAR = (dict(kind="unclear"), r"^how the result went back is not clear from the registers "
           r"and memory at the return$")
# (the recording, the change, the way, what is found, the words it becomes)
CHANGED = [
    ("x86-64", wiped, "in", dict(kind="not held", held=["rdi", "rsi"], stack=None,
                                 carried="bytes"),
     r"^at the routine's entry rdi \(0x0+\) and rsi \(0x0+\), where this machine's calling "
     r"convention puts them, did not hold boy's 16 bytes; p is at %s, %s$" % (AT, OWN)),
    # A parameter before the record takes rdi, whose bytes are boy's by
    # chance: the record's place is rsi and rdx.
    ("x86-64", key_first, "in", dict(kind="not held", held=["rsi", "rdx"]),
     r"^at the routine's entry rsi %s and rdx %s, where this machine's calling convention "
     r"puts them, did not hold boy's 16 bytes; p is at %s, %s$" % (HEX, HEX, AT, OWN)),
    # Where no place is known for every parameter, the bytes are found
    # where they were, and not as the way they came.
    ("x86-64", unplaced, "in", dict(kind="seen", carried="fields", ways=[
        dict(kind="registers", held=["rdi", "rsi"], rest=0),
        dict(kind="registers", held=["rdx", "rcx"], rest=0)]),
     r"^at the routine's entry boy's fields lay in 2 places: rdi %s and rsi %s; rdx %s and "
     r"rcx %s; show-copies cannot tell where this machine's calling convention puts every "
     r"parameter of this call, so it does not say that they came any of these ways; p is at "
     r"%s, %s$" % (HEX, HEX, HEX, HEX, AT, OWN)),
    ("x86-64", in_floats([("x", 0), ("y", 8)]), "in", dict(kind="seen", carried="bytes", ways=[
        dict(kind="registers", held=["xmm2", "xmm3"], rest=0)]),
     r"^at the routine's entry xmm2 %s and xmm3 %s held boy's 16 bytes; show-copies cannot "
     r"tell where" % (HEX, HEX)),
    # alignas(16) around one double: its second eightbyte is padding alone,
    # which no register carries.
    ("x86-64", in_floats([("x", 0)]), "in", dict(kind="seen", carried="fields", ways=[
        dict(kind="registers", held=["xmm2"], rest=0)]),
     r"^at the routine's entry xmm2 %s held boy's fields; show-copies cannot tell" % HEX),
    # The bytes came, but p is not made of them.
    ("x86-64", arrived_other, "in", came("rdi", "rsi", then=None),
     r"^boy's 16 bytes came in rdi %s and rsi %s; p is at %s, %s$" % (HEX, HEX, AT, OWN)),
    ("s390x", narrow("r3"), "in", dict(kind="came", held=["r3"], stack=None, then="copied"),
     r"^boy's 4 bytes came in r3 \(0xdeadbeef00000014\); the routine stored them at %s" % AT),
    ("s390x", narrow("stack"), "in", dict(kind="came", held=None, stack=164, slot="caller",
                                          then="copied"),
     r"^boy's 4 bytes were on the stack at sp\+164 %s, in main's frame; the routine copied "
     r"them to %s, in main's frame: that is p$" % (HEX, AT)),
    ("i386", unwritten, "out") + UNCLEAR,
    ("windows-x86", unwritten, "out") + UNCLEAR,
    ("s390x", unwritten, "out") + UNCLEAR,
    ("s390x", not_boys, "in", dict(kind="address passed", holders=["in r3"], at="caller"),
     r"^main passed p's address \(%s, in main's frame\) in r3$" % AT),
    ("deep_copy", not_boys, "in", dict(kind="address passed", holders=["in rsi"],
                                       at="caller"),
     r"^main passed p's address \(%s, in main's frame\) in rsi$" % AT),
    ("x86-64", garbled, "out") + UNCLEAR,
    ("x86-64", stored_other, "out", dict(kind="returned", kept={"kind": "not held"}),
     r"^the routine returned p's 16 bytes in rax %s and rdx %s; boy2 does not hold them "
     r"after the call$" % (HEX, HEX)),
    ("x86-64", through_temporary, "out", dict(kind="returned", kept={
        "kind": "temporary", "what": "all", "temporary": "caller",
        "copied": {"kind": "copied", "by": None}}),
     r"; main stored them in a temporary at %s in main's frame, then copied it into boy2$"
     % AT),
    ("x86-64", by_a_call, "out", dict(kind="returned", kept={
        "kind": "temporary", "what": "all", "temporary": "caller",
        "copied": {"kind": "copied", "by": "person::operator=", "moved": False}}),
     r"; main stored them in a temporary at %s in main's frame, then copied it into boy2 with "
     r"person::operator=$" % AT),
    ("x86-64", through_a_pointer, "out", dict(kind="returned", kept={"kind": "unfollowed"}),
     r"; main then wrote through an address that show-copies cannot follow, so it does not "
     r"say where main stored them$"),
    # Equal bytes in boy2 say nothing of where main stored the registers.
    ("x86-64", unread, "out", dict(kind="returned", kept={"kind": "unread"}),
     r"; show-copies did not read main's code after the call, so it does not say where main "
     r"stored them$"),
    ("x86-64", no_store, "out", dict(kind="returned", kept={"kind": "no store"}),
     r"; main's code after the call stores nothing$"),
    ("x86-64", only_no, "out", dict(kind="returned", kept={"kind": "stored", "what": 4}),
     r"; main stored 4 of their bytes in boy2$"),
    ("armhf", stack_changed(0), "in", dict(kind="not held", held=["r1", "r2", "r3"],
                                           stack=0),
     r"^at the routine's entry r1 %s, r2 %s and r3 %s and the stack at sp, where this "
     r"machine's calling convention puts them, did not hold boy's 16 bytes" % (HEX, HEX, HEX)),
    # p's own slot, whose bytes are not boy's: where p was, not that boy came.
    ("i386", stack_changed(8), "in", dict(kind="slot", carried=None, stack=8, slot="caller"),
     r"^p's bytes were on the stack at sp\+8 %s, in main's frame: that stack slot is p$"
     % HEX),
]

# The recordings' findings in words, as the report, the picture and the
# page show them.
WORDS = [
    ("x86-64", "in", r"^boy's 16 bytes came in rdi %s and rsi %s; the routine stored them at "
     r"%s, %s: that is p$" % (HEX, HEX, AT, OWN)),
    ("x86-64", "out", r"^the routine returned p's 16 bytes in rax %s and rdx %s; main stored "
     r"them in boy2$" % (HEX, HEX)),
    ("armhf", "in", r"^boy's 16 bytes came in r1 %s, r2 %s and r3 %s, and the last 4 on the "
     r"stack at sp %s, in main's frame; the routine stored the registers' 12 bytes just below "
     r"them, so that p's 16 bytes lie together at %s, partly %s and partly in main's frame$"
     % (HEX, HEX, HEX, HEX, AT, OWN)),
    ("i386", "in", r"^boy's 16 bytes were on the stack at sp\+8 %s, in main's frame: that "
     r"stack slot is p$" % HEX),
    ("i386", "out", r"^the routine wrote the result through a hidden pointer that main passed "
     r"on the stack at sp\+4: %s, boy2's own address \(eax held it on the return\)$" % AT),
    ("s390x", "in", r"^main made a copy of boy in a temporary at %s in main's frame and passed "
     r"its address in r3: that temporary is p$" % AT),
    ("shallow_copy-s390x", "in", r"^main made a copy of boy in a temporary at %s in main's "
     r"frame and passed its address in r3; the routine copied that to %s, %s: that is p$"
     % (AT, AT, OWN)),
    ("by_reference", "in", r"^main passed boy's own address %s in rdi: p is boy itself, not a "
     r"copy$" % HEX),
    ("shallow_copy", "out", r"; main stored p's fields in boy2$"),
]


class TravelTest(unittest.TestCase):
    def test_the_table_holds_every_recording(self):
        self.assertEqual(sorted(CASES), RECORDINGS)

    def assertFound(self, finding, expected):
        got = facts(finding)
        self.assertEqual({key: got.get(key) for key in expected}, expected)

    def test_each_recording_finds_the_way_in_and_back(self):
        for name, (way_in, way_out) in CASES.items():
            with self.subTest(name):
                lines = found(run(name))
                self.assertEqual(sorted(lines), ["in", "out"])
                self.assertFound(lines["in"], way_in)
                self.assertFound(lines["out"], way_out)

    def test_the_registers_found_hold_the_records_bytes(self):
        for name in ("x86-64", "aarch64", "armhf", "shallow_copy", "by_reference", "i386"):
            with self.subTest(name):
                one = run(name)
                lines = found(one)
                way_in, way_out = lines["in"], lines["out"]
                argument = one.argument("before", 0)
                if way_in.kind == "came":
                    data = the_bytes(one, way_in.held)
                    self.assertEqual(data, argument.data[:len(data)])
                    self.assertEqual(way_in.in_registers, len(data))
                # The result's registers hold its fields (padding holds leftovers).
                if way_out.kind == "returned":
                    data = the_bytes(one, way_out.held)
                    for part in way_out.received.layout.fields:
                        self.assertEqual(part.take(data), part.take(way_out.received.data))

    def test_the_places_found_are_the_records_own(self):
        for name in RECORDINGS:
            with self.subTest(name):
                one = run(name)
                lines = found(one)
                way_in, way_out = lines["in"], lines["out"]
                entry = one.travel["entry"]
                if way_in.kind == "slot":
                    self.assertEqual(way_in.slot.address, entry["sp"] + way_in.stack)
                    self.assertEqual(way_in.slot.address, way_in.received.address)
                if way_in.kind in ("itself", "temporary passed"):
                    for place in way_in.holders:
                        self.assertEqual(entry["registers"][place[len("in "):]],
                                         way_in.received.address)
                if way_in.kind == "itself":
                    self.assertEqual(way_in.argument.address, way_in.received.address)
                if way_out.kind == "hidden":
                    self.assertEqual(way_out.address, way_out.stored.address)
                    self.assertEqual(one.travel["back"]["registers"][way_out.holder],
                                     way_out.address)

    def test_a_way_the_bytes_do_not_show_is_not_found(self):
        for name, change, way, expected, says in CHANGED:
            with self.subTest(name=name, change=change.__name__):
                one = run(name, change)
                self.assertFound(found(one)[way], expected)
                self.assertRegex(dict(story(one).tell())[way], says)

    def test_the_findings_in_words(self):
        for name, way, says in WORDS:
            with self.subTest(name=name, way=way):
                self.assertRegex(dict(story(run(name)).tell())[way], says)

    def test_the_registers_shown_are_those_the_lines_name(self):
        for name, way, names in [("x86-64", "in", ["rdi", "rsi"]),
                                 ("x86-64", "out", ["rax", "rdx"]),
                                 ("armhf", "in", ["r1", "r2", "r3"]),
                                 ("armhf", "out", []), ("i386", "in", [])]:
            with self.subTest(name=name, way=way):
                shown = story(run(name)).registers_shown((way,))
                self.assertEqual([held.name for held in shown], names)
        # Where no convention places the record: every way its bytes were seen.
        shown = story(run("x86-64", unplaced)).registers_shown(("in",))
        self.assertEqual([held.name for held in shown], ["rdi", "rsi", "rdx", "rcx"])

    def test_the_byte_order_is_explained_where_registers_are_shown(self):
        little = ("{} is little-endian: a register's lowest byte is the one that goes lowest "
                  "in memory, so its value reads the other way round from the bytes")
        shown = {"x86-64", "aarch64", "armhf", "by_reference", "latin1_by_reference",
                 "shallow_copy"}
        for name in RECORDINGS:
            with self.subTest(name):
                one = run(name)
                note = dict(story(one).tell()).get("note")
                self.assertEqual(note, little.format(ARCHES[one.arch].title)
                                 if name in shown else None)

    def test_the_heading_says_whether_a_copy_travelled(self):
        for name, heading in [("x86-64", "How the copy travelled:"),
                              ("by_reference", "What travelled:")]:
            with self.subTest(name):
                self.assertEqual(story(run(name)).heading, heading)


if __name__ == "__main__":
    unittest.main()
