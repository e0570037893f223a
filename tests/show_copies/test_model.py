"""The moment model: layouts with their padding, values read in each byte
order, and a recording that is not whole refused with what is wrong with it."""

import unittest

from recorded import RECORDINGS, part, record, run, set_byte
from show_copies.model import Broken, Layout, Run
from show_copies.words import value_words


def rows(layout):
    return [(one.path, one.offset, one.size, one.kind) for one in layout.parts]


def field(name, bit, size):
    return {"name": name, "bit": bit, "size": size, "signed": False}


class LayoutTest(unittest.TestCase):
    def test_padding_lies_between_and_after_the_fields(self):
        cases = [
            ("x86-64", [("no", 0, 4, "int"), ("name", 4, 10, "chars"),
                        ("padding", 14, 2, "padding")]),
            ("shallow_copy", [("no", 0, 4, "int"), ("padding", 4, 4, "padding"),
                              ("name", 8, 8, "pointer")]),
            ("string_name", [("no", 0, 4, "int"), ("padding", 4, 4, "padding"),
                             ("name", 8, 32, "string")]),
        ]
        for name, expected in cases:
            with self.subTest(name):
                layout = run(name).parameters[0].layout
                self.assertEqual(rows(layout), expected)
                self.assertEqual([one.path for one in layout.fields],
                                 [path for path, _, _, kind in expected if kind != "padding"])

    def test_every_recorded_layout_covers_its_record_in_memory_order(self):
        for name in RECORDINGS:
            with self.subTest(name):
                for layout in run(name).layouts.values():
                    ends = [0] + [one.end for one in layout.parts]
                    self.assertEqual([one.offset for one in layout.parts], ends[:-1])
                    self.assertEqual(ends[-1], layout.size)

    def test_a_nested_part_belongs_to_its_top_field(self):
        layout = run("odd_record").parameters[0].layout
        self.assertEqual([(one.offset, one.size) for one in layout.parts if one.is_padding],
                         [(17, 1), (21, 1), (25, 3), (41, 3)])
        self.assertEqual(layout.tops(), ["no", "name", "born", "pets", "scores", "active",
                                         "label", "greet", "town"])
        # Only text and objects lie outside the record: code does not count.
        self.assertEqual([one.path for one in layout.fields if one.reaches], ["town"])

    def test_tops_leave_out_the_vtable_pointer_and_name_bit_fields_one_by_one(self):
        layout = Layout("shape", {"name": "shape", "size": 24, "parts": [
            {"path": "_vptr.shape", "offset": 0, "size": 8, "kind": "vptr"},
            {"path": "a,b", "offset": 8, "size": 1, "kind": "bits",
             "fields": [field("a", 0, 3), field("b", 3, 4)]},
            {"path": "inner.c,inner.d", "offset": 9, "size": 1, "kind": "bits",
             "fields": [field("inner.c", 0, 2), field("inner.d", 2, 2)]},
            {"path": "padding", "offset": 10, "size": 2, "kind": "padding"},
            {"path": "no", "offset": 12, "size": 4, "kind": "int", "signed": True},
            {"path": "next", "offset": 16, "size": 8, "kind": "pointer", "pointee": "object",
             "target": "shape", "type": "shape *"}]})
        self.assertEqual(layout.tops(), ["a", "b", "inner", "no", "next"])
        self.assertEqual([one.path for one in layout.pointers], ["next"])


