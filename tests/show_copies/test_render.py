"""The text report: its width, its byte order, its colour and its escapes."""

import os
import re
import unittest
from unittest import mock

from recorded import TARGETS, arch, run
from show_copies.cli import width_and_colour
from show_copies.judge import judge
from show_copies.render_text import MARK, escape, program_output, render
from show_copies.travel import travel

OUTPUT = b"before function\r\nno=20, name=Jos\xe9\r\n"
# A line longer than any row, with escapes that must not be cut in two.
LONG_LINE = b"no=10, name=" + b"pelirna\\\xe9" * 12
# A pointer's path longer than any row, as nested records make them.
LONG_PATH = "name._M_dataplus._M_p" + "._M_inner" * 9


def report(name, width=80, colour=False, change=None, output=OUTPUT):
    one = run(name, change)
    return render(one, judge(one), travel(one, arch(name)), output, b"", width, colour)


def long_path(data):
    """shallow_copy with its pointer renamed LONG_PATH."""
    data["record"]["leaves"][1]["path"] = LONG_PATH
    for moment in data["moments"]:
        for record in moment["records"]:
            record["pointees"] = {LONG_PATH: record["pointees"]["name"]}


class WidthTest(unittest.TestCase):
    def test_no_line_is_wider_than_asked(self):
        cases = [(name, None) for name in TARGETS] + [("shallow_copy", long_path)]
        for name, change in cases:
            for width in (20, 37, 60, 80, 120):
                with self.subTest(name=name, long=change is not None, width=width):
                    text = report(name, width, change=change, output=OUTPUT + LONG_LINE)
                    for line in text.splitlines():
                        self.assertLessEqual(len(line), width, line)

    def test_what_is_too_long_goes_on_in_lines_of_its_own(self):
        for width in (20, 80):
            with self.subTest(width=width):
                lines = report("shallow_copy", width, change=long_path,
                               output=LONG_LINE).splitlines()
                # The path alone after its offset, then the bytes below it.
                at = lines.index("    +8  " + LONG_PATH[:width - 8])
                named = []
                while not re.match(r" +[0-9a-f]{2} ", lines[at]):
                    named.append(lines[at][8:])
                    at += 1
                self.assertEqual("".join(named), LONG_PATH)
                self.assertRegex(lines[at], r"^ +36 e3 ff ff( |$)")
                # The program's line, cut between escapes, each piece but the
                # last ending in a lone backslash.
                out = lines[max(at for at, line in enumerate(lines)
                                if line.endswith("own output:") or line == "output:") + 1:]
                self.assertGreater(len(out), 1)
                self.assertTrue(all(piece.endswith("\\") for piece in out[:-1]), out)
                self.assertEqual("".join(piece[4:-1] for piece in out[:-1]) + out[-1][4:],
                                 escape(LONG_LINE))

    def test_long_parts_and_values_wrap_within_the_width(self):
        def long_name(data):
            data["record"] = {"name": "person", "size": 40, "leaves": [
                {"path": "name", "offset": 0, "size": 40, "kind": "chars"}]}
            for moment in data["moments"]:
                for record in moment["records"]:
                    record["bytes"] = (b'ab\\"' * 10).hex()

        for width, per_row in [(80, 12), (120, 16)]:
            with self.subTest(width=width):
                lines = report("x86-64", width, change=long_name).splitlines()
                at = lines.index("In main, before the call:") + 2
                rows = lines[at:lines.index("", at)]
                hexes = [word for row in rows for word in row.split()
                         if re.fullmatch("[0-9a-f]{2}", word)]
                self.assertEqual(len(rows[0].split()), 2 + per_row)     # offset, name, bytes
                self.assertEqual(len(hexes), 40)
                told = '"%s" (no terminator)' % ('ab\\\\\\"' * 10)
                self.assertIn(told.replace(" ", ""), "".join(rows).replace(" ", ""))
                self.assertTrue(all(len(row) <= width for row in rows), rows)


