"""Which function --call names, and what a return statement may call, from
names and signatures alone."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies import callee  # noqa: E402
from show_copies.errors import Cannot  # noqa: E402
from test_plan import Function  # noqa: E402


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
        self.assertEqual(callee.resolve(info, "moved(point)", signature).ranges[0][0], 0x10)
        # A signature without its namespace finds it in one.
        self.assertEqual(callee.resolve(info, "moved(point,int)", signature).ranges[0][0], 0x50)
        self.assertEqual(callee.resolve(info, "geo::moved(point, int)", signature).ranges[0][0],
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
                    callee.resolve(info, wanted, signature)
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
                    callee.resolve(Info(), "modify_by_value", signature,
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
                self.assertEqual(callee.spelled(learner), callee.spelled(gdb))
        # What is part of the type stays.
        for one, other in [("f(const point*)", "f(point*)"), ("f(const point&)", "f(point&)"),
                           ("f<int>(point)", "g(point)")]:
            with self.subTest(one):
                self.assertNotEqual(callee.spelled(one), callee.spelled(other))


class HarmlessTest(unittest.TestCase):
    def test_what_a_return_may_call(self):
        for name, expected in [("person::person(person&&)", True),
                               ("ns::person::person", True), ("person::~person()", True),
                               ("std::move<person&>(person&)", True), ("memcpy@plt", True),
                               ("touch(person&)", False), ("printf", False), (None, False)]:
            with self.subTest(name):
                self.assertEqual(callee.harmless(name), expected)


class CalledTest(unittest.TestCase):
    def test_a_name_of_the_text_among_what_was_called(self):
        for name, calls, expected in [
                ("point", ["point::point(int)"], True),
                ("geo::point", ["point::point(int)", None], True),
                ("box<int>", ["ns::box<int>::box(int)"], True),
                ("box", ["ns::box(int)"], True),
                ("point", ["make_point()"], False), ("point", [None], False),
                ("point", [], False), ("operator<<", ["std::ostream& std::operator<< "
                                                      "<std::char_traits<char> >"
                                                      "(std::ostream&, char const*)@plt"], True),
                ("operator<", ["operator<<(std::ostream&, point)"], False),
                ("show", ["show@plt"], True),
                ("nudged", ["(anonymous namespace)::nudged(point)"], True)]:
            with self.subTest(name=name, calls=calls):
                self.assertIs(callee.called(name, calls), expected)


if __name__ == "__main__":
    unittest.main()