class ValueTest(unittest.TestCase):
    def test_a_scalar_is_read_in_the_targets_byte_order(self):
        def one(kind, size, **more):
            return Layout("t", {"name": "t", "size": size, "parts": [
                dict(path="v", offset=0, size=size, kind=kind, **more)]}).parts[0]

        cases = [
            (one("int", 4, signed=True), "f9ffffff", "little", "-7"),
            (one("int", 4, signed=True), "fffffff9", "big", "-7"),
            (one("int", 4, signed=False), "f9ffffff", "little", "4294967289"),
            (one("int", 2, signed=True), "07cf", "big", "1999"),
            (one("bool", 1), "01", "big", "true"),
            (one("float", 4), "0000c03f", "little", "1.5"),
            (one("float", 8), "3ff8000000000000", "big", "1.5"),
            (one("pointer", 8, pointee="text", target=None, type="char *"),
             "00000040028031ce", "big", "0x40028031ce"),
            (one("chars", 6), "4a6f686e0041", "little", '"John"'),
            (one("chars", 4), "4a6f686e", "little", '"John" (no terminator)'),
            (one("float", 2), "3c00", "little", ""),
        ]
        for part_, raw, endian, expected in cases:
            with self.subTest(kind=part_.kind, raw=raw, endian=endian):
                self.assertEqual(value_words(part_, bytes.fromhex(raw), None, "t", endian),
                                 expected)

    def test_each_target_reads_boys_no_from_its_own_bytes(self):
        cases = [("x86-64", "14000000"), ("i386", "14000000"), ("aarch64", "14000000"),
                 ("armhf", "14000000"), ("windows-x86", "14000000"), ("s390x", "00000014"),
                 ("shallow_copy-s390x", "00000014")]
        for name, raw in cases:
            with self.subTest(name):
                one = run(name)
                boy = one.argument("before", 0)
                no, _ = boy.part_values()[0]
                self.assertEqual(boy.data[:4].hex(), raw)
                self.assertEqual(value_words(no, no.take(boy.data), None, boy.variable,
                                             one.endian), "20")

    def test_a_pointer_is_followed_in_the_targets_byte_order(self):
        for name in ("shallow_copy", "shallow_copy-s390x"):
            with self.subTest(name):
                boy = run(name).argument("before", 0)
                _, name_ = boy.part_values()[1]
                self.assertEqual(name_[0], "ptr")
                self.assertEqual(name_[2], ("text", b"John"))
                self.assertEqual([region.address for region in boy.reached], [name_[1]])

    def test_bit_fields_are_counted_from_the_targets_first_bit(self):
        def bits(data):
            part(data, "no").update(kind="bits", fields=[field("a", 0, 3), field("b", 3, 5)])
            set_byte(data, "before", "boy", 0, 0xb5)
            set_byte(data, "before", "boy", 3, 0)

        # 0xb5 is 1011 0101: the first field is its lowest bits on a little-endian
        # target and its highest on a big-endian one.
        for name, expected in [("x86-64", (5, 22)), ("s390x", (5, 21))]:
            with self.subTest(name):
                boy = run(name, bits).argument("before", 0)
                self.assertEqual(boy.value[1][0], ("bits", expected))


def extra_record(data):
    returning = [m for m in data["moments"] if m["name"] == "returning"][0]
    returning["records"].append(dict(record(data, "returning", "p"), index=1, variable="q"))


def other_type(data):
    data["types"]["other"] = {"name": "other", "size": 16, "parts": [
        {"path": "no", "offset": 0, "size": 4, "kind": "int", "signed": True},
        {"path": "rest", "offset": 4, "size": 12, "kind": "padding"}]}
    record(data, "after", "boy")["type"] = "other"


def moment_named(data, name, new):
    [m for m in data["moments"] if m["name"] == name][0]["name"] = new


