"""The text report: no line wider than asked, bytes in memory order, the
verdicts, a pointer and what it points at, colour only on the bytes that were
compared and found different, escapes, and the program's own output."""

import html
import json
import os
import re
import shutil
import struct
import tempfile
import unittest
from unittest import mock

import recorded
from recorded import DISTINCT, PROGRAMS, RECORDINGS, RETURNED, UNCHANGED, moments, set_byte
from show_copies.cli import width_and_colour
from show_copies import render_html, render_svg
from show_copies.render_text import MARK, PLAIN, UNREAD, program_output, render, used_bits
from show_copies.seen import replay
from show_copies.words import columns, escape, escapes, float_words

# A line longer than any row, with escapes that must not be cut in two.
LONG_LINE = b"no=10, name=" + b"pelirna\\\xe9\x1b" * 14
# A pointer's path longer than any row, as nested records make them.
TAIL = "._M_inner" * 15
LONG_PATH = "name" + TAIL
COLOUR = re.compile("\033\\[[0-9;]*m")
LEGEND = "Bytes in colour differ from the argument's before the call."
HEX_ROW = re.compile(r"^ +[0-9a-f]{2}( [0-9a-f]{2})*( |$)")


def seen(name, change=None, output=None):
    """The Seen of a recording, with other output than it had if given."""
    one = recorded.seen(name, change)
    if output is not None:
        one.output = output
    return one


def report(name, width=80, colour=False, change=None, output=None):
    return render(seen(name, change, output), width, colour)


def lengthen_pointers(data):
    """Every pointer of every type renamed to a path longer than any row."""
    for layout in data["types"].values():
        for part in layout["parts"]:
            if part["kind"] == "pointer":
                part["path"] += TAIL


def change_bytes(data, moment, variable, changes):
    for offset, value in changes.items():
        set_byte(data, moment, variable, offset, value)


def padding_leftovers(data):
    """Padding that differs from boy's, as leftovers on the stack do."""
    change_bytes(data, "returning", "p", {14: 0x7f, 15: 0x7f})
    change_bytes(data, "after", "boy2", {14: 0x55})


def to_an_object(data):
    """shallow_copy with name pointing at a record of an int and padding; the
    routine changes the int and leaves other leftovers in the padding."""
    data["types"]["inner"] = {"name": "inner", "size": 8, "parts": [
        {"path": "a", "offset": 0, "size": 4, "kind": "int", "signed": True},
        {"path": "padding", "offset": 4, "size": 4, "kind": "padding"}]}
    name = data["types"]["person"]["parts"][2]
    name.update(pointee="object", target="inner", type="inner *")
    for moment in data["moments"]:
        for record in moment["records"]:
            changed = moment["name"] in ("returning", "after")
            record["regions"][0]["bytes"] = "0a000000ffffffff" if changed else "1400000000000000"


def to_bits(data):
    """x86-64 with no as a 5-bit field: the routine's leftovers in the bits
    beside it are no field's, and are not compared."""
    data["types"]["person"]["parts"][0] = {
        "path": "no", "offset": 0, "size": 4, "kind": "bits",
        "fields": [{"name": "no", "bit": 0, "size": 5, "signed": False}]}
    for moment, variable in [("returning", "p"), ("after", "boy2")]:
        change_bytes(data, moment, variable, {0: 0x2a, 1: 0xff})


def compared_with(run, moment, record):
    """The argument before the call that a record is compared with, or None."""
    if moment == "before":
        return None
    index = record.index if record.role != "result" else run.result.returns
    found = run.argument("before", index) if index is not None else None
    return found if found is not None and found.layout is record.layout else None


def skipped(layout, size):
    """The places in size bytes of records of layout, one after another, that
    hold no field's own bytes to compare: padding, and a string's."""
    places = set()
    for start in range(0, size, layout.size):
        for part in layout.parts:
            if part.is_padding or part.kind in ("string", "view", "vector"):
                places.update(range(start + part.offset, start + part.end))
    return places