class BytesTest(unittest.TestCase):
    def test_bytes_are_shown_in_memory_order(self):
        for name, row in [("x86-64", "+0  no       14 00 00 00"),
                          ("s390x", "+0  no       00 00 00 14"),
                          ("windows-x86", "+0  no       14 00 00 00")]:
            with self.subTest(name):
                self.assertIn(row, report(name))

    def test_the_plain_records_verdicts_read_as_the_readme_has_them(self):
        lines = report("x86-64").splitlines()
        for line in ["yes boy, p and boy2 have three different addresses",
                     "yes boy's bytes are the same before and after the call (padding aside)",
                     "yes boy2's no and name are the copy's"]:
            self.assertIn(line, lines)
        by_reference = report("by_reference").splitlines()
        self.assertIn("NO  boy, p and boy2 have three different addresses", by_reference)

    def test_a_pointer_shows_its_address_and_what_it_points_at(self):
        text = report("shallow_copy")
        self.assertRegex(text, r"\+8  name     36 e3 ff ff ff 7f 00 00 +0x7fffffffe336\n"
                         r" +\*name    70 65 6c 69 72 6e 61 00 +\"pelirna\"")
        # Into its own record: the address, and where in the record it is.
        self.assertIn("  0x%x (p+24)\n" % (run("string_name").copy.address + 24),
                      report("string_name"))


class ColourTest(unittest.TestCase):
    def test_colour_marks_only_the_fields_bytes_that_changed(self):
        def padding(data):
            for moment in data["moments"]:
                for record in moment["records"]:
                    if record["variable"] != "boy":
                        raw = bytearray.fromhex(record["bytes"])
                        raw[15] ^= 1
                        record["bytes"] = raw.hex()

        text = report("by_reference", colour=True, change=padding)
        lines = text.splitlines()
        after = lines[lines.index("In main, after the call:") + 1:]
        self.assertIn(MARK + "0a" + "\033[0m 00 00 00", after[1])
        self.assertNotIn(MARK, after[3])      # padding
        self.assertNotIn(MARK, "\n".join(lines[:lines.index("In modify_by_value, before it "
                                                            "returns:")]))
        self.assertNotIn("\033", report("by_reference", colour=False))


class Stream:
    def __init__(self, tty):
        self.tty = tty

    def isatty(self):
        return self.tty


class TerminalTest(unittest.TestCase):
    def test_a_terminal_gets_its_width_and_colour_unless_no_color(self):
        cases = [(False, {}, (80, False)), (True, {}, (132, True)),
                 (True, {"NO_COLOR": "1"}, (132, False)), (True, {"NO_COLOR": ""}, (132, True)),
                 (True, {"COLUMNS": "40"}, (40, True)),
                 (True, {"COLUMNS": "12"}, (20, True))]
        for tty, env, expected in cases:
            with self.subTest(tty=tty, env=env):
                with mock.patch.dict(os.environ, dict({"COLUMNS": "132"}, **env)):
                    if "NO_COLOR" not in env:
                        os.environ.pop("NO_COLOR", None)
                    self.assertEqual(width_and_colour(Stream(tty)), expected)


class EscapeTest(unittest.TestCase):
    def test_text_in_any_encoding_is_shown_as_escaped_bytes(self):
        self.assertEqual(escape(b'Jos\xe9 "\\\n'), 'Jos\\xe9 \\"\\\\\\x0a')
        self.assertIn('"Jos\\xe9"', report("latin1_by_reference"))

    def test_the_programs_output_is_shown_line_by_line(self):
        self.assertEqual(program_output(OUTPUT, b"", {"how": "exited", "status": 0}, 80),
                         ["", "The program's own output:", "    before function",
                          "    no=20, name=Jos\\xe9"])
        self.assertIn("It was stopped by SIGSEGV.",
                      program_output(b"", b"", {"how": "signal", "signal": "SIGSEGV"}, 80))


if __name__ == "__main__":
    unittest.main()
