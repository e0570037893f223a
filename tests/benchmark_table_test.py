#!/usr/bin/env python3
"""The benchmark writes its medians into BUILDING.md's targets table: each
into its own preset's row, keeping the words after the figure; and its
ratios against gdb into the table of ratios."""

import importlib.machinery
import importlib.util
import os
import unittest

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
loader = importlib.machinery.SourceFileLoader(
    "benchmark", os.path.join(root, "tools", "show-copies-benchmark"))
benchmark = importlib.util.module_from_spec(importlib.util.spec_from_loader("benchmark", loader))
loader.exec_module(benchmark)


def row(text, preset):
    return next(line for line in text.split("\n")
                if line.startswith("|") and "| `%s`" % preset in line)


class TableTest(unittest.TestCase):
    def test_each_preset_gets_its_own_median(self):
        with open(os.path.join(root, "BUILDING.md"), encoding="utf-8") as building:
            text = building.read()
        presets = ["dev", "clang", "linux-x86", "windows-x86", "linux-arm64", "linux-armhf",
                   "linux-s390x"]
        medians = {preset: 1.0 + number / 100 for number, preset in enumerate(presets)}
        written = benchmark.with_figures(text, medians, "2031-02-03")
        for preset, median in medians.items():
            self.assertRegex(row(written, preset).split("|")[4], r"^ %.2f s" % median)
        self.assertIn(" 1.03 s, under Wine |", row(written, "windows-x86"))
        self.assertIn("measured on 2031-02-03", written)
        self.assertEqual(written.count("\n"), text.count("\n"))

    def test_a_preset_without_a_row_is_an_error(self):
        text = "| T | for | `dev` | 0.50 s | none |\n"
        self.assertIn("| 0.25 s |", benchmark.with_figures(text, {"dev": 0.25}, "2031-02-03"))
        with self.assertRaises(SystemExit):
            benchmark.with_figures(text, {"dev": 0.25, "clang": 0.3}, "2031-02-03")

    def test_each_program_gets_its_own_ratio_and_the_targets_keep_theirs(self):
        with open(os.path.join(root, "BUILDING.md"), encoding="utf-8") as building:
            text = building.read()
        found = {"`byvalue`": (0.31, 0.12, 2.54), "500 lines": (0.4, 0.2, 2.0),
                 "6,000 lines": (0.9, 0.25, 3.66)}
        written = benchmark.with_ratios(text, found, "2031-02-03")
        self.assertIn("| `byvalue` | 0.31 s | 0.12 s | 2.5× |", written)
        self.assertIn("| 500 lines | 0.40 s | 0.20 s | 2.0× |", written)
        self.assertIn("| 6,000 lines | 0.90 s | 0.25 s | 3.7× |", written)
        self.assertIn("ratios were taken on 2031-02-03", written)
        self.assertEqual(row(written, "dev"), row(text, "dev"))
        self.assertEqual(written.count("\n"), text.count("\n"))
        # Each writer keeps to its own table and date.
        self.assertEqual(benchmark.with_figures(written, {"dev": 0.5}, "2032-01-01").count(
            "ratios were taken on 2031-02-03"), 1)
        with self.assertRaises(SystemExit):
            benchmark.with_ratios(text, dict(found, **{"9 lines": (1, 1, 1)}), "2031-02-03")

    def test_the_generated_programs_have_the_lines_asked_for(self):
        for lines in (500, 6000):
            source = benchmark.generated(lines)
            self.assertTrue(lines <= source.count("\n") < lines * 1.05, source.count("\n"))
            self.assertIn("person boy2 = modify_by_value(boy);", source)

    def test_the_preset_is_the_build_folder(self):
        for program, preset in [("build/linux-x86/byvalue", "linux-x86"),
                                ("/w/build/windows-x86/byvalue.exe", "windows-x86"),
                                ("elsewhere/byvalue", None), ("build/byvalue", None)]:
            self.assertEqual(benchmark.preset_of(program), preset, program)


if __name__ == "__main__":
    unittest.main()