def different(data, other, skip=(), bits=None):
    """For each byte of data, whether it differs from other's at its place; a
    place that is skipped is not compared, and one that other lacks was not
    read there (None)."""
    return [None if other is not None and at >= len(other) else
            other is not None and at not in skip and byte != other[at] and
            (bits is None or (byte ^ other[at]) & bits[at] != 0)
            for at, byte in enumerate(data)]


def expected_marks(run, moment, record):
    """Whether each of the record's own bytes, and each byte of what its
    pointers reached (by path), was compared with the argument's before the
    call and found different."""
    theirs = compared_with(run, moment, record)
    own = []
    for part in record.layout.parts:
        data = part.take(record.data)
        skip = range(len(data)) if part.is_padding or part.kind in (
            "string", "view", "vector") else ()
        own += different(data, part.take(theirs.data) if theirs else None, skip,
                         used_bits(part, run.endian) if part.kind == "bits" else None)
    reached = {}
    for region in record.reached:
        other = [one for one in theirs.reached if one.path == region.path] if theirs else []
        layout = run.layouts.get(region.type)
        data = region.data or b""
        found = different(data, other[0].data if other else None,
                          skipped(layout, len(data)) if layout else ())
        # Only the same memory can have been left unread at the other moment.
        reached[region.path] = found if not other or other[0].address == region.address \
            else [bool(mark) for mark in found]
    return own, reached


def expected_bytes(run, moment, record):
    """Each byte that the record's rows show, in order, upper case where it
    was compared with the argument's before the call and found different."""
    own, reached = expected_marks(run, moment, record)
    shown = []

    def add(data, marked):
        shown.extend(("%02X" if mark else "~%02x" if mark is None else "%02x") % byte
                     for byte, mark in zip(data, marked))

    for part in record.layout.parts:
        add(part.take(record.data), own[part.offset:part.end])
        for region in record.reached:
            if region.top == part.path:
                add(region.data or b"", reached[region.path])
    return shown


def shown_bytes(text, run, moment, record):
    """The bytes that the report shows in the record's rows, upper case where
    they are in the mark colour (a report of width 120: 16 to a row)."""
    lines = text.splitlines()
    first = lines.index("In %s, %s:" % (run.moments[moment].function,
                                        run.moments[moment].when))
    at = lines.index("  %s at 0x%x" % (record.variable, record.address), first) + 1
    column = re.match(r" +\+0  \S+ +", lines[at]).end()
    found = []
    while at < len(lines) and lines[at].startswith("   "):
        line = re.sub(re.escape(MARK) + "([0-9a-f]{2})" + re.escape(PLAIN),
                      lambda match: match.group(1).upper(), lines[at])
        # Bytes the reference never read are dim, neither marked nor plain:
        # two letters past f here, so that the columns stay where they are.
        line = re.sub(re.escape(UNREAD) + "([0-9a-f])([0-9a-f])" + re.escape(PLAIN),
                      lambda match: chr(ord("g") + int(match.group(1), 16)) + match.group(2),
                      line)
        assert "\033" not in line, line
        words = [word if word[0] <= "f" or word[0] <= "F" else
                 "~%x%s" % (ord(word[0]) - ord("g"), word[1])
                 for word in line[column:column + 16 * 3 - 1].split()]
        if words and all(re.fullmatch("~?[0-9a-fA-F]{2}", word) for word in words):
            found.extend(words)
        at += 1
    return found


