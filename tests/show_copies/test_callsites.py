"""Which instructions call the routine, from disassembly as gdb 13 prints it on
each target (test_operands' rows), loaded where the file says and elsewhere."""

import unittest

from test_operands import BAD, TABLES
from show_copies import callsites

STEP = 4


def function_of(table):
    """The rows of a target's table as one function's code, each a row's
    kind: "direct" (the routine's call), "other" (another function's),
    "indirect" (through a pointer), "bad" (no instruction) or "plain"."""
    direct = [flow[1] for _, expected, flow in table
              if isinstance(flow, tuple) and flow[1] is not None]
    routine = direct[0]
    code = []
    for text, expected, flow in table:
        if expected is BAD:
            kind = "bad"
        elif not isinstance(flow, tuple):
            kind = "plain"
        elif flow[1] is None:
            # One through a slot that gdb names (a library's, through the
            # GOT) is passed over with the calls of other functions.
            kind = "other" if "<" in text else "indirect"
        else:
            kind = "direct" if flow[1] == routine else "other"
        code.append((text, kind, flow[1] if isinstance(flow, tuple) else None))
    return routine, code


class CallsInTest(unittest.TestCase):
    def test_the_calls_of_the_routine_on_each_target(self):
        for arch, table in TABLES.items():
            routine, code = function_of(table)
            for bias in (0, 0x10000000):
                start = 0x400000 + bias
                instructions = [(start + at * STEP, text, STEP)
                                for at, (text, _, _) in enumerate(code)]
                wanted = {kind: [(start + at * STEP - bias, STEP)
                                 for at, (_, found, _) in enumerate(code) if found == kind]
                          for kind in ("direct", "indirect")}
                with self.subTest(arch=arch, bias=bias):
                    self.assertTrue(wanted["direct"] and wanted["indirect"])
                    calls, indirect, makes_calls = callsites.calls_in(
                        arch, instructions, bias, routine - bias, False, lambda target: "f")
                    self.assertEqual((calls, indirect, makes_calls),
                                     (wanted["direct"], wanted["indirect"], False))
                    # The routine's address is gdb's, moved by the bias: the
                    # file's address names no call where the program moved.
                    if bias:
                        self.assertEqual(callsites.calls_in(
                            arch, instructions, bias, routine, False, lambda target: "f")[0],
                            [])

    def test_what_is_no_instruction_is_passed_over(self):
        # Data among the code whose text the quick look takes for a call.
        for arch, text in [("x86-64", "(bad) call"), ("armhf", ".word\t0x0000bl00"),
                           ("aarch64", ".inst\t0x97ffffbl ; undefined")]:
            with self.subTest(arch):
                self.assertEqual(callsites.calls_in(arch, [(0x10, text, STEP)], 0, 0x10, True,
                                                    lambda target: "f"), ([], [], False))

    def test_a_marked_function_s_calls_of_others(self):
        thunk = "call   0x1080 <__x86.get_pc_thunk.bx>"
        other = "call   0x1179 <_Z10take_small5Small>"
        for rows, names, makes_calls in [
                ([thunk], {0x1080: "__x86.get_pc_thunk.bx"}, False),
                ([thunk, other], {0x1080: "__x86.get_pc_thunk.bx", 0x1179: "take_small"}, True),
                (["call   *%eax"], {}, True),
                (["(bad)", "mov    %esp,%ebp"], {}, False)]:
            with self.subTest(rows):
                instructions = [(0x1200 + at * STEP, text, STEP) for at, text in enumerate(rows)]
                self.assertEqual(callsites.calls_in("i386", instructions, 0, 0x2000, True,
                                                    names.get)[2], makes_calls)
                self.assertFalse(callsites.calls_in("i386", instructions, 0, 0x2000, False,
                                                    names.get)[2])


class NamesTest(unittest.TestCase):
    def test_a_constructor_by_its_qualified_name(self):
        for name, expected in [("box::box", True), ("ns::box<int>::box", True),
                               ("box::~box", False), ("box::make", False), ("box", False),
                               ("boxes::box", False), (None, False)]:
            with self.subTest(name):
                self.assertIs(callsites.is_constructor(name), expected)

    def test_code_of_the_system_s_headers(self):
        class Function:
            def __init__(self, decl_file):
                self.decl_file = decl_file

        for where, expected in [("/usr/include/c++/12/bits/move.h", True),
                                ("/usr/src/app/main.cpp", False),
                                ("/home/me/include/x.h", False), (None, False)]:
            with self.subTest(where):
                self.assertIs(callsites.is_library(Function(where)), expected)

    def test_calls_of_one_place_of_the_source_in_order(self):
        class Row:
            address, end = 0x10, 0x30

        self.assertEqual(callsites.ordinal([0x28, 0x14, 0x40], 0x28, Row()), 1)
        self.assertEqual(callsites.ordinal([0x28, 0x14, 0x40], 0x14, Row()), 0)
        self.assertIsNone(callsites.ordinal([0x28, 0x40], 0x28, Row()))
        self.assertIsNone(callsites.ordinal([0x28, 0x14], 0x28, None))


if __name__ == "__main__":
    unittest.main()
