"""The picture: well-formed SVG whose words are text, each record's address,
fields and bytes in memory order, only the bytes compared and found
different marked (as the text report marks them), pointers that end in one
box where they hold one address, and no two words on top of each other."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from recorded import RECORDINGS, seen
from test_render import expected_marks, hostile, padding_leftovers, to_an_object, to_bits
from show_copies.render_svg import render
from show_copies.words import columns

SVG = "{http://www.w3.org/2000/svg}"
TAGS = {"svg", "title", "desc", "defs", "pattern", "marker", "rect", "line", "path", "circle",
        "g", "text"}


def picture(name, change=None):
    one = seen(name, change)
    return ElementTree.fromstring(render(one)), one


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


def squeeze(text):
    return " ".join(text.split())


def arrows(root):
    return {a.get("data-from"): a for a in root.iter(SVG + "path") if a.get("class") == "arrow"}


def box_rows(box):
    """The cells of each row of a pointee's box, in order: changed (True),
    the same (False), or not read at the moment compared with (None)."""
    rows = []
    for cell in box.iter(SVG + "rect"):
        if cell.get("data-at") is None:
            continue
        if cell.get("data-at") == "0":
            rows.append([])
        classes = cell.get("class").split()
        rows[-1].append(True if "changed" in classes else None if "unread" in classes
                        else False)
    return rows


class StructureTest(unittest.TestCase):
    def test_every_recording_is_well_formed_and_says_what_it_shows(self):
        for name in RECORDINGS:
            with self.subTest(name):
                root, one = picture(name)
                self.assertEqual(root.tag, SVG + "svg")
                self.assertLessEqual({e.tag[len(SVG):] for e in root.iter()}, TAGS)
                title, desc = root.find(SVG + "title"), root.find(SVG + "desc")
                self.assertEqual(root.get("aria-labelledby"), title.get("id"))
                self.assertEqual(root.get("aria-describedby"), desc.get("id"))
                self.assertIn("in memory: one run of %s" % one.what, title.text)
                for moment in one.run.moments.values():
                    for record in moment.records:
                        self.assertIn("%s at 0x%x" % (record.variable, record.address),
                                      desc.text)
                # The words are text: every verdict reads from the <text>s.
                shown = squeeze(" ".join(words(root)))
                for verdict in one.judgement.verdicts:
                    self.assertIn(("yes " if verdict.holds else "NO ") + squeeze(verdict.claim),
                                  shown)

    def test_each_record_shows_its_address_fields_and_bytes_in_memory_order(self):
        for name, no in [("x86-64", "14 00 00 00"), ("s390x", "00 00 00 14"),
                         ("shallow_copy", "14 00 00 00"), ("odd_record", "14 00 00 00")]:
            root, one = picture(name)
            for moment in ("before", "returning", "after"):
                for record in one.run.moments[moment].records:
                    with self.subTest(name=name, moment=moment, record=record.variable):
                        shown = group(root, "%s-%s" % (moment, record.variable))
                        self.assertEqual(words(shown, "variable"), [record.variable])
                        self.assertEqual(words(shown, "address"), ["at 0x%x" % record.address])
                        self.assertEqual(words(shown, "field"),
                                         [part.path for part in record.layout.parts])
                        self.assertEqual(words(shown, "byte"), re.findall("..",
                                                                          record.data.hex()))
            self.assertEqual(" ".join(words(group(root, "before-boy"), "byte")[:4]), no)


class MarkTest(unittest.TestCase):
    def test_only_the_bytes_compared_and_found_different_are_marked(self):
        cases = [(name, None) for name in RECORDINGS] + [
            ("x86-64", padding_leftovers), ("shallow_copy", to_an_object), ("x86-64", to_bits)]
        for name, change in cases:
            root, one = picture(name, change)
            boxes = {}
            for moment in ("before", "returning", "after"):
                for record in one.run.moments[moment].records:
                    with self.subTest(name=name, change=change and change.__name__,
                                      moment=moment, record=record.variable):
                        drawn = group(root, "%s-%s" % (moment, record.variable))
                        own, reached = expected_marks(one.run, moment, record)
                        self.assertEqual(cells(drawn, "changed"),
                                         {at for at, mark in enumerate(own) if mark})
                        self.assertEqual(cells(drawn, "padding"),
                                         {at for part in record.layout.parts if part.is_padding
                                          for at in range(part.offset, part.end)})
                    for region in record.reached:
                        if region.path in ("*" + part.path for part in record.layout.pointers):
                            # A box has a row for each moment, as the first
                            # record of that moment to point at it saw it.
                            rows = boxes.setdefault(region.address, {})
                            rows.setdefault(moment, reached[region.path])
            for address, rows in boxes.items():
                with self.subTest(name=name, change=change and change.__name__,
                                  box="0x%x" % address):
                    self.assertEqual(box_rows(group(root, "pointee-%x" % address)),
                                     list(rows.values()))

    def test_the_shallow_copys_text_is_marked_where_both_texts_have_a_byte(self):
        root, _ = picture("shallow_copy")
        box = group(root, arrows(root)["before-boy"].get("data-to"))
        self.assertEqual(words(box, "when"), ["before the call:", "before it returns:",
                                              "after the call:"])
        self.assertEqual(words(box, "value"), ['"John"', '"pelirna"', '"pelirna"'])
        # "pelirna\0" against "John\0": its last three bytes were not read then.
        self.assertEqual(box_rows(box), [[False] * 5, [True] * 5 + [None] * 3,
                                         [True] * 5 + [None] * 3])


class PointerTest(unittest.TestCase):
    def test_pointers_that_hold_one_address_end_in_one_box(self):
        # (recording, the records whose pointers end in each box)
        cases = [("shallow_copy", [{"before-boy", "returning-p", "after-boy", "after-boy2"}]),
                 ("shallow_copy-s390x", [{"before-boy", "returning-p", "after-boy",
                                          "after-boy2"}]),
                 # Each copy of a deep copy has a text of its own.
                 ("deep_copy", [{"before-boy", "after-boy"}, {"returning-p"}, {"after-boy2"}])]
        for name, meeting in cases:
            with self.subTest(name):
                root, one = picture(name)
                found = {}
                for key, arrow in arrows(root).items():
                    found.setdefault(arrow.get("data-to"), set()).add(key)
                self.assertEqual(sorted(found.values(), key=sorted), sorted(meeting, key=sorted))
                for key, arrow in arrows(root).items():
                    moment, variable = key.split("-")
                    record = [r for r in one.run.moments[moment].records
                              if r.variable == variable][0]
                    box = group(root, arrow.get("data-to"))
                    self.assertEqual(box.get("data-address"), "0x%x" % record.reached[0].address)
                    # The arrow ends at the box's left edge, at its moment's row.
                    frame = box.find(SVG + "rect")
                    steps = arrow.get("d").split()      # ... V row-y H box-x
                    self.assertEqual((steps[-4], steps[-2]), ("V", "H"))
                    end_x, end_y = float(steps[-1]), float(steps[-3])
                    self.assertAlmostEqual(end_x, float(frame.get("x")), delta=3)
                    starts = [r for r in box.iter(SVG + "rect") if r.get("data-at") == "0"]
                    at = starts[words(box, "when").index(one.run.moments[moment].when + ":")]
                    self.assertLessEqual(float(at.get("y")), end_y)
                    self.assertLessEqual(end_y, float(at.get("y")) + float(at.get("height")))
                # Each arrow climbs or falls in a channel of its own, far enough
                # from the next one for the eye to follow it.
                channels = sorted(float(a.get("d").split()[-5]) for a in
                                  arrows(root).values())
                self.assertTrue(all(b - a >= 14 for a, b in zip(channels, channels[1:])),
                                channels)

    def test_a_null_pointer_has_no_arrow(self):
        def null(data):
            for moment in data["moments"]:
                for record in moment["records"]:
                    record["bytes"] = record["bytes"][:16] + "00" * 8
                    record["regions"] = []

        root, _ = picture("shallow_copy", null)
        self.assertEqual(arrows(root), {})
        self.assertIn("null", words(group(root, "before-boy"), "value"))


class EscapeTest(unittest.TestCase):
    def test_any_bytes_and_names_come_out_as_text(self):
        def change(data):
            hostile(data)
            for moment in data["moments"]:
                for record in moment["records"]:
                    if moment["name"] == "before":
                        record["bytes"] = (b"\x14\0\0\0" + b'<&]]>\x1b\xff"\'\0' +
                                           b"\0\0").hex()

        root, _ = picture("x86-64", change)
        boy = [g for g in root.iter(SVG + "g") if g.get("data-moment") == "before"][0]
        self.assertIn('"<&]]>\\x1b\\xff\\"\'"', words(boy, "value"))
        self.assertEqual(words(boy, "field")[1], "name\\x1b]0;x\\x07")
        self.assertEqual(words(boy, "variable"), ["boy\\x1b]0;x\\x07"])
        self.assertLessEqual({e.tag[len(SVG):] for e in root.iter()}, TAGS)
        for element in root.iter():
            text = element.text if element.tag[len(SVG):] in ("text", "title", "desc") else ""
            for said in [text or ""] + list(element.attrib.values()):
                self.assertEqual(re.findall(r"[\x00-\x1f\x7f]", said), [], said)


def box_of(element):
    """Where a <text> lies, from its position, size and length (a monospace
    glyph is 0.6 em wide, a wide one twice that)."""
    size = float(element.get("font-size"))
    width = columns(element.text) * size * 0.6
    x, y = float(element.get("x")), float(element.get("y"))
    if element.get("text-anchor") == "middle":
        x -= width / 2
    return x, y - size * 0.75, x + width, y + size * 0.2


class LegibleTest(unittest.TestCase):
    def test_no_two_words_overlap_and_all_lie_within_the_picture(self):
        def long_values(data):
            data["types"]["person"]["parts"] = [
                {"path": "a_rather_long_field_name[12].inner", "offset": 0, "size": 1,
                 "kind": "int", "signed": False},
                {"path": "name", "offset": 1, "size": 15, "kind": "chars"}]
            for moment in data["moments"]:
                for record in moment["records"]:
                    record["bytes"] = (b"\x01" + b'ab\\"\x7f' * 2 + b"abcde").hex()

        def wide_values(data):
            for moment in data["moments"]:
                for record in moment["records"]:
                    record["variable"] = "\u5f20\u4f1f" + record["variable"]
                    record["bytes"] = (b"\x14\0\0\0" + "\u5f20\u4f1f\U0001f600".encode() +
                                       b"\0\0").hex()

        cases = [(name, None) for name in RECORDINGS] + [
            ("x86-64", long_values), ("shallow_copy", hostile), ("x86-64", wide_values)]
        for name, change in cases:
            with self.subTest(name=name, change=change and change.__name__):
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


class StackTest(unittest.TestCase):
    def test_the_stack_is_drawn_as_frames_with_their_named_slots_as_text(self):
        root, _ = picture("x86-64")
        frames = [squeeze(t) for t in words(root, "frame")]
        self.assertEqual(frames, ["main's frame, 0x7fffffffe320 to 0x7fffffffe360 (64 bytes):",
                                  "modify_by_value's frame, 0x7fffffffe2d0 to 0x7fffffffe320 "
                                  "(80 bytes):"])
        slots = [squeeze(t) for t in words(root, "slot")]
        for line in ("0x7fffffffe318 8 return address, back into main after the call at line 14",
                     "0x7fffffffe310 8 saved rbp, the caller's frame pointer",
                     "0x7fffffffe2e0 16 p", "0x7fffffffe300 16 (unnamed)"):
            self.assertIn(line, slots)
        # s390x's routine saves its registers in main's frame, which says whose they are.
        root, _ = picture("s390x")
        self.assertIn("0x4002803188 8 modify_by_value's saved r11, the caller's frame pointer",
                      [squeeze(t) for t in words(root, "slot")])

    def test_a_run_without_frames_draws_no_stack(self):
        def no_frames(data):
            for moment in data["moments"]:
                moment.pop("frames")
        root, _ = picture("x86-64", no_frames)
        self.assertEqual(words(root, "frame") + words(root, "slot"), [])


class ReadmeTest(unittest.TestCase):
    def test_the_readmes_pictures_are_what_show_copies_draws_today(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        for picture_name, recording in [("show-copies.svg", "x86-64"),
                                        ("shallow-copy.svg", "shallow_copy")]:
            with self.subTest(picture_name), tempfile.TemporaryDirectory() as work:
                drawn = os.path.join(work, picture_name)
                # From the checkout's root, as the README's command runs, so
                # that the picture names the recording as the README does.
                subprocess.run([sys.executable, "-B", os.path.join("show-copies", "show-copies"),
                                "--svg", drawn, "--from-moments",
                                os.path.join("tests", "show_copies", "moments",
                                             recording + ".json")],
                               cwd=root, stdout=subprocess.DEVNULL, check=False)
                with open(drawn, "rb") as file, \
                        open(os.path.join(root, "docs", picture_name), "rb") as shown:
                    self.assertTrue(file.read() == shown.read(),
                                    "docs/%s is not what show-copies draws from %s.json today; "
                                    "draw it again as the README says" % (picture_name, recording))


if __name__ == "__main__":
    unittest.main()
