"""The call's text, from the statement alone, without gdb: which call of
the statement the line table means, what each argument names, and where the
result goes."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies import calltext, source  # noqa: E402
from show_copies.errors import Cannot  # noqa: E402
from test_plan import column  # noqa: E402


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
                call = calltext.call_text(unit, {"modify": "modify_by_value"}.get(callee, callee),
                                          (2, column(text, 1, callee)))
                self.assertEqual(call.arguments, arguments)
                self.assertEqual(call.after, after)

    def test_two_calls_in_one_statement_are_told_apart_by_column(self):
        text = "x = f(a).no + f(b).no;"
        unit = self.unit(text, "x")
        first = calltext.call_text(unit, "f", (2, column(text, 1, "(")))
        second = calltext.call_text(unit, "f", (2, column(text, 1, "(", 1)))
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
                call = calltext.call_text(unit, "modify_by_value",
                                          (2, column(text, 1, "modify")))
                if isinstance(expected, str):
                    with self.assertRaises(Cannot) as refused:
                        calltext.destination(call, unit.kind)
                    self.assertIn(expected, str(refused.exception))
                else:
                    self.assertEqual(calltext.destination(call, unit.kind), expected)


class PassedToTest(unittest.TestCase):
    def test_what_a_result_kept_nowhere_is_handed_to(self):
        cases = [("keep(", ");", "keep"), ("person s = pick(", ", boy);", "pick"),
                 ("team.add(", ");", "team.add"), ("std::cout <<", "<< x;", "operator<<"),
                 ("person r =", "+ boy;", "operator+"), ("keep(x +", ");", "operator+"),
                 ("if (", "== boy)", "operator=="), ("return", ";", None)]
        for before, after, expected in cases:
            with self.subTest(before + " ... " + after):
                self.assertEqual(calltext.passed_to(calltext.Call(before, "f", ["boy"], after)),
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
                self.assertIs(calltext.acts(text), expected)


class ReadsThroughTest(unittest.TestCase):
    def test_what_may_name_another_record_later(self):
        for text, expected in [("boy", False), ("team.lead", False), ("*current", True),
                               ("team->lead", True), ("people[i]", True)]:
            with self.subTest(text):
                self.assertIs(calltext.reads_through(text), expected)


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
                self.assertEqual(calltext.argument(text, passed), expected)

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
                self.assertIs(calltext.built_in_place(text, makes), expected)

    def test_an_argument_that_changes_something_is_refused(self):
        for text in ("people[i++]", "cond ? a : b", "boy = other", "new person()"):
            with self.subTest(text):
                with self.assertRaises(Cannot):
                    calltext.argument(text, "value")


class ChoiceTest(unittest.TestCase):
    def test_an_argument_that_picks_one_of_two_records(self):
        for text, expected in [("flag ? c : a", ("flag", "c", "a")),
                               ("(n > 2 ? v.first : v.second)", ("n > 2", "v.first", "v.second")),
                               ("ready() ? c : a", None), ("flag ? c : make(a)", None),
                               ("n++ ? c : a", None), ("x ? y ? c : a : a", None), ("c", None)]:
            with self.subTest(text):
                self.assertEqual(calltext.choice(text), expected)


if __name__ == "__main__":
    unittest.main()