class WidthTest(unittest.TestCase):
    def test_no_line_is_wider_than_asked(self):
        for name in RECORDINGS:
            for width in (20, 37, 60, 80, 120):
                for colour in (False, True):
                    with self.subTest(name=name, width=width, colour=colour):
                        one = seen(name, lengthen_pointers,
                                   bytes.fromhex(moments(name)["output"]) + LONG_LINE)
                        for line in render(one, width, colour).splitlines():
                            # The colour's escapes take no room on the screen.
                            self.assertLessEqual(len(COLOUR.sub("", line)), width, line)

    def test_wide_characters_take_two_columns(self):
        def wide_names(data):
            for moment in data["moments"]:
                for record in moment["records"]:
                    record["variable"] = "\u674e\u5a1c" * 6 + record["variable"]
            data["call"]["statement"] = "person \u5f20\u4f1f = modify_by_value(boy); // " + \
                "\u674e\u5a1c" * 20
            for layout in data["types"].values():
                layout["name"] += "\u5f20"

        for width in (20, 37, 80):
            with self.subTest(width=width):
                text = report("x86-64", width, change=wide_names)
                if width == 80:
                    self.assertIn("\u674e\u5a1c" * 6 + "boy2 at 0x", text)
                for line in text.splitlines():
                    self.assertLessEqual(columns(line), width, line)

    def test_a_path_too_long_for_any_row_goes_on_lines_of_its_own(self):
        def long_name(data):
            data["types"]["person"]["parts"][2]["path"] = LONG_PATH

        for width in (20, 80, 120):
            with self.subTest(width=width):
                lines = report("shallow_copy", width, change=long_name).splitlines()
                for path, data in [(LONG_PATH, "16 e3 ff ff"), ("*" + LONG_PATH, "4a 6f 68 6e")]:
                    first = path[:10] if path[0] == "*" else "+8  " + path[:10]
                    at = [number for number, line in enumerate(lines)
                          if line.strip().startswith(first)][0]
                    named = []
                    while not HEX_ROW.match(lines[at]):
                        named.append(lines[at].strip())
                        at += 1
                    if path == LONG_PATH:
                        self.assertTrue(named[0].startswith("+8  "), named)
                        named[0] = named[0][4:]
                    self.assertEqual("".join(named), path)
                    self.assertTrue(lines[at].strip().startswith(data), lines[at])

    def test_a_long_line_of_output_is_cut_between_escapes(self):
        units = escapes(LONG_LINE)
        ends = {len("".join(units[:count])) for count in range(len(units) + 1)}
        for width in (20, 37, 80):
            with self.subTest(width=width):
                lines = report("x86-64", width, output=LONG_LINE).splitlines()
                pieces = lines[max(at for at, line in enumerate(lines)
                                   if line.endswith("output:")) + 1:]
                self.assertGreater(len(pieces), 1)
                self.assertTrue(all(piece.startswith("    ") for piece in pieces), pieces)
                # Each piece but the last ends in a lone backslash, and no
                # piece ends inside an escape.
                self.assertTrue(all(piece.endswith("\\") for piece in pieces[:-1]), pieces)
                said = [piece[4:-1] for piece in pieces[:-1]] + [pieces[-1][4:]]
                self.assertEqual("".join(said), escape(LONG_LINE))
                for count in range(1, len(said)):
                    self.assertIn(len("".join(said[:count])), ends, said[count - 1])

    def test_a_value_too_long_for_its_row_is_cut_between_escapes(self):
        def long_value(data):
            data["types"]["person"]["parts"][1]["size"] = 10
            for moment in data["moments"]:
                for record in moment["records"]:
                    record["bytes"] = "14000000" + "e9" * 9 + "00" + "0000"

        for width in (20, 37):
            with self.subTest(width=width):
                lines = report("x86-64", width, change=long_value).splitlines()
                start = [at for at, line in enumerate(lines) if line.strip().startswith("+4 ")][0]
                end = [at for at, line in enumerate(lines) if "+14 " in line][0]
                told = [line.strip() for line in lines[start + 1:end] if not HEX_ROW.match(line)]
                self.assertTrue(all(len(line) <= width for line in lines), lines)
                self.assertEqual("".join(told), '"' + "\\xe9" * 9 + '"')
                self.assertTrue(all(re.fullmatch(r'"?(\\xe9)*"?', piece) for piece in told),
                                told)


