"""Where show-copies stops, decided from line rows, the source's statements and
the call's text, without gdb: the statement's first row, the first row of any
other statement after the call, the routine's return; what the call passes
and where its result goes, from the statement's own text."""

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


class CallTest(unittest.TestCase):
    """Statements inside a function, on its second line."""

    def unit(self, text, needle):
        whole = "void f() {\n%s\n}\n" % text
        return source.parse(whole).unit_at(2, column(whole, 2, needle))

    def test_the_call_and_its_arguments_from_the_statement(self):
        cases = [
            ("boy2 = modify_by_value(boy);", "modify", "boy2 =", ["boy"], ";"),
            ("person b = moved(team.lead /* ) */, \"a,b\", f(1, 2));", "moved", "person b =",
             ["team.lead", "\"", "f(1, 2)"], ";"),
            ("printf(\"%d\\n\", g(x).no);", "g", "printf(\" ,", ["x"], ".no);"),
            # Literals with prefixes, a digit separator, a raw string, a directive.
            ("person b = modify_by_value(boy, u8'a', 'a', 1'000);", "modify", "person b =",
             ["boy", "'", "'", "1'000"], ";"),
            ("person b = f(R\"x(a, \"b)x\",\n#define N 2\nboy);", "f", "person b =",
             ["\"", "boy"], ";"),
        ]
        for text, callee, before, arguments, after in cases:
            with self.subTest(text):
                unit = self.unit(text, callee)
                call = plan.call_text(unit, {"modify": "modify_by_value"}.get(callee, callee),
                                      (2, column(text, 1, callee)))
                self.assertEqual(call.arguments, arguments)
                self.assertEqual(call.after, after)

    def test_two_calls_in_one_statement_are_told_apart_by_column(self):
        text = "x = f(a).no + f(b).no;"
        unit = self.unit(text, "x")
        first = plan.call_text(unit, "f", (2, column(text, 1, "(")))
        second = plan.call_text(unit, "f", (2, column(text, 1, "(", 1)))
        self.assertEqual((first.arguments, second.arguments), (["a"], ["b"]))

    def test_where_the_result_is_kept(self):
        cases = [
            ("person boy2 = modify_by_value(boy);", ("initialised", "boy2")),
            ("const person boy2 = modify_by_value(boy);", ("initialised", "boy2")),
            ("person boy2{modify_by_value(boy)};", ("initialised", "boy2")),
            ("boy2 = modify_by_value(boy);", ("assigned", "boy2")),
            ("team.lead = modify_by_value(boy);", ("assigned", "team.lead")),
            ("people[2] = modify_by_value(boy);", ("assigned", "people[2]")),
            ("modify_by_value(boy);", None),
            ("(void)modify_by_value(boy);", None),
            ("n = modify_by_value(boy).no;", None),
            # Kept, but where show-copies does not follow.
            ("boy2 = modify_by_value(boy), boy.no = 21;", ("assigned", "boy2")),
            ("auto [a, b] = modify_by_value(boy);", "cannot tell which record"),
            ("boy2 = boy = modify_by_value(boy);", "cannot tell which record"),
            ("team += modify_by_value(boy);", "applies an operator"),
            ("mask |= modify_by_value(boy);", "applies an operator"),
            ("bits <<= modify_by_value(boy);", "applies an operator"),
            # Handed on to other code, which keeps no named record of it.
            ("ok = boy2 <= modify_by_value(boy);", None),
            ("keep(modify_by_value(boy));", None),
            ("std::cout << modify_by_value(boy);", None),
            ("return modify_by_value(boy);", None),
            ("person s = pick(modify_by_value(boy), boy);", None),
            ("boy2 = (modify_by_value(boy));", ("assigned", "boy2")),
            ("boy2 = ok ? modify_by_value(boy) : boy;", ("assigned", "boy2")),
            ("boy2 = ok ? boy : modify_by_value(boy);", ("assigned", "boy2")),
            ("boy2 = ok ? modify_by_value(boy) : older(boy);", ("assigned", "boy2")),
            ("keep(ok ? modify_by_value(boy) : boy);", None),
            ("boy2 = (ok ? modify_by_value(boy) : boy).no;", "cannot tell which record"),
            ("people[i++] = modify_by_value(boy);", "cannot tell which record"),
            ("pair both{7, modify_by_value(boy)};", "cannot tell which record"),
            ("const person& boy2 = modify_by_value(boy);", "binds the reference boy2"),
            ("person&& boy2 = modify_by_value(boy);", "binds the reference boy2"),
            ("auto &boy2{modify_by_value(boy)};", "cannot tell which record"),
        ]
        for text, expected in cases:
            with self.subTest(text):
                unit = self.unit(text, text[0])
                call = plan.call_text(unit, "modify_by_value",
                                      (2, column(text, 1, "modify")))
                if isinstance(expected, str):
                    with self.assertRaises(Cannot) as refused:
                        plan.destination(call, unit.kind)
                    self.assertIn(expected, str(refused.exception))
                else:
                    self.assertEqual(plan.destination(call, unit.kind), expected)


