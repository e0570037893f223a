"""How the copy travelled, told from each target's recorded registers and
memory, and nothing told that the bytes do not show."""

import unittest

from recorded import RECORDINGS, record, run, set_byte
from show_copies.arches import ARCHES
from show_copies.travel import travel

HEX = r"\(0x[0-9a-f]+\)"
AT = r"0x[0-9a-f]+"
OWN = r"in modify_by_value's own frame"
STORED = r"; the routine stored them at %s, %s: that is p$" % (AT, OWN)
LITTLE = ("{} is little-endian: a register's lowest byte is the one that goes lowest "
          "in memory, so its value reads the other way round from the bytes")


def came(*registers):
    return r"^boy's 16 bytes came in %s and %s %s" % (
        ", ".join("%s %s" % (name, HEX) for name in registers[:-1]), registers[-1], HEX)


def returned(one, two, what="them"):
    return r"^the routine returned p's 16 bytes in %s %s and %s %s; main stored %s in boy2$" \
        % (one, HEX, two, HEX, what)


def hidden(where, held):
    return (r"^the routine wrote the result through a hidden pointer that main passed %s: "
            r"%s, boy2's own address \(%s held it on the return\)$" % (where, AT, held))


def temporary(register, then=": that temporary is p$"):
    return r"^main made a copy of boy in a temporary at %s in main's frame and passed its " \
           r"address in %s%s" % (AT, register, then)


SLOT = r"^boy's 16 bytes were on the stack at sp\+8 %s, in main's frame: that stack slot is p$" \
    % HEX
ITSELF = r"^main passed boy's own address %s in rdi: p is boy itself, not a copy$" % HEX

# Each recording: how the copy came in, how the result went out, and whether
# the byte order is explained (where register values are shown).
CASES = {
    "x86-64": (came("rdi", "rsi") + STORED, returned("rax", "rdx"), LITTLE),
    "aarch64": (came("x0", "x1") + STORED, returned("x0", "x1"), LITTLE),
    "armhf": (came("r1", "r2", "r3") + r", and the last 4 on the stack at sp %s, in main's "
              r"frame; the routine stored the registers' 12 bytes just below them, so that "
              r"p's 16 bytes lie together at %s, partly %s and partly in main's frame$"
              % (HEX, AT, OWN), hidden("in r0", "r0"), LITTLE),
    "i386": (SLOT, hidden(r"on the stack at sp\+4", "eax"), None),
    "windows-x86": (SLOT, hidden(r"on the stack at sp\+4", "eax"), None),
    "s390x": (temporary("r3"), hidden("in r2", "r2"), None),
    "by_reference": (ITSELF, returned("rax", "rdx"), LITTLE),
    "latin1_by_reference": (ITSELF, returned("rax", "rdx"), LITTLE),
    # GCC stores the fields of a shallow person, not the padding between them.
    "shallow_copy": (came("rdi", "rsi") + STORED, returned("rax", "rdx", "p's fields"), LITTLE),
    "shallow_copy-s390x": (temporary("r3", r"; the routine copied that to %s, %s: that is p$"
                                     % (AT, OWN)), hidden("in r2", "r2"), None),
    "deep_copy": (temporary("rsi"), hidden("in rdi", "rax"), None),
    "odd_record": (r"^boy's 64 bytes were on the stack at sp\+8 %s, in main's frame: that "
                   r"stack slot is p$" % HEX, hidden("in rdi", "rax"), None),
    "string_name": (temporary("rsi"), hidden("in rdi", "rax"), None),
}


def told(one):
    return dict(travel(one, ARCHES[one.arch]).tell())