class BytesTest(unittest.TestCase):
    def test_bytes_are_shown_in_memory_order(self):
        for name in PROGRAMS:
            with self.subTest(name):
                no = "00 00 00 14" if name == "s390x" else "14 00 00 00"
                self.assertRegex(report(name), r"\n    \+0  no +%s +20\n" % no)

    def test_a_pointer_reads_its_bytes_in_the_targets_order(self):
        for name, order in [("shallow_copy", "little"), ("shallow_copy-s390x", "big")]:
            with self.subTest(name):
                one = seen(name)
                boy = one.run.argument("before", 0)
                found = re.search(r"\n    \+8  name +((?:[0-9a-f]{2} ){7}[0-9a-f]{2}) +0x("
                                  r"[0-9a-f]+)\n", render(one))
                shown = bytes.fromhex(found.group(1).replace(" ", ""))
                self.assertEqual(shown, boy.data[8:16])
                self.assertEqual(int.from_bytes(shown, order), int(found.group(2), 16))


class VerdictTest(unittest.TestCase):
    def test_the_programs_own_run_has_three_verdicts_that_hold(self):
        lines = report("x86-64").splitlines()
        at = lines.index("yes " + DISTINCT)
        self.assertEqual(lines[at - 1:at + 4], [
            "", "yes " + DISTINCT, "yes " + UNCHANGED, "yes " + RETURNED, ""])

    def test_a_verdict_that_fails_says_no(self):
        lines = report("by_reference").splitlines()
        self.assertIn("NO  " + DISTINCT, lines)
        self.assertIn("NO  " + UNCHANGED, lines)
        self.assertIn("    p has boy's own address: the routine got boy itself, not a copy", lines)


class PointerTest(unittest.TestCase):
    def test_a_pointer_has_its_row_and_what_it_points_at_one_below(self):
        text = report("shallow_copy")
        self.assertRegex(text, r"  boy at 0x[0-9a-f]+\n(    .*\n){2}"
                               r"    \+8  name     16 e3 ff ff ff 7f 00 00 +0x7fffffffe316\n"
                               r"        \*name    4a 6f 68 6e 00 +\"John\"\n")
        self.assertRegex(text, r"  p at 0x[0-9a-f]+\n(    .*\n){2}"
                               r"    \+8  name     16 e3 ff ff ff 7f 00 00 +0x7fffffffe316\n"
                               r"        \*name    70 65 6c 69 72 6e 61 00 +\"pelirna\"\n")
        self.assertIn("A row *NAME shows what the pointer NAME points at.", text)
        self.assertNotIn("*NAME", report("x86-64"))

    def test_a_null_pointer_has_no_row_below(self):
        def null(data):
            for moment in data["moments"]:
                for record in moment["records"]:
                    record["bytes"] = record["bytes"][:16] + "00" * 8
                    record["regions"] = []

        text = report("shallow_copy", change=null)
        self.assertRegex(text, r"\+8  name     00 00 00 00 00 00 00 00 +null\n\n")
        self.assertNotIn("*name", text)