# (what is wrong, the recording, the change, words of the message)
BROKEN = [
    ("another version", "x86-64", lambda d: d.update(version=1),
     "the recording is of version 1; this show-copies reads version 4"),
    ("an argument not read as the call returned", "x86-64",
     lambda d: record(d, "after", "boy").pop("returned"),
     "the moment after does not show boy as the call returned"),
    ("a named argument said to be converted", "x86-64",
     lambda d: d["parameters"][0].update({"from": "n"}),
     "parameter 0 is made from something other than a temporary's source"),
    ("an access to memory of no kind", "x86-64",
     lambda d: next(m for m in d["moments"] if m["name"] == "after").update(
         accesses=[["jump", 0, 8]]),
     "the moment after holds accesses to memory that are not whole"),
    ("no calls after the call", "x86-64",
     lambda d: next(m for m in d["moments"] if m["name"] == "after").pop("calls"),
     "the moment after has no calls"),
    ("no byte order", "x86-64", lambda d: d["target"].update(endian="middle"),
     "the target's byte order is middle"),
    ("registers of no width", "x86-64", lambda d: d["target"].update(word=0),
     "the target's registers are 0 bytes wide"),
    ("a kind of part it does not know", "x86-64",
     lambda d: part(d, "name").update(kind="wide"), "type person has a part of kind wide"),
    ("parts over each other", "x86-64", lambda d: part(d, "name").update(offset=2),
     "type person's part name lies outside it or over another"),
    ("a part past its type's end", "x86-64", lambda d: part(d, "padding").update(size=3),
     "type person's part padding lies outside it"),
    ("a pointer at a type it lacks", "deep_copy",
     lambda d: part(d, "name").update(pointee="object", target="node"),
     "type person's part name names a type the recording lacks"),
    ("a pointer at what it cannot say", "deep_copy",
     lambda d: part(d, "name").update(pointee="anything"),
     "type person's pointer name points at anything"),
    ("a string whose length lies outside it", "string_name",
     lambda d: part(d, "name").update(length=28), "type person's part name keeps its words"),
    ("a string of words of no bytes", "string_name", lambda d: part(d, "name").update(word=0),
     "type person's part name keeps its words outside it"),
    ("a bit-field outside its part", "x86-64",
     lambda d: part(d, "no").update(kind="bits", fields=[field("a", 30, 3)]),
     "type person's part no has a bit-field a that lies outside it"),
    ("a record of a type it lacks", "x86-64",
     lambda d: record(d, "before", "boy").update(type="node"),
     "the moment before's boy is of a type the recording lacks"),
    ("bytes that are not hex", "x86-64",
     lambda d: record(d, "before", "boy").update(bytes="zz" * 16),
     "the moment before's bytes is not hex"),
    ("bytes too few", "x86-64",
     lambda d: record(d, "after", "boy2").update(bytes="00" * 15),
     "the moment after's boy2 holds 15 bytes, not its type's 16"),
    ("an address below zero", "x86-64", lambda d: record(d, "after", "boy").update(address=-16),
     "the moment after's address is no address of the target"),
    ("an address past the target's", "i386",
     lambda d: record(d, "before", "boy").update(address=1 << 32),
     "the moment before's address is no address of the target"),
    ("a moment missing", "x86-64",
     lambda d: d.update(moments=[m for m in d["moments"] if m["name"] != "after"]),
     "the recording has no moment after"),
    ("a moment it does not know", "x86-64", lambda d: moment_named(d, "arrived", "later"),
     "the recording has a moment later"),
    ("a moment twice", "x86-64", lambda d: moment_named(d, "arrived", "returning"),
     "the recording has the moment returning twice"),
    ("a record in another moment's role", "x86-64",
     lambda d: record(d, "after", "boy2").update(role="parameter", index=0),
     "the moment after shows boy2, a record in the role parameter"),
    ("a record of a parameter it lacks", "x86-64", extra_record,
     "the moment returning shows q as the record of no parameter"),
    ("an argument of another type than its parameter's", "x86-64", other_type,
     "the moment after shows boy as a other, not as its parameter's person"),
    ("an argument shown once", "x86-64",
     lambda d: [m for m in d["moments"] if m["name"] == "after"][0]["records"].pop(0),
     "the recording does not show boy after the call"),
    ("a result of a parameter it lacks", "x86-64", lambda d: d["result"].update(returns=1),
     "the result names a parameter the recording lacks"),
    ("a register that is no number", "x86-64",
     lambda d: d["travel"]["entry"]["registers"].update(rdi="0x14"),
     "the travel facts at the entry hold a register that is not a number"),
    ("a register wider than the target's", "i386",
     lambda d: d["travel"]["back"]["registers"].update(eax=1 << 32),
     "the travel facts at the back hold a register that is not a number that fits"),
    ("an end it does not know", "x86-64", lambda d: d.update(ended={"how": "vanished"}),
     "the run ended as vanished"),
]


class BrokenTest(unittest.TestCase):
    def test_a_recording_that_is_not_whole_is_refused_with_what_is_wrong(self):
        for what, name, change, words in BROKEN:
            with self.subTest(what):
                with self.assertRaises(Broken) as caught:
                    run(name, change)
                self.assertIn(words, str(caught.exception))

    def test_what_is_not_an_object_is_refused(self):
        for data in ([], None, "x86-64"):
            with self.subTest(data=data):
                with self.assertRaisesRegex(Broken, "the recording is not a JSON object"):
                    Run(data)


if __name__ == "__main__":
    unittest.main()
