"""Where show-copies stops, decided from line rows and the source's
statements, without gdb: the statement's first row, the first row of any
other statement after the call, the routine's return."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies import plan, source  # noqa: E402
from show_copies.errors import Cannot  # noqa: E402


class Row:
    def __init__(self, address, line, column, end_sequence=False):
        self.address, self.file, self.line, self.column = address, "x.cpp", line, column
        self.end_sequence = end_sequence


class Function:
    def __init__(self, name, low, high):
        self.name = self.qualified_name = name
        self.ranges = [(low, high)]
        self.artificial = False
        self.decl_file = "/src/main.cpp"


def rows_of(text, rows, function):
    parsed = source.parse(text)
    return plan.rows_of(function, rows,
                        lambda path, line, column: parsed.unit_at(line, column))


ONE_LINE = ("person modify_by_value(person p) { p.no = 10; std::strcpy(p.name, \"pelirna\"); "
            "return p; }\n"
            "int main() {\n"
            "    person boy = {20, \"John\"}, boy2;\n"
            "    std::printf(\"x;\\n\"); boy2 = modify_by_value(boy); boy.no = 21;\n"
            "    return 0;\n"
            "}\n")


def column(text, line, needle, nth=0):
    found = -1
    for _ in range(nth + 1):
        found = text.split("\n")[line - 1].index(needle, found + 1)
    return found + 1


class SiteTest(unittest.TestCase):
    def test_a_statement_among_others_on_its_line(self):
        # Clang's rows: the printf, then the argument, the call and the store
        # of one statement, then the next statement's.
        main = Function("main", 0x100, 0x200)
        rows = [Row(0x100, 2, 0), Row(0x108, 3, column(ONE_LINE, 3, "boy")),
                Row(0x120, 4, column(ONE_LINE, 4, "std")),
                Row(0x130, 4, column(ONE_LINE, 4, "boy", 1)),
                Row(0x138, 4, column(ONE_LINE, 4, "modify")),
                Row(0x140, 4, column(ONE_LINE, 4, "=")),
                Row(0x148, 4, column(ONE_LINE, 4, "=", 1)),
                Row(0x150, 5, column(ONE_LINE, 5, "return")),
                Row(0x160, 6, 1), Row(0x170, 6, 1, end_sequence=True)]
        found = plan.site(main, rows_of(ONE_LINE, rows, main), 0x13c, 5)
        self.assertEqual(found.start, 0x130)
        self.assertEqual(found.back, 0x141)
        # The rows of other statements; a row of no column (main's first) is none.
        self.assertEqual(found.afters, [0x108, 0x120, 0x148, 0x150, 0x160])
        self.assertEqual(found.unit.text, "boy2 = modify_by_value(boy);")

    def test_code_of_no_statement_outside_the_call_s_is_after_it(self):
        # GCC puts a for loop's increment at its "for", which is in no unit:
        # it runs after the call's statement, and the other file's row is
        # nothing to tell by.
        text = "int main() {\n    for (int i = 0; i < 3; i++) {\n" \
            "        out[i] = f(arr[i]);\n    }\n}\n"
        main = Function("main", 0x100, 0x200)
        rows = [Row(0x100, 1, 12), Row(0x110, 3, 9), Row(0x118, 3, 18),
                Row(0x130, 2, 5), Row(0x138, 2, 21), Row(0x150, 5, 1),
                Row(0x170, 5, 1, end_sequence=True)]
        elsewhere = Row(0x140, 9, 1)
        elsewhere.file = "other.cpp"
        rows.insert(5, elsewhere)
        found = plan.site(main, rows_of(text, rows, main), 0x11c, 5)
        self.assertEqual(found.afters, [0x100, 0x130, 0x138, 0x150])

    def test_a_statement_in_pieces_is_refused(self):
        main = Function("main", 0x100, 0x200)
        rows = [Row(0x130, 4, column(ONE_LINE, 4, "boy", 1)),
                Row(0x134, 4, column(ONE_LINE, 4, "std")),
                Row(0x138, 4, column(ONE_LINE, 4, "modify")),
                Row(0x150, 5, 5), Row(0x170, 6, 1, end_sequence=True)]
        with self.assertRaises(Cannot) as refused:
            plan.site(main, rows_of(ONE_LINE, rows, main), 0x13c, 5)
        self.assertIn("not in one piece", str(refused.exception))

    def test_a_call_where_the_line_table_has_no_column_is_refused(self):
        main = Function("main", 0x100, 0x200)
        rows = [Row(0x130, 4, 0), Row(0x150, 5, 5), Row(0x170, 6, 1, end_sequence=True)]
        with self.assertRaises(Cannot):
            plan.site(main, rows_of(ONE_LINE, rows, main), 0x13c, 5)


class StopsTest(unittest.TestCase):
    def test_a_routine_on_one_line_stops_as_its_return_begins(self):
        routine = Function("modify_by_value", 0x10, 0x60)
        rows = [Row(0x10, 1, column(ONE_LINE, 1, "{")), Row(0x20, 1, column(ONE_LINE, 1, "=")),
                Row(0x28, 1, column(ONE_LINE, 1, "(", 1)),
                Row(0x40, 1, column(ONE_LINE, 1, " p;") + 1),
                Row(0x50, 1, column(ONE_LINE, 1, "}")), Row(0x60, 1, 1, end_sequence=True)]
        stops = plan.stops(routine, rows_of(ONE_LINE, rows, routine))
        self.assertEqual((stops.entry, stops.arrived, list(stops.returns), stops.close),
                         (0x10, 0x20, [0x40], 0x50))
        self.assertEqual(stops.returns[0x40].returned, "p")


if __name__ == "__main__":
    unittest.main()
