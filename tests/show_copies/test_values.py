"""What a record holds, walked through its pointers, and when two are the same:
a verdict may rest only on bytes that were read, to their whole extent."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies.values import (BUDGET, CHAIN, TEXT_BOUND, UNREADABLE,  # noqa: E402
                                Recorded, same, walk)

WORD = 8


def part(path, offset, size, kind, **more):
    return dict(path=path, offset=offset, size=size, kind=kind, **more)


def pointer(path, offset, pointee, target=None, type_="char *"):
    return part(path, offset, WORD, "pointer", pointee=pointee, target=target, type=type_)


def address(value):
    return value.to_bytes(WORD, "little")


TYPES = {
    "int": {"name": "int", "size": 4, "parts": [part("", 0, 4, "int", signed=True)]},
    "char *": {"name": "char *", "size": 8, "parts": [pointer("", 0, "text")]},
    "int pointer": {"name": "int pointer", "size": 8,
                    "parts": [pointer("at", 0, "object", "int", "int *")]},
    "named": {"name": "named", "size": 16, "parts": [
        part("no", 0, 4, "int", signed=True), part("padding", 4, 4, "padding"),
        pointer("name", 8, "text")]},
    "big": {"name": "big", "size": 64,
            "parts": [part("a", 0, 60, "bytes"), part("last", 60, 4, "int", signed=True)]},
    "holder": {"name": "holder", "size": 8, "parts": [pointer("big", 0, "object", "big",
                                                              "big *")]},
    "opaque": {"name": "opaque", "size": 8, "parts": [pointer("data", 0, "unknown", None,
                                                              "void *")]},
    "node": {"name": "node", "size": 16, "parts": [part("v", 0, 8, "int", signed=True),
                                                   pointer("next", 8, "object", "node",
                                                           "node *")]},
    "names": {"name": "names", "size": 8, "parts": [pointer("list", 0, "object", "char *",
                                                            "char **")]},
    "tagged": {"name": "tagged", "size": 8, "parts": [part("u", 0, 8, "union",
                                                           pointers=True)]},
    "cursor": {"name": "cursor", "size": 24, "parts": [part("name", 0, 10, "chars"),
                                                       part("padding", 10, 6, "padding"),
                                                       pointer("cur", 16, "text")]},
    "string": {"name": "string", "size": 32, "parts": [
        part("s", 0, 32, "string", data=0, length=8, word=8, unit=1)]},
    "vector": {"name": "vector", "size": 24, "parts": [
        part("v", 0, 24, "vector", start=0, finish=8, word=8, element="int")]},
    "flags": {"name": "flags", "size": 4, "parts": [
        part("a,b", 0, 2, "bits", fields=[{"name": "a", "bit": 0, "size": 3, "signed": False},
                                          {"name": "b", "bit": 3, "size": 7,
                                           "signed": False}]),
        part("padding", 2, 2, "padding")]},
}


def seen(key, at, data, regions=(), extents=None):
    return walk(TYPES, key, at, data, Recorded(list(regions), extents), "little")


def named(text, at=0x1000, no=20):
    """A named record whose name points at text (recorded at 0x5000)."""
    data = no.to_bytes(4, "little") + b"\xaa" * 4 + address(0x5000)
    return seen("named", at, data, [(0x5000, text, None)])


class TextTest(unittest.TestCase):
    def test_a_text_is_read_to_its_terminator_and_compared_whole(self):
        long = b"x" * 44 + b"\0"
        changed = long[:40] + b"Y" + long[41:]
        self.assertIs(same(named(long).value, named(long).value, True), True)
        self.assertIs(same(named(long).value, named(changed).value, True), False)
        self.assertEqual(named(long).reached[0].data, long)

    def test_a_text_not_read_to_its_end_is_unknown(self):
        cases = [
            ("cut short", [(0x5000, b"John", None)], "not read to its end"),
            ("a read that failed", [(0x5000, None, "cannot read the text at 0x5000")],
             "cannot read"),
            ("never read", [], "not read to its end"),
        ]
        for title, regions, why in cases:
            with self.subTest(title):
                data = (20).to_bytes(4, "little") + b"\0" * 4 + address(0x5000)
                found = seen("named", 0x1000, data, regions)
                verdict = same(found.value, named(b"John\0").value, True)
                self.assertIsInstance(verdict, str)
                self.assertIn(why, verdict)

    def test_a_pointer_at_no_readable_memory_says_so(self):
        data = (20).to_bytes(4, "little") + b"\0" * 4 + address(0x10)
        nothing = [(0x10, None, "cannot read the text at 0x10"), (0x10, None, UNREADABLE)]
        one, other = seen("named", 0x1000, data, nothing), seen("named", 0x2000, data, nothing)
        self.assertEqual(one.reached[0].why, UNREADABLE)
        self.assertIs(same(one.value, other.value, True), True)
        # A read that failed at one moment only proves nothing.
        readable = seen("named", 0x1000, data, [(0x10, b"John\0", None)])
        self.assertIn("at one moment only", same(one.value, readable.value, True))

    def test_the_padding_and_no_own_field_are_compared_alike(self):
        one, other = named(b"John\0"), named(b"John\0")
        self.assertIs(same(one.value, other.value, True), True)
        self.assertIs(same(named(b"John\0", no=21).value, one.value, True), False)


class PointeeTest(unittest.TestCase):
    def test_a_typed_pointee_is_read_to_its_type_s_size(self):
        big = bytes(60) + (7).to_bytes(4, "little")
        changed = bytes(60) + (8).to_bytes(4, "little")
        one = seen("holder", 0x1000, address(0x6000), [(0x6000, big, None)])
        other = seen("holder", 0x1000, address(0x6000), [(0x6000, changed, None)])
        self.assertEqual(len(one.reached[0].data), 64)
        self.assertIs(same(one.value, other.value, True), False)

    def test_a_pointee_of_no_known_extent_is_never_the_same(self):
        one = seen("opaque", 0x1000, address(0x6000))
        self.assertIn("void *", same(one.value, one.value, True))
        # A null pointer points at nothing, and so is known.
        null = seen("opaque", 0x1000, address(0))
        self.assertIs(same(null.value, null.value, True), True)

    def test_pointers_are_followed_however_deep(self):
        # A list of five nodes, the last one's value changed.
        def chain(last):
            regions = []
            for i in range(5):
                at = 0x7000 + 0x100 * i
                following = at + 0x100 if i < 4 else 0
                value = last if i == 4 else i
                regions.append((at, value.to_bytes(8, "little") + address(following), None))
            return seen("node", 0x1000, (9).to_bytes(8, "little") + address(0x7000), regions)

        self.assertIs(same(chain(4).value, chain(4).value, True), True)
        self.assertIs(same(chain(4).value, chain(5).value, True), False)
        self.assertEqual([r.path for r in chain(4).reached][:3],
                         ["*next", "*next->next", "*next->next->next"])

    def test_a_pointer_to_pointers_reaches_the_text(self):
        def names(text):
            return seen("names", 0x1000, address(0x6000),
                        [(0x6000, address(0x6100), None), (0x6100, text, None)])

        self.assertIs(same(names(b"Ann\0").value, names(b"Ann\0").value, True), True)
        self.assertIs(same(names(b"Ann\0").value, names(b"Amy\0").value, True), False)
        self.assertEqual([r.path for r in names(b"Ann\0").reached], ["*list", "**list"])

    def test_a_union_that_may_hold_a_pointer_is_unknown(self):
        one = seen("tagged", 0x1000, address(0x6000))
        self.assertIn("union", same(one.value, one.value, True))

    def test_a_cycle_ends_where_the_walk_already_is(self):
        data = (1).to_bytes(8, "little") + address(0x1000)
        one = seen("node", 0x1000, data)
        self.assertEqual(one.value[1][1], ("back", 0, 0))
        self.assertIs(same(one.value, one.value, True), True)

    def test_more_than_show_copies_follows_is_unknown(self):
        chain = [(0x10000 + 16 * i, (i).to_bytes(8, "little") + address(0x10000 + 16 * (i + 1)),
                  None) for i in range(CHAIN + 10)]
        one = seen("node", 0x1000, (0).to_bytes(8, "little") + address(0x10000), chain)
        self.assertIn("more than %d pointers" % CHAIN, same(one.value, one.value, True))
        # A text longer than any learner's, and more elements than the budget.
        huge = seen("named", 0x1000, bytes(8) + address(0x5000),
                    [(0x5000, b"x" * TEXT_BOUND + b"\0", None)])
        self.assertIn("has no end in its first", same(huge.value, huge.value, True))
        self.assertGreater(TEXT_BOUND, 4096)
        elements = BUDGET // 4 + 1
        many = seen("vector", 0x1000, address(0x9000) + address(0x9000 + 4 * elements) +
                    bytes(8), [(0x9000, bytes(4 * elements), None)])
        self.assertIn("more memory than show-copies reads", same(many.value, many.value, False))


class ExtentTest(unittest.TestCase):
    """A pointer into an object the debug information knows (a char array, an
    array of ints): the rest of that object is read and kept too."""

    def text_in_array(self, text):
        data = (20).to_bytes(4, "little") + bytes(4) + address(0x5000)
        return seen("named", 0x1000, data, [(0x5000, text, None)],
                    {0x5000: (0x500a, "main's text")})

    def test_the_rest_of_the_array_is_compared_where_it_is_the_same_memory(self):
        before = self.text_in_array(b"John\0\0\0\0\0\0")
        self.assertEqual(before.reached[0].data, b"John" + bytes(6))
        # Past the terminator only: the same memory changed, though a copy
        # elsewhere with the same characters holds the same text.
        scribbled = self.text_in_array(b"John\0\0\0\0x\0")
        self.assertIs(same(before.value, scribbled.value, True), False)
        self.assertIs(same(before.value, scribbled.value, False), True)
        self.assertIs(same(before.value, self.text_in_array(b"pelirna\0\0\0").value, True),
                      False)

    def ints(self, values, extent=True):
        data = b"".join(value.to_bytes(4, "little") for value in values)
        return seen("int pointer", 0x1000, address(0x6000), [(0x6000, data, None)],
                    {0x6000: (0x6000 + len(data), "main's arr")} if extent else None)

    def test_an_int_in_an_array_is_the_same_only_with_the_rest_of_the_array(self):
        one = self.ints([1, 2, 3])
        pointee = one.value[1][0][2]
        self.assertEqual((pointee[0], pointee[3]), ("extent", "main's arr"))
        self.assertIs(same(one.value, self.ints([1, 2, 3]).value, True), True)
        # The element after the one it points at changed.
        self.assertIs(same(one.value, self.ints([1, 9, 3]).value, True), False)
        # Read whole at one moment only: nothing says the rest stayed.
        self.assertIn("main's arr", same(one.value, self.ints([1], extent=False).value, True))
        # By value (a deep copy elsewhere), the int it points at is what counts.
        self.assertIs(same(one.value, self.ints([1], extent=False).value, False), True)


class InsideTest(unittest.TestCase):
    def test_a_pointer_into_its_own_record_is_compared_by_where_it_points(self):
        def cursor(name, at, offset):
            data = name.ljust(10, b"\0") + bytes(6) + address(at + offset)
            return seen("cursor", at, data)

        one, moved = cursor(b"John", 0x1000, 4), cursor(b"John", 0x2000, 4)
        self.assertIs(same(one.value, moved.value, False), True)
        self.assertIs(same(one.value, cursor(b"John", 0x1000, 5).value, False), False)
        # A byte past the text's end is the record's own byte, and counts.
        self.assertIs(same(one.value, cursor(b"John\0\0\0\0X", 0x1000, 4).value, True), False)


class LibraryTest(unittest.TestCase):
    def test_a_string_is_its_characters_not_its_buffer(self):
        def short(text, spare, at=0x1000):
            # The characters in the string's own buffer, at +16.
            return seen("string", at, address(at + 16) + address(len(text)) +
                        text.ljust(16, b"\0")[:len(text)] + spare)

        def long(text, spare):
            return seen("string", 0x1000, address(0x8000) + address(len(text)) + bytes(16),
                        [(0x8000, text + spare, None)])

        self.assertIs(same(short(b"John", b"\0" * 12).value,
                           short(b"John", b"\0\x55" * 6, 0x3000).value, False), True)
        self.assertIs(same(short(b"John", bytes(12)).value, short(b"Jane", bytes(12)).value,
                           False), False)
        sixteen = b"a string of 16 c"
        self.assertIs(same(long(sixteen, b"\0stale").value, long(sixteen, b"\0other").value,
                           False), True)
        self.assertIs(same(long(sixteen, b"").value, long(sixteen[:-1] + b"X", b"").value,
                           False), False)

    def test_a_vector_is_its_elements(self):
        def vector(values):
            data = b"".join((v).to_bytes(4, "little") for v in values)
            return seen("vector", 0x1000, address(0x9000) + address(0x9000 + len(data)) +
                        address(0x9000 + len(data) + 8), [(0x9000, data, None)])

        self.assertIs(same(vector([1, 2, 3]).value, vector([1, 2, 3]).value, False), True)
        self.assertIs(same(vector([1, 2, 3]).value, vector([1, 2, 4]).value, False), False)
        self.assertIs(same(vector([1, 2]).value, vector([1, 2, 3]).value, False), False)

    def test_bit_fields_are_compared_by_their_own_bits(self):
        # a = 5, b = 9; the byte's top bits belong to no field.
        low = 5 | (9 << 3)
        one = seen("flags", 0x1000, bytes([low & 0xff, low >> 8, 0, 0]))
        stray = seen("flags", 0x1000, bytes([low & 0xff, (low >> 8) | 0x80, 0, 0]))
        other = seen("flags", 0x1000, bytes([(6 | (9 << 3)) & 0xff, low >> 8, 0, 0]))
        self.assertEqual(one.value[1][0], ("bits", (5, 9)))
        self.assertIs(same(one.value, stray.value, True), True)
        self.assertIs(same(one.value, other.value, True), False)


class SameTest(unittest.TestCase):
    def test_identity_counts_addresses_and_a_known_difference_wins(self):
        deep = named(b"John\0", at=0x1000)
        moved = seen("named", 0x2000, (20).to_bytes(4, "little") + bytes(4) + address(0x5100),
                     [(0x5100, b"John\0", None)])
        self.assertIs(same(deep.value, moved.value, False), True)
        self.assertIs(same(deep.value, moved.value, True), False)
        unknown = ("object", (("unknown", "why"), ("bytes", b"a")))
        self.assertIs(same(unknown, ("object", (("bytes", b"x"), ("bytes", b"b"))), True), False)
        self.assertEqual(same(unknown, ("object", (("bytes", b"x"), ("bytes", b"a"))), True),
                         "why")


if __name__ == "__main__":
    unittest.main()
