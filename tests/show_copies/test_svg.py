"""The picture: well-formed SVG whose words are text, the changed bytes marked
and no others, pointers that meet where they hold one address, whatever text
the program had, and no two words on top of each other."""

import re
import unittest
import xml.etree.ElementTree as ElementTree

from recorded import TARGETS, arch, record, run, set_byte
from show_copies.judge import judge
from show_copies.render_svg import render
from show_copies.travel import travel

SVG = "{http://www.w3.org/2000/svg}"
TAGS = {"svg", "title", "desc", "defs", "pattern", "marker", "rect", "line", "path", "circle",
        "g", "text"}


def picture(name, change=None, what="build/dev/byvalue (x86-64 Linux), read by gdb"):
    one = run(name, change)
    return ElementTree.fromstring(render(one, judge(one), travel(one, arch(name)), what)), one


def group(root, key):
    found = [g for g in root.iter(SVG + "g") if g.get("id") == key]
    assert len(found) == 1, key
    return found[0]


def words(element, kind=None):
    return [t.text for t in element.iter(SVG + "text")
            if kind is None or t.get("class") == kind]


def cells(element, kind):
    """The offsets of the cells in element whose class has kind."""
    return {int(r.get("data-at")) for r in element.iter(SVG + "rect")
            if kind in (r.get("class") or "").split()}


class StructureTest(unittest.TestCase):
    def test_every_recording_is_well_formed_and_says_what_it_shows(self):
        for name in TARGETS:
            with self.subTest(name):
                root, one = picture(name)
                self.assertEqual(root.tag, SVG + "svg")
                self.assertLessEqual({e.tag[len(SVG):] for e in root.iter()}, TAGS)
                title, desc = root.find(SVG + "title"), root.find(SVG + "desc")
                self.assertEqual(root.get("aria-labelledby"), title.get("id"))
                self.assertEqual(root.get("aria-describedby"), desc.get("id"))
                self.assertIn("boy, p and boy2 in memory", title.text)
                self.assertIn("boy at 0x%x" % one.boy_before.address, desc.text)
                self.assertGreater(float(root.get("width")), 0)

    def test_each_record_shows_its_address_fields_and_bytes_in_memory_order(self):
        for name, no in [("x86-64", "14 00 00 00"), ("s390x", "00 00 00 14")]:
            root, one = picture(name)
            for moment, variable in [("before", "boy"), ("returning", "p"), ("after", "boy"),
                                     ("after", "boy2")]:
                with self.subTest(name=name, record=variable, moment=moment):
                    shown = group(root, "%s-%s" % (moment, variable))
                    data = one.record(moment, variable).data
                    self.assertEqual(words(shown, "variable"), [variable])
                    self.assertEqual(words(shown, "address"),
                                     ["at 0x%x" % one.record(moment, variable).address])
                    self.assertEqual(words(shown, "field"), ["no", "name", "padding"])
                    self.assertEqual(words(shown, "byte"), re.findall("..", data.hex()))
            self.assertEqual(" ".join(words(group(root, "before-boy"), "byte")[:4]), no)
        verdicts = words(root)
        self.assertIn("boy, p and boy2 have three different addresses", verdicts)
        self.assertEqual(words(root, "verdict"), ["yes", "yes", "yes"])


class MarkTest(unittest.TestCase):
    def test_only_the_fields_bytes_that_differ_from_boys_before_are_marked(self):
        def padding(data):
            # Leftovers in padding differ, and are never marked.
            set_byte(data, "after", "boy2", 15, 0x7f)

        for name, change in [("x86-64", padding), ("by_reference", None),
                             ("odd_record", None), ("s390x", None)]:
            root, one = picture(name, change)
            boy = one.boy_before.data
            padded = {at for part in one.layout.parts if part.is_padding
                      for at in range(part.offset, part.end)}
            for moment in ("before", "returning", "after"):
                for shown in one.moments[moment].records:
                    with self.subTest(name=name, moment=moment, record=shown.variable):
                        drawn = group(root, "%s-%s" % (moment, shown.variable))
                        changed = {at for at, byte in enumerate(shown.data)
                                   if byte != boy[at] and at not in padded}
                        self.assertEqual(cells(drawn, "changed"), changed)
                        self.assertEqual(cells(drawn, "padding"), padded)
        self.assertEqual(cells(group(picture("x86-64")[0], "returning-p"), "changed"),
                         {0, 4, 5, 6, 7, 8, 9, 10})


