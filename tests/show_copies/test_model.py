"""The moment model: layouts with their padding, and values read from bytes."""

import unittest

from recorded import moments, run
from show_copies.model import Layout, Run, value


def parts(layout):
    return [(part.path, part.offset, part.size, part.kind) for part in layout.parts]


class LayoutTest(unittest.TestCase):
    def test_padding_is_found_between_and_after_the_fields(self):
        cases = [
            ("x86-64", [("no", 0, 4, "int"), ("name", 4, 10, "chars"),
                        ("padding", 14, 2, "padding")]),
            ("shallow_copy", [("no", 0, 4, "int"), ("padding", 4, 4, "padding"),
                              ("name", 8, 8, "pointer")]),
        ]
        for name, expected in cases:
            with self.subTest(name):
                self.assertEqual(parts(run(name).layout), expected)

    def test_bit_fields_that_share_bytes_become_one_part(self):
        layout = Layout("person", 8, [
            {"path": "a", "offset": 0, "size": 1, "kind": "bits"},
            {"path": "b", "offset": 0, "size": 2, "kind": "bits"},
            {"path": "no", "offset": 4, "size": 4, "kind": "int"},
        ])
        self.assertEqual(parts(layout), [("b,a", 0, 2, "bits"), ("padding", 2, 2, "padding"),
                                         ("no", 4, 4, "int")])

    def test_a_part_of_no_bytes_is_left_out_and_folds_nothing(self):
        # std::string's pointer shares its address with the empty allocator.
        layout = Layout("person", 24, [
            {"path": "no", "offset": 0, "size": 4, "kind": "int"},
            {"path": "name.<allocator>", "offset": 4, "size": 0, "kind": "bytes"},
            {"path": "name.<hider>", "offset": 8, "size": 0, "kind": "bytes"},
            {"path": "name.p", "offset": 8, "size": 8, "kind": "pointer",
             "target": {"kind": "text", "size": 1, "type": "char"}},
            {"path": "name.length", "offset": 16, "size": 8, "kind": "int"},
        ])
        self.assertEqual(parts(layout), [("no", 0, 4, "int"), ("padding", 4, 4, "padding"),
                                         ("name.p", 8, 8, "pointer"),
                                         ("name.length", 16, 8, "int")])
        self.assertEqual([part.path for part in layout.pointers], ["name.p"])

    def test_nested_parts_belong_to_their_top_field(self):
        self.assertEqual(run("odd_record").layout.tops(),
                         ["no", "name", "born", "pets", "scores", "active", "label", "greet",
                          "town"])


class ValueTest(unittest.TestCase):
    def test_values_are_read_in_the_targets_byte_order(self):
        for name, raw in [("x86-64", "14000000"), ("s390x", "00000014")]:
            with self.subTest(name):
                boy = run(name).boy_before
                self.assertEqual(boy.data[:4].hex(), raw)
                self.assertEqual(value(run(name).layout.parts[0], boy.data, run(name).endian),
                                 20)

    def test_text_ends_at_its_terminator(self):
        one = run("x86-64")
        self.assertEqual(value(one.layout.parts[1], one.boy_before.data, "little"), b"John")

    def test_a_run_without_every_moment_is_refused(self):
        data = moments("x86-64")
        data["moments"] = [m for m in data["moments"] if m["name"] != "after"]
        with self.assertRaises(ValueError):
            Run(data)


if __name__ == "__main__":
    unittest.main()