class PassedToTest(unittest.TestCase):
    def test_what_a_result_kept_nowhere_is_handed_to(self):
        cases = [("keep(", ");", "keep"), ("person s = pick(", ", boy);", "pick"),
                 ("team.add(", ");", "team.add"), ("std::cout <<", "<< x;", "operator<<"),
                 ("person r =", "+ boy;", "operator+"), ("keep(x +", ");", "operator+"),
                 ("if (", "== boy)", "operator=="), ("return", ";", None)]
        for before, after, expected in cases:
            with self.subTest(before + " ... " + after):
                self.assertEqual(plan.passed_to(plan.Call(before, "f", ["boy"], after)),
                                 expected)


class ActsTest(unittest.TestCase):
    def test_what_a_return_expression_may_change_as_it_runs(self):
        cases = [("p", False), ("p.no", False), ("{p.no, p.name}", False), ("", False),
                 ("a == b ? p : q", False), ("p.no <= 3 ? p : q", False),
                 ("p.x = 5, p", True), ("p.no += 1, p", True), ("++p.no, p", True),
                 ("p.no--, p", True), ("touch(p)", True), ("person{p}.renamed()", True),
                 ("static_cast<person>(p)", True)]
        for text, expected in cases:
            with self.subTest(text):
                self.assertIs(plan.acts(text), expected)


class ReadsThroughTest(unittest.TestCase):
    def test_what_may_name_another_record_later(self):
        for text, expected in [("boy", False), ("team.lead", False), ("*current", True),
                               ("team->lead", True), ("people[i]", True)]:
            with self.subTest(text):
                self.assertIs(plan.reads_through(text), expected)


class ArgumentTest(unittest.TestCase):
    def test_what_an_argument_names(self):
        cases = [
            ("boy", "value", ("boy", "boy")),
            ("( boy )", "value", ("boy", "boy")),
            ("std::move(boy)", "value", ("boy", "boy")),
            ("team.players[2]", "value", ("team.players[2]", "team.players[2]")),
            ("*ptr", "reference", ("*ptr", "*ptr")),
            ("this->lead", "value", ("this->lead", "this->lead")),
            ("&boy", "pointer", ("boy", "boy")),
            ("ptr", "pointer", ("*(ptr)", "*ptr")),
            ("person{1, \"a\"}", "value", None),
            ("{1, \"a\"}", "value", None),
            ("make(boy)", "value", None),
            ("\"John\"", "value", None),
        ]
        for text, passed, expected in cases:
            with self.subTest(text):
                self.assertEqual(plan.argument(text, passed), expected)

    def test_a_temporary_made_as_the_parameter_itself(self):
        makes = {"person": "type", "geo::point": "type", "make": "function"}.get
        # (the argument's text, whether C++ makes it as the parameter itself)
        cases = [
            ("make(20)", True), ("make(boy)", True), ("make()", True),
            ("{20, \"John\"}", True), ("person{20, \"John\"}", True), ("person{}", True),
            ("geo::point{1, 2}", True), ("person(20, \"x\")", True), ("\"John\"", True),
            ("20", True), ("'x'", True),
            # A record copied by a braced list or by the copy constructor.
            ("{boy}", False), ("person{boy}", False), ("person(boy)", False),
            ("person(std::move(boy))", False),
            # A function that returns a reference, or one show-copies does not know.
            ("pick()", False), ("pick(0)", False), ("a + b", False), ("(make)(1)", False),
        ]
        for text, expected in cases:
            with self.subTest(text):
                self.assertIs(plan.built_in_place(text, makes), expected)

    def test_an_argument_that_changes_something_is_refused(self):
        for text in ("people[i++]", "cond ? a : b", "boy = other", "new person()"):
            with self.subTest(text):
                with self.assertRaises(Cannot):
                    plan.argument(text, "value")


