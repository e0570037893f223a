#!/usr/bin/env python3
"""The README checker's own parts: how it reads the marks, masks addresses,
matches a sample report with its elisions, and finds the answers in another
file."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readme_answers  # noqa: E402

REPORT = ["One run", "", "p at 0x...", "yes three", "", "The program's own output:", "  done"]


class MatchTest(unittest.TestCase):
    def test_a_block_is_the_report_with_its_elisions(self):
        # (pattern, the first pattern line that does not follow, or None)
        cases = [
            (REPORT, None),
            (["[...]"], None),
            (["One run", "[...]"], None),
            (["[...]", "  done"], None),
            (["[...]", "yes three", "[...]"], None),
            (["One run", "[...]", "p at 0x...", "[...]", "  done"], None),
            (["One run", "[...]", "[...]", "  done"], None),
            (REPORT[:-1], readme_answers.END),
            (REPORT + ["more"], "more"),
            (["One run", "p at 0x..."], "p at 0x..."),
            (["[...]", "yes three"], "yes three"),
            (["yes three", "[...]"], "yes three"),
            (["[...]", "yes three", "p at 0x...", "[...]"], "p at 0x..."),
            (["[...]", "absent", "[...]"], "absent"),
            (["[...]", "", "p at 0x...", "no", "[...]"], "no"),
            (["[...]", "yes three", "[...]", "p at 0x...", "[...]"], "p at 0x..."),
            (["[...]", "  done", "[...]", "  done"], "  done"),
            (["One run", "[...]", "One run"], "One run"),
        ]
        for pattern, fault in cases:
            with self.subTest(pattern):
                self.assertEqual(readme_answers.unmatched(pattern, REPORT), fault)

    def test_addresses_and_a_pointers_bytes_are_masked(self):
        cases = [
            ("  boy at 0x7fffffffe320", "  boy at 0x..."),
            ("    +8  name     06 e3 ff ff ff 7f 00 00              0x7fffffffe306",
             "    +8  name     .. .. .. .. .. .. .. ..              0x..."),
            ("    +0  no       14 00 00 00                          20   ",
             "    +0  no       14 00 00 00                          20"),
            ("  in:   came in rdi (0x6e686f4a00000014) and be 0x10",
             "  in:   came in rdi (0x...) and be 0x..."),
        ]
        for line, want in cases:
            with self.subTest(line):
                self.assertEqual(readme_answers.masked([line]), [want])


class MarksTest(unittest.TestCase):
    def readme(self, text):
        file = tempfile.NamedTemporaryFile("w", suffix=".md", delete=False)
        self.addCleanup(os.unlink, file.name)
        with file:
            file.write(text)
        return file.name

    def test_each_mark_gives_its_kind_program_and_options(self):
        # (mark, kind, name, source, options)
        cases = [
            ("<!-- output of examples/by_reference.cpp -->", "output of", "by_reference",
             "examples/by_reference.cpp", []),
            ("<!-- show-copies on examples/x.cpp says -->", "show-copies on", "x",
             "examples/x.cpp", []),
            ("  <!-- show-copies --call moved on tests/cases/two_doubles.cpp says -->",
             "show-copies on", "two_doubles", "tests/cases/two_doubles.cpp",
             ["--call", "moved"]),
            ("<!-- the compiler on examples/const_reference.cpp says -->", "the compiler on",
             "const_reference", "examples/const_reference.cpp", []),
            ("<!-- report of show-copies on shallow_copy -->", "report", "shallow_copy", None,
             []),
        ]
        for mark, kind, name, source, options in cases:
            with self.subTest(mark):
                indent = mark[:len(mark) - len(mark.lstrip())]
                path = self.readme("%s\n%s```\n%sa line\n%s```\n"
                                   % (mark, indent, indent, indent))
                [block] = readme_answers.blocks(path)
                self.assertEqual((block.kind, block.name, block.source, block.options,
                                  block.lines), (kind, name, source, options, ["a line"]))

    def test_a_mark_it_does_not_know_stops_it(self):
        path = self.readme("<!-- output of by_reference -->\n```\nx\n```\n")
        with self.assertRaises(SystemExit):
            readme_answers.blocks(path)

    def test_another_file_must_give_every_answer_but_no_report(self):
        path = self.readme("<!-- output of examples/a.cpp -->\n```\none\ntwo\n```\n"
                           "<!-- report of show-copies on a -->\n```\n$ x\nthree\n```\n")
        found = readme_answers.blocks(path)
        cases = [("    one\n    two\n", []), ("one\n\ntwo\n", [found[0]]), ("", [found[0]])]
        for text, absent in cases:
            with self.subTest(text):
                self.assertEqual(readme_answers.carried(found, self.readme(text)), absent)


if __name__ == "__main__":
    unittest.main()