class ColourTest(unittest.TestCase):
    def test_colour_marks_only_the_bytes_compared_and_found_different(self):
        cases = [(name, None) for name in RECORDINGS] + [
            ("x86-64", padding_leftovers), ("shallow_copy", to_an_object), ("x86-64", to_bits)]
        for name, change in cases:
            one = seen(name, change)
            text = render(one, 120, True)
            self.assertEqual(COLOUR.sub("", text).replace(LEGEND + "\n", ""),
                             render(one, 120, False))
            for moment in ("before", "returning", "after"):
                for record in one.run.moments[moment].records:
                    with self.subTest(name=name, change=change and change.__name__,
                                      moment=moment, record=record.variable):
                        self.assertEqual(shown_bytes(text, one.run, moment, record),
                                         expected_bytes(one.run, moment, record))

    def test_which_bytes_are_marked(self):
        # (recording, change, moment, variable, the record's bytes as shown)
        cases = [
            ("x86-64", None, "returning", "p",
             "0A 00 00 00 70 65 6C 69 72 6E 61 00 00 00 00 00"),
            ("x86-64", padding_leftovers, "returning", "p",
             "0A 00 00 00 70 65 6C 69 72 6E 61 00 00 00 7f 7f"),
            # In *name the places both texts have; the rest was not read before.
            ("shallow_copy", None, "returning", "p",
             "0A 00 00 00 00 00 00 00 16 e3 ff ff ff 7f 00 00 70 65 6C 69 72 ~6e ~61 ~00"),
            ("by_reference", None, "after", "boy",
             "0A 00 00 00 70 65 6C 69 72 6E 61 00 00 00 00 00"),
            # A string is compared by its characters, not by its buffer.
            ("string_name", None, "returning", "p",
             "0A 00 00 00 ff 7f 00 00 f8 e2 ff ff ff 7f 00 00 07 00 00 00 00 00 00 00 70 65 "
             "6c 69 72 6e 61 00 27 00 00 00 00 00 00 00"),
            ("shallow_copy", to_an_object, "returning", "p",
             "0A 00 00 00 00 00 00 00 16 e3 ff ff ff 7f 00 00 0A 00 00 00 ff ff ff ff"),
            ("x86-64", to_bits, "after", "boy2",
             "2A ff 00 00 70 65 6C 69 72 6E 61 00 00 00 00 00"),
            ("x86-64", None, "before", "boy",
             "14 00 00 00 4a 6f 68 6e 00 00 00 00 00 00 00 00"),
        ]
        for name, change, moment, variable, shown in cases:
            with self.subTest(name=name, change=change and change.__name__, record=variable):
                one = seen(name, change)
                record = [found for found in one.run.moments[moment].records
                          if found.variable == variable][0]
                self.assertEqual(" ".join(shown_bytes(render(one, 120, True), one.run, moment,
                                                      record)), shown)

    def test_no_is_in_colour_and_one_line_says_what_colour_marks(self):
        for colour in (False, True):
            with self.subTest(colour=colour):
                lines = report("by_reference", colour=colour).splitlines()
                self.assertEqual(lines.count(LEGEND), 1 if colour else 0)
                failed = [line for line in lines if "boy, p and boy2 have three" in line]
                self.assertEqual(failed, [(MARK + "NO" + PLAIN if colour else "NO") +
                                          "  " + DISTINCT])
                self.assertEqual(colour, "\033" in "\n".join(lines))
                self.assertIn("yes boy2's no and name are p's", lines)


class Stream:
    def __init__(self, tty):
        self.tty = tty

    def isatty(self):
        return self.tty


class TerminalTest(unittest.TestCase):
    def test_the_width_and_colour_of_each_stream(self):
        # (a terminal, --color, the environment, width and colour)
        cases = [
            (False, "auto", {}, (80, False)),
            (False, "always", {}, (80, True)),
            (False, "never", {}, (80, False)),
            (False, "auto", {"COLUMNS": "40"}, (80, False)),
            (True, "auto", {}, (132, True)),
            (True, "auto", {"NO_COLOR": "1"}, (132, False)),
            (True, "auto", {"NO_COLOR": ""}, (132, True)),
            (True, "auto", {"TERM": "dumb"}, (132, False)),
            (True, "always", {"NO_COLOR": "1", "TERM": "dumb"}, (132, True)),
            (True, "never", {}, (132, False)),
            (True, "auto", {"COLUMNS": "40"}, (40, True)),
            (True, "auto", {"COLUMNS": "12"}, (20, True)),
        ]
        for tty, choice, env, expected in cases:
            with self.subTest(tty=tty, choice=choice, env=env):
                with mock.patch.dict(os.environ, dict({"COLUMNS": "132", "TERM": "xterm"},
                                                      **env)):
                    if "NO_COLOR" not in env:
                        os.environ.pop("NO_COLOR", None)
                    self.assertEqual(width_and_colour(Stream(tty), choice), expected)


def hostile(data):
    """Every name the recording gives, with an escape sequence in it."""
    sequence = "\x1b]0;x\x07"
    for layout in data["types"].values():
        layout["name"] += sequence
        for part in layout["parts"]:
            part["path"] += sequence
    for moment in data["moments"]:
        moment["function"] += sequence
        for record in moment["records"]:
            record["variable"] += sequence
    for parameter in data["parameters"]:
        parameter["name"] += sequence
        parameter["argument"] += sequence
    data["result"]["stored"] += sequence
    for key in ("function", "signature", "caller", "file", "statement"):
        data["call"][key] += sequence