class TravelTest(unittest.TestCase):
    def test_the_table_holds_every_recording(self):
        self.assertEqual(sorted(CASES), RECORDINGS)

    def test_each_recording_tells_the_way_in_and_back(self):
        for name, (way_in, way_out, note) in CASES.items():
            with self.subTest(name):
                one = run(name)
                lines = told(one)
                self.assertEqual(sorted(lines), sorted(["in", "out"] + ["note"] * bool(note)))
                self.assertRegex(lines["in"], way_in)
                self.assertRegex(lines["out"], way_out)
                # The note names the machine the program ran on.
                self.assertEqual(lines.get("note"),
                                 note.format(ARCHES[one.arch].title) if note else None)

    def test_the_heading_says_whether_a_copy_travelled(self):
        for name, heading in [("x86-64", "How the copy travelled:"),
                              ("by_reference", "What travelled:")]:
            with self.subTest(name):
                one = run(name)
                self.assertEqual(travel(one, ARCHES[one.arch]).heading, heading)

    def test_a_way_the_bytes_do_not_show_is_not_told(self):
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

        def after(data):
            return next(found for found in data["moments"] if found["name"] == "after")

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

        unclear = "^how the result went back is not clear from the registers and memory at " \
                  "the return$"
        # (the recording, the change, the line, what it must not say, what it says)
        cases = [
            ("x86-64", wiped, "in", "came in", r"^at the routine's entry rdi \(0x0+\) and rsi "
             r"\(0x0+\), where this machine's calling convention puts them, did not hold boy's "
             r"16 bytes; p is at %s, %s$" % (AT, OWN)),
            # A parameter before the record takes rdi, whose bytes are boy's
            # by chance: the record's place is rsi and rdx.
            ("x86-64", key_first, "in", "came in", r"^at the routine's entry rsi %s and rdx "
             r"%s, where this machine's calling convention puts them, did not hold boy's 16 "
             r"bytes; p is at %s, %s$" % (HEX, HEX, AT, OWN)),
            # Where no place is known for every parameter, the bytes are told
            # where they were, and not as the way they came.
            ("x86-64", unplaced, "in", "came in", r"^at the routine's entry boy's fields lay "
             r"in 2 places: rdi %s and rsi %s; rdx %s and rcx %s; show-copies cannot tell "
             r"where this machine's calling convention puts every parameter of this call, so "
             r"it does not say that they came any of these ways; p is at %s, %s$"
             % (HEX, HEX, HEX, HEX, AT, OWN)),
            ("x86-64", in_floats([("x", 0), ("y", 8)]), "in", "came in",
             r"^at the routine's entry xmm2 %s and xmm3 %s held boy's 16 bytes; show-copies "
             r"cannot tell where" % (HEX, HEX)),
            # alignas(16) around one double: its second eightbyte is padding
            # alone, which no register carries.
            ("x86-64", in_floats([("x", 0)]), "in", "rdi",
             r"^at the routine's entry xmm2 %s held boy's fields; show-copies cannot tell" % HEX),
            ("x86-64", arrived_other, "in", "the routine stored them",
             came("rdi", "rsi") + "; p is at %s, %s$" % (AT, OWN)),
            ("s390x", narrow("r3"), "in", "did not hold",
             r"^boy's 4 bytes came in r3 \(0xdeadbeef00000014\); the routine stored them at "
             r"%s" % AT),
            ("s390x", narrow("stack"), "in", "did not hold",
             r"^boy's 4 bytes were on the stack at sp\+164 %s, in main's frame; the routine "
             r"copied them to %s" % (HEX, AT)),
            ("i386", unwritten, "out", "wrote the result through", unclear),
            ("windows-x86", unwritten, "out", "wrote the result through", unclear),
            ("s390x", unwritten, "out", "wrote the result through", unclear),
            ("s390x", not_boys, "in", "a copy of boy",
             r"^main passed p's address \(%s, in main's frame\) in r3$" % AT),
            ("deep_copy", not_boys, "in", "a copy of boy",
             r"^main passed p's address \(%s, in main's frame\) in rsi$" % AT),
            ("x86-64", garbled, "out", "returned p's", unclear),
            ("x86-64", stored_other, "out", "stored them in boy2",
             r"^the routine returned p's 16 bytes in rax %s and rdx %s; boy2 does not hold "
             r"them after the call$" % (HEX, HEX)),
            ("x86-64", through_temporary, "out", "stored them in boy2",
             r"; main stored them in a temporary at %s in main's frame, then copied it into "
             r"boy2$" % AT),
            ("x86-64", by_a_call, "out", "stored them in boy2",
             r"; main stored them in a temporary at %s in main's frame, then copied it into "
             r"boy2 with person::operator=$" % AT),
            ("x86-64", through_a_pointer, "out", "stored them in boy2",
             r"; main then wrote through an address that show-copies cannot follow, so it "
             r"does not say where main stored them$"),
            ("x86-64", only_no, "out", "stored them in boy2", r"; main stored 4 of their "
             r"bytes in boy2$"),
            ("armhf", stack_changed(0), "in", "came in", r"^at the routine's entry r1 %s, r2 %s "
             r"and r3 %s and the stack at sp, where this machine's calling convention puts "
             r"them, did not hold boy's 16 bytes" % (HEX, HEX, HEX)),
            ("i386", stack_changed(8), "in", "boy's 16 bytes",
             r"^p's bytes were on the stack at sp\+8 %s, in main's frame: that stack slot is p$"
             % HEX),
        ]
        for name, change, way, claim, says in cases:
            with self.subTest(name=name, change=change.__name__):
                line = told(run(name, change))[way]
                self.assertNotIn(claim, line)
                self.assertRegex(line, says)


if __name__ == "__main__":
    unittest.main()
