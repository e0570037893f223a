#!/usr/bin/env python3
"""The benchmark writes its medians into BUILDING.md's targets table: each
into its own preset's row, keeping the words after the figure."""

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

    def test_the_preset_is_the_build_folder(self):
        for program, preset in [("build/linux-x86/byvalue", "linux-x86"),
                                ("/w/build/windows-x86/byvalue.exe", "windows-x86"),
                                ("elsewhere/byvalue", None), ("build/byvalue", None)]:
            self.assertEqual(benchmark.preset_of(program), preset, program)


if __name__ == "__main__":
    unittest.main()