class EscapeTest(unittest.TestCase):
    def test_text_is_shown_as_it_is_and_only_what_cannot_be_escaped(self):
        # (bytes, the quote, as shown)
        cases = [
            ("\u5f20\u4f1f \U0001f600".encode(), '"', "\u5f20\u4f1f \U0001f600"),
            (b'Jos\xe9 "\\\n\x1b', '"', 'Jos\\xe9 \\"\\\\\\n\\x1b'),
            (b"6'-3.25\"", None, "6'-3.25\""),
            (b"'", "'", "\\'"),
            # A character that does not print, valid UTF-8 or not: the C1
            # controls, a bidirectional override, a lone surrogate's bytes.
            ("a\x85b\u202ec".encode(), '"', "a\\u0085b\\u202ec"),
            (b"\xed\xa0\x80\xf0\x9f\x98", '"', "\\xed\\xa0\\x80\\xf0\\x9f\\x98"),
            (b"\t\r\x7f\x00", '"', "\\t\\r\\x7f\\x00"),
        ]
        for data, quote, shown in cases:
            with self.subTest(data=data):
                self.assertEqual(escape(data, quote), shown)
        text = report("latin1_by_reference")
        self.assertRegex(text, r'\+4  name +4a 6f 73 e9 00 00 00 00 00 00 +"Jos\\xe9"\n')
        self.assertIn("    no=10, name=Ren\\xe9\n", text)

    def test_names_in_the_heading_cannot_act_on_a_terminal(self):
        work = tempfile.mkdtemp(prefix="show-copies-test-")
        self.addCleanup(shutil.rmtree, work)
        path = os.path.join(os.fsencode(work), b"run-\x1b[2J-\xe9.json")

        def names(data):
            data["program"]["path"] = "build/\x1b]0;x\x07byvalue"
            data["call"]["file"] = "/src/caf\udce9.cpp"

        with open(path, "w", encoding="utf-8") as file:
            json.dump(moments("x86-64", names), file)
        text = render(replay(os.fsdecode(path)), 400)
        self.assertEqual(re.findall(r"[\x00-\x09\x0b-\x1f\x7f]", text), [])
        self.assertIn("One run of build/\\x1b]0;x\\x07byvalue (x86-64 Linux), read by gdb; "
                      "replayed from %s/run-\\x1b[2J-\\xe9.json." % work, text)
        self.assertIn("caf\\xe9.cpp,", text)

    def test_no_name_in_a_recording_can_act_on_a_terminal(self):
        for name in ("shallow_copy", "string_name", "i386"):
            with self.subTest(name):
                text = report(name, colour=False, change=hostile)
                self.assertEqual(re.findall(r"[\x00-\x09\x0b-\x1f\x7f]", text), [])
                self.assertIn("person\\x1b]0;x\\x07 is", text)
                self.assertIn("boy\\x1b]0;x\\x07", text)


class NumberTest(unittest.TestCase):
    def test_a_number_is_the_shortest_decimal_that_reads_back_to_it(self):
        # (format, value, as shown)
        cases = [("<f", 1.6, "1.6"), (">f", 1.6, "1.6"), ("<f", 0.1, "0.1"),
                 ("<f", 16777216.0, "16777216.0"), ("<f", 3.4028234663852886e38, "3.4028235e+38"),
                 ("<f", 1e-45, "1e-45"), ("<f", -0.0, "-0.0"), ("<f", float("inf"), "inf"),
                 ("<f", 0.3, "0.3"), ("<d", 0.1, "0.1"), ("<d", 1.6, "1.6"),
                 ("<d", 2.0 / 3, "0.6666666666666666")]
        for code, value, shown in cases:
            with self.subTest(code=code, value=value):
                raw = struct.pack(code, value)
                self.assertEqual(float_words(raw, "little" if code[0] == "<" else "big"), shown)
        self.assertEqual(float_words(struct.pack("<f", 0.3)[:2], "little"), "")