class PointerTest(unittest.TestCase):
    def arrows(self, root):
        return {a.get("data-from"): a for a in root.iter(SVG + "path")
                if a.get("class") == "arrow"}

    def test_pointers_that_hold_one_address_meet_at_one_box(self):
        cases = [("shallow_copy", True), ("shallow_copy-s390x", True), ("deep_copy", False)]
        for name, shared in cases:
            with self.subTest(name):
                root, one = picture(name)
                arrows = self.arrows(root)
                self.assertEqual(set(arrows), {"before-boy", "returning-p", "after-boy",
                                               "after-boy2"})
                ends = {key: arrow.get("data-to") for key, arrow in arrows.items()}
                self.assertEqual(ends["before-boy"] == ends["returning-p"], shared)
                self.assertEqual(ends["before-boy"], ends["after-boy"])
                for key, arrow in arrows.items():
                    moment, variable = key.split("-")
                    box = group(root, arrow.get("data-to"))
                    pointee = one.record(moment, variable).pointees["name"]
                    self.assertEqual(box.get("data-address"), "0x%x" % pointee.address)
                    # The arrow ends at the box's left edge, at the row of its moment.
                    frame = box.find(SVG + "rect")
                    steps = arrow.get("d").split()      # ... V row-y H box-x
                    self.assertEqual((steps[-4], steps[-2]), ("V", "H"))
                    end_x, end_y = float(steps[-1]), float(steps[-3])
                    self.assertAlmostEqual(end_x, float(frame.get("x")), delta=3)
                    row = [r for r in box.iter(SVG + "rect") if r.get("data-at") == "0"]
                    whens = words(box, "when")
                    at = row[whens.index(one.moments[moment].when + ":")]
                    self.assertLessEqual(float(at.get("y")), end_y)
                    self.assertLessEqual(end_y, float(at.get("y")) + float(at.get("height")))

    def test_what_a_shared_text_held_at_each_moment_is_shown_and_marked(self):
        root, _ = picture("shallow_copy")
        box = group(root, self.arrows(root)["before-boy"].get("data-to"))
        self.assertEqual(words(box, "when"), ["before the call:", "before it returns:",
                                              "after the call:"])
        self.assertEqual(words(box, "value"), ['"John"', '"pelirna"', '"pelirna"'])
        marked = [r.get("data-at") for r in box.iter(SVG + "rect")
                  if "changed" in (r.get("class") or "")]
        self.assertEqual(marked, [str(at) for at in range(8)] * 2)

    def test_a_null_pointer_has_no_arrow(self):
        def null(data):
            for moment in data["moments"]:
                for one in moment["records"]:
                    one["bytes"] = one["bytes"][:16] + "00" * 8
                    one["pointees"]["name"] = {"address": 0, "bytes": None,
                                               "error": "a null pointer"}

        root, _ = picture("shallow_copy", null)
        self.assertEqual(self.arrows(root), {})
        self.assertIn("null", words(group(root, "before-boy"), "value"))


class EscapeTest(unittest.TestCase):
    def test_any_bytes_and_names_come_out_as_text(self):
        hostile = b'<&]]>\x1b\xff"\'\0'

        def change(data):
            data["record"]["name"] = "person<&>"
            data["record"]["leaves"][1]["path"] = "<anonymous>\x07"
            record(data, "before", "boy")["bytes"] = (b"\x14\0\0\0" + hostile + b"\0\0").hex()

        root, _ = picture("x86-64", change, what='build/\udcff<svg onload="x">&amp;')
        boy = group(root, "before-boy")
        self.assertIn('"<&]]>\\x1b\\xff\\"\'"', words(boy, "value"))
        self.assertEqual(words(boy, "field")[1], "<anonymous>\\x07")
        self.assertIn('build/\\xff<svg onload="x">&amp;', root.find(SVG + "title").text)
        self.assertLessEqual({e.tag[len(SVG):] for e in root.iter()}, TAGS)


def box_of(element):
    """Where a <text> lies, from its position, size and length (a monospace
    glyph is 0.6 em wide)."""
    size = float(element.get("font-size"))
    width = len(element.text) * size * 0.6
    x, y = float(element.get("x")), float(element.get("y"))
    if element.get("text-anchor") == "middle":
        x -= width / 2
    return x, y - size * 0.75, x + width, y + size * 0.2


class LegibleTest(unittest.TestCase):
    def test_no_two_words_overlap_and_all_lie_within_the_picture(self):
        def long_values(data):
            data["record"] = {"name": "person", "size": 40, "leaves": [
                {"path": "a_rather_long_field_name[12].inner", "offset": 0, "size": 1,
                 "kind": "int"},
                {"path": "name", "offset": 1, "size": 39, "kind": "chars"}]}
            for moment in data["moments"]:
                for one in moment["records"]:
                    one["bytes"] = (b"\x01" + b'ab\\"\x7f' * 7 + b"abcd").hex()

        for name, change in [(name, None) for name in TARGETS] + [("x86-64", long_values)]:
            with self.subTest(name=name, long=change is not None):
                root, _ = picture(name, change)
                width, height = float(root.get("width")), float(root.get("height"))
                boxes = [box_of(t) for t in root.iter(SVG + "text")]
                for left, top, right, bottom in boxes:
                    self.assertTrue(0 <= left and right <= width and 0 <= top and
                                    bottom <= height, (left, top, right, bottom))
                boxes.sort()
                for at, one in enumerate(boxes):
                    for other in boxes[at + 1:]:
                        if other[0] >= one[2]:
                            break
                        self.assertFalse(other[1] < one[3] and one[1] < other[3],
                                         (one, other))


if __name__ == "__main__":
    unittest.main()