class ResolveTest(unittest.TestCase):
    def test_a_function_is_found_by_its_name_qualified_name_or_signature(self):
        class Info:
            functions = []
            only_inlined = []

        def make(name, qualified, low):
            one = Function(name, low, low + 16)
            one.qualified_name = qualified
            return one

        info = Info()
        info.functions = [make("moved", "moved", 0x10), make("moved", "geo::moved", 0x30),
                          make("moved", "geo::moved", 0x50), make("main", "main", 0x70)]
        signatures = {0x10: "moved(point)", 0x30: "geo::moved(point)",
                      0x50: "geo::moved(point, int)", 0x70: "main()"}

        def signature(function):
            return signatures[function.ranges[0][0]]

        # A signature picks one; a bare name names every function of that
        # name, in any namespace, and several are refused.
        self.assertEqual(plan.resolve(info, "moved(point)", signature).ranges[0][0], 0x10)
        # A signature without its namespace finds it in one.
        self.assertEqual(plan.resolve(info, "moved(point,int)", signature).ranges[0][0], 0x50)
        self.assertEqual(plan.resolve(info, "geo::moved(point, int)", signature).ranges[0][0],
                         0x50)
        refusals = [("geo::moved", "names 2 functions: geo::moved(point); "
                                   "geo::moved(point, int)"),
                    ("moved", "names 3 functions: geo::moved(point); geo::moved(point, int); "
                              "moved(point)"),

                    ("nowhere", "has no function nowhere in its debug information: name the "
                                "function to show with --call")]
        for wanted, says in refusals:
            with self.subTest(wanted):
                with self.assertRaises(Cannot) as refused:
                    plan.resolve(info, wanted, signature)
                self.assertIn(says, str(refused.exception))

    def test_a_name_that_names_none_lists_what_takes_a_record_by_value(self):
        class Info:
            only_inlined = []
            functions = [Function("f%d" % at, at, at + 1) for at in range(9)]

        def signature(function):
            return "%s(point)" % function.name

        # The compiler's own and the library's are not the program's to show.
        Info.functions[1].artificial = True
        Info.functions[2].decl_file = "/usr/include/c++/12/bits/stl_vector.h"
        Info.functions[3].qualified_name = "std::swap"
        cases = [(range(9), "name one with --call; these take a record by value: f0(point); "
                            "f4(point); f5(point); "
                            "and 3 more"),
                 ((0, 4), "name one with --call; these take a record by value: f0(point); "
                          "f4(point)"),
                 ((1, 2, 3), "name the function to show with --call")]
        for taking, says in cases:
            with self.subTest(says):
                with self.assertRaises(Cannot) as refused:
                    plan.resolve(Info(), "modify_by_value", signature,
                                 by_value=lambda function: function.ranges[0][0] in taking)
                self.assertIn("has no function modify_by_value in its debug information: "
                              + says, str(refused.exception))


class SpelledTest(unittest.TestCase):
    def test_a_signature_as_a_learner_writes_it_is_the_one_gdb_writes(self):
        for learner, gdb in [("print(point)", "print<point>(point)"),
                             ("print(pair<double,int>)",
                              "print<pair<double, int> >(pair<double, int>)"),
                             ("f(const point)", "f(point)"), ("f(point const)", "f(point)"),
                             ("f(const point&)", "f(point const&)"),
                             ("f(point* const)", "f(point*)"), ("f(point, int)", "f(point,int)")]:
            with self.subTest(learner):
                self.assertEqual(plan.spelled(learner), plan.spelled(gdb))
        # What is part of the type stays.
        for one, other in [("f(const point*)", "f(point*)"), ("f(const point&)", "f(point&)"),
                           ("f<int>(point)", "g(point)")]:
            with self.subTest(one):
                self.assertNotEqual(plan.spelled(one), plan.spelled(other))


class ChoiceTest(unittest.TestCase):
    def test_an_argument_that_picks_one_of_two_records(self):
        for text, expected in [("flag ? c : a", ("flag", "c", "a")),
                               ("(n > 2 ? v.first : v.second)", ("n > 2", "v.first", "v.second")),
                               ("ready() ? c : a", None), ("flag ? c : make(a)", None),
                               ("n++ ? c : a", None), ("x ? y ? c : a : a", None), ("c", None)]:
            with self.subTest(text):
                self.assertEqual(plan.choice(text), expected)


class HarmlessTest(unittest.TestCase):
    def test_what_a_return_may_call(self):
        for name, expected in [("person::person(person&&)", True),
                               ("ns::person::person", True), ("person::~person()", True),
                               ("std::move<person&>(person&)", True), ("memcpy@plt", True),
                               ("touch(person&)", False), ("printf", False), (None, False)]:
            with self.subTest(name):
                self.assertEqual(plan.harmless(name), expected)


if __name__ == "__main__":
    unittest.main()