def same_names(data):
    """The routine's parameter named as the caller's argument is."""
    data["parameters"][0]["name"] = "boy"
    for moment in data["moments"]:
        for record in moment["records"]:
            if record["variable"] == "p":
                record["variable"] = "boy"


class SameNameTest(unittest.TestCase):
    def test_a_name_both_functions_use_says_whose(self):
        for name in ("shallow_copy", "deep_copy", "x86-64"):
            with self.subTest(name):
                one = seen(name, same_names)
                outputs = {"report": render(one), "picture": render_svg.render(one),
                           "page": render_html.render([one])}
                for what, said in outputs.items():
                    said = html.unescape(" ".join(said.split()))
                    self.assertIn("main's boy, modify_by_value's boy and boy2 have three "
                                  "different addresses", said, what)
                    self.assertNotIn("boy and boy ", said, what)
                    self.assertNotIn("boy's name and boy's name", said, what)
                    self.assertIn("main's boy at 0x", said, what)
                # A name that only one of them uses is said alone.
                self.assertNotIn("main's boy2", outputs["report"])


def temporary_into_p(data):
    """A temporary passed, and the result kept in main's own p."""
    data["parameters"][0]["argument"] = None
    data["result"]["stored"] = "p"
    for moment in data["moments"]:
        moment["records"] = [record for record in moment["records"]
                             if record["role"] != "argument"]
        for record in moment["records"]:
            if record["variable"] == "boy2":
                record["variable"] = "p"


class SameNameTemporaryTest(unittest.TestCase):
    def test_a_temporary_passed_to_a_name_main_keeps_the_result_in_says_whose(self):
        one = seen("x86-64", temporary_into_p)
        for what, said in (("report", render(one)), ("page", render_html.render([one]))):
            said = html.unescape(" ".join(said.split()))
            self.assertIn("modify_by_value's p is not made from a record that main names", said,
                          what)
        self.assertIn("  main's p at 0x", render(one))


class OutputTest(unittest.TestCase):
    def test_the_programs_output_and_how_it_ended(self):
        told = ["", "The program's own output:", "    before function",
                "    no=20, name=Jos\\xe9 \\x1b[2J"]
        output = b"before function\r\nno=20, name=Jos\xe9 \x1b[2J\r\n"
        nothing = "The program wrote nothing to its standard output."
        # (output, standard error, how it ended, the lines)
        cases = [
            (output, b"", {"how": "exited", "status": 0}, told),
            (output, b"  \n", {"how": "exited", "status": 0}, told),
            (output, b"oops\n", {"how": "exited", "status": 3},
             told + ["Its standard error:", "    oops", "It exited with status 3."]),
            (b"", b"", {"how": "signal", "signal": "SIGSEGV"},
             ["", nothing, "It was killed by SIGSEGV."]),
            (b"", b"", {"how": "running"}, ["", nothing, "It was still running after the call, "
                                                         "so show-copies stopped it."]),
            (None, b"", {"how": "exited", "status": 0}, []),
        ]
        for output, errors, ended, lines in cases:
            with self.subTest(ended=ended, errors=errors):
                self.assertEqual(program_output(output, errors, ended, 80), lines)

    def test_output_in_utf8_is_shown_as_it_is_within_the_columns(self):
        line = "\u5f20\u4f1f \U0001f600 is 6'-3.25\" tall; ".encode() * 6
        for width in (20, 37, 80):
            with self.subTest(width=width):
                lines = program_output(line, b"", None, width)
                self.assertTrue(all(columns(one) <= width for one in lines), lines)
                pieces = lines[[one.endswith("output:") for one in lines].index(True) + 1:]
                said = [one[4:-1] for one in pieces[:-1]] + [pieces[-1][4:]]
                self.assertEqual("".join(said), line.decode())

    def test_the_report_ends_with_how_the_program_ended(self):
        def running(data):
            data["ended"] = {"how": "running"}

        self.assertTrue(report("x86-64", change=running).endswith(
            "    no=10, name=pelirna\nIt was still running after the call, so show-copies "
            "stopped it.\n"))


if __name__ == "__main__":
    unittest.main()
