"""Where each target's calling convention puts a routine's parameters and its
result, for the records that trip a byte search: one whose bytes another
register holds by chance, an empty one, a hidden pointer beside registers
that hold its value, floats in vector registers, a split across registers
and the stack, and the registers an earlier parameter takes."""

import unittest

import recorded  # noqa: F401 -- puts show-copies on the path
from show_copies.convention import Unplaced, assign, float_pieces, places


def integer(name, size=8, align=None):
    return {"name": name, "kind": "integer", "size": size, "align": align or size,
            "by": "value"}


def record(name, scalars, size=None, align=None, by="value"):
    size = size if size is not None else max([o + s for o, s, _ in scalars] + [1])
    return {"name": name, "kind": "record", "size": size,
            "align": align or max([s for _, s, _ in scalars] + [1]), "by": by,
            "scalars": scalars}


def floats(size, count):
    return [[i * size, size, "float"] for i in range(count)]


def ints(size, count):
    return [[i * size, size, "integer"] for i in range(count)]


# The program's own record: int no; char name[10], padded to 16 bytes.
PERSON = [[0, 4, "integer"]] + [[4 + i, 1, "integer"] for i in range(10)]


def person(name="p", by="value"):
    return record(name, PERSON, 16, 4, by)


def regs(*pieces):
    return {"registers": [list(piece) for piece in pieces]}


def four_floats(arch):
    """Four floats, and four doubles, each way in four floating-point registers."""
    return [(arch, [record("q", floats(size, 4))], record(None, floats(size, 4)),
             {"q": regs(*pieces)}, regs(*pieces))
            for size, pieces in ((4, [("s%d" % i, 4) for i in range(4)]),
                                 (8, [("d%d" % i, 8) for i in range(4)]))]


class ConventionTest(unittest.TestCase):
    def test_each_machine_places_the_parameters_and_the_result(self):
        # (target, formals, returned, {name: place}, the result's place)
        cases = [
            ("x86-64", [person()], person(None),
             {"p": regs(("rdi", 8), ("rsi", 8))}, regs(("rax", 8), ("rdx", 8))),
            # A parameter before the record takes rdi, whatever rdi holds.
            ("x86-64", [integer("key"), record("p", ints(4, 2))], record(None, ints(4, 2)),
             {"key": regs(("rdi", 8)), "p": regs(("rsi", 8))}, regs(("rax", 8))),
            # An empty record is not passed at all.
            ("x86-64", [record("u", [], 1, 1)], record(None, [], 1, 1),
             {"u": {"none": True}}, {"none": True}),
            # Each eightbyte by its class: doubles in xmm, the rest in the next
            # general register.
            ("x86-64", [record("v", floats(8, 2))], None,
             {"v": regs(("xmm0", 8), ("xmm1", 8))}, None),
            ("x86-64", [integer("n"), record("m", [[0, 8, "float"], [8, 4, "integer"]])], None,
             {"n": regs(("rdi", 8)), "m": regs(("xmm0", 8), ("rsi", 4))}, None),
            # A long double goes on the stack, as does a record of more than 16
            # bytes; one returned in memory takes rdi for its address.
            ("x86-64", [record("e", [[0, 16, "float"]], 16, 16)], None,
             {"e": {"stack": 8}}, None),
            # Aligned as the stack pointer was at the call, 8 below the entry's.
            ("x86-64", [integer("a%d" % i) for i in range(7)] +
             [record("w", ints(8, 2), 16, 16)], None,
             dict({"a%d" % i: regs((r, 8)) for i, r in
                   enumerate(["rdi", "rsi", "rdx", "rcx", "r8", "r9"])},
                  a6={"stack": 8}, w={"stack": 24}), None),
            # An eightbyte of padding only (alignas(16) around one long) is not passed.
            ("x86-64", [integer("n"), record("x", ints(8, 1), 16, 16)], None,
             {"n": regs(("rdi", 8)), "x": regs(("rsi", 8), (None, 8))}, None),
            ("x86-64", [record("big", ints(8, 8)), integer("n")], record(None, ints(8, 8)),
             {"big": {"stack": 8}, "n": regs(("rsi", 8))}, {"hidden": "in rdi"}),
            # Six integers fill the registers: the record then goes whole on the stack.
            ("x86-64", [integer("a%d" % i) for i in range(5)] + [record("p", ints(8, 2))],
             None, dict({"a%d" % i: regs((r, 8)) for i, r in
                         enumerate(["rdi", "rsi", "rdx", "rcx", "r8"])},
                        p={"stack": 8}), None),
            # 64-bit Arm: the hidden pointer is x8, whatever x1 holds; a record
            # of more than 16 bytes that is not all floats goes by its address.
            ("aarch64", [record("f", floats(8, 5))], record(None, floats(8, 5)),
             {"f": {"address": "in x0"}}, {"hidden": "in x8"}),
            ("aarch64", [record("c", floats(4, 3))], record(None, floats(4, 3)),
             {"c": regs(("s0", 4), ("s1", 4), ("s2", 4))},
             regs(("s0", 4), ("s1", 4), ("s2", 4))),
            ("aarch64", [record("e", [[0, 16, "float"]], 16, 16)], None,
             {"e": regs(("v0", 16))}, None),
            # Four floats of one size at the most make a record that goes in
            # floating-point registers, however many bytes they take; a fifth
            # sends it by its address.
            *four_floats("aarch64"),
            ("aarch64", [record("f", floats(4, 5))], record(None, floats(4, 5)),
             {"f": {"address": "in x0"}}, {"hidden": "in x8"}),
            # A record whose fields align it to 16 starts at an even register;
            # one aligned so by alignas alone does not.
            ("aarch64", [integer("n"), record("q", ints(16, 1), 16, 16)], None,
             {"n": regs(("x0", 8)), "q": regs(("x2", 8), ("x3", 8))}, None),
            ("aarch64", [integer("n"), record("q", ints(8, 2), 16, 16)], None,
             {"n": regs(("x0", 8)), "q": regs(("x1", 8), ("x2", 8))}, None),
            # 32-bit Arm: with the hidden pointer in r0, the record's first 12
            # bytes go in r1 to r3 and its last 4 on the stack.
            ("armhf", [person()], person(None),
             {"p": {"registers": [["r1", 4], ["r2", 4], ["r3", 4]], "stack": 0}},
             {"hidden": "in r0"}),
            # The double skips s1 for d1 (s2 and s3); two floats together
            # need two registers in a row, s4 and s5.
            ("armhf", [{"name": "a", "kind": "float", "size": 4, "align": 4, "by": "value"},
                       {"name": "b", "kind": "float", "size": 8, "align": 8, "by": "value"},
                       record("c", floats(4, 2))], None,
             {"a": regs(("s0", 4)), "b": regs(("d1", 8)), "c": regs(("s4", 4), ("s5", 4))},
             None),
            # Four floats go in s0 to s3 and four doubles in d0 to d3; five
            # floats are no such record: r0 to r3, and the last 4 on the stack.
            *four_floats("armhf"),
            ("armhf", [record("f", floats(4, 5))], None,
             {"f": {"registers": [["r0", 4], ["r1", 4], ["r2", 4], ["r3", 4]], "stack": 0}},
             None),
            ("armhf", [integer("n", 4), integer("l", 8)], None,
             {"n": regs(("r0", 4)), "l": regs(("r2", 4), ("r3", 4))}, None),
            # s390x: a record of another size than 1, 2, 4 or 8 bytes goes by
            # the address of a copy, even where the routine keeps a copy of
            # its own; the result always through r2.
            ("s390x", [person()], person(None), {"p": {"address": "in r3"}},
             {"hidden": "in r2"}),
            ("s390x", [record("h", ints(4, 2))], None, {"h": regs(("r2", 8))}, None),
            ("s390x", [record("f", [[0, 4, "float"]])], None,
             {"f": {"registers": [["f0", 4]], "high": True}}, None),
            # 32-bit x86: everything on the stack, after the hidden pointer.
            ("i386", [person(), integer("n", 4)], person(None),
             {"p": {"stack": 8}, "n": {"stack": 24}}, {"hidden": "on the stack at sp+4"}),
            ("windows-x86", [record("v", floats(8, 2))], record(None, floats(8, 2)),
             {"v": {"stack": 8}}, {"hidden": "on the stack at sp+4"}),
            ("windows-x86", [record("h", ints(4, 2))], record(None, ints(4, 2)),
             {"h": {"stack": 4}}, regs(("eax", 4), ("edx", 4))),
            # A member function takes this in ecx; with a result in memory, its
            # address goes in ecx, and this on the stack.
            ("windows-x86", [{"name": "this", "kind": "pointer", "size": 4, "align": 4,
                              "by": "value"}, record("m", ints(4, 3))], record(None, ints(4, 3)),
             {"this": {"stack": 4}, "m": {"stack": 8}}, {"hidden": "in ecx"}),
            ("windows-x86", [{"name": "this", "kind": "pointer", "size": 4, "align": 4,
                              "by": "value"}, record("m", ints(4, 3))], None,
             {"this": regs(("ecx", 4)), "m": {"stack": 4}}, None),
            # s390x passes a long double, alone in a record, by the address of a copy.
            ("s390x", [record("e", [[0, 16, "float"]], 16, 8)], None,
             {"e": {"address": "in r2"}}, None),
        ]
        for arch, formals, returned, expected, result in cases:
            with self.subTest(arch=arch, formals=[f["name"] for f in formals]):
                self.assertEqual(assign(arch, formals, returned), (expected, result))

    def test_what_goes_in_floating_point_registers(self):
        union = dict(record("u", [[0, 8, "float"], [0, 8, "integer"]]), union=True)
        # (target, the record, how its bytes go in floating-point registers)
        cases = [
            ("x86-64", record("v", floats(8, 2)), ["sse", "sse"]),
            ("x86-64", record("m", [[0, 8, "float"], [8, 4, "integer"]]), ["sse", "integer"]),
            ("x86-64", record("w", floats(4, 4)), ["sse", "sse"]),
            ("x86-64", record("x", floats(8, 1), 16, 16), ["sse", "none"]),
            ("x86-64", person(), None),
            ("x86-64", record("e", [[0, 16, "float"]], 16, 16), None),
            ("x86-64", record("big", floats(8, 3)), None),
            ("aarch64", record("q", floats(8, 4)), [8, 8, 8, 8]),
            ("aarch64", record("q", floats(4, 4)), [4, 4, 4, 4]),
            ("aarch64", record("f", floats(4, 5)), None),
            ("aarch64", record("m", [[0, 4, "float"], [8, 8, "float"]]), None),
            ("aarch64", union, None),
            ("armhf", record("q", floats(8, 4)), [8, 8, 8, 8]),
            ("armhf", record("f", floats(4, 5)), None),
            ("armhf", person(), None),
            ("s390x", record("f", floats(4, 1)), None),
            ("i386", record("v", floats(8, 2)), None),
        ]
        for arch, formal, expected in cases:
            with self.subTest(arch=arch, scalars=formal["scalars"]):
                self.assertEqual(float_pieces(arch, formal), expected)

    def test_a_result_that_is_not_copied_as_bytes_goes_back_through_memory(self):
        # Its address then takes the first argument register.
        for arch, hidden, first in [("x86-64", "in rdi", "rsi"), ("aarch64", "in x8", "x0"),
                                    ("armhf", "in r0", "r1")]:
            with self.subTest(arch):
                found, result = assign(arch, [integer("n", 4, 4)], record(None, ints(4, 1)),
                                       trivial=False)
                self.assertEqual(result, {"hidden": hidden})
                self.assertEqual(found["n"]["registers"][0][0], first)

    def test_a_parameter_it_cannot_place_places_none(self):
        odd = {"name": "odd", "kind": "other", "size": 16, "align": 16, "by": "value"}
        union = {"name": "u", "kind": "record", "size": 8, "align": 8, "by": "value",
                 "scalars": None}
        for arch in ("x86-64", "aarch64", "armhf", "s390x", "i386"):
            with self.subTest(arch):
                with self.assertRaises(Unplaced):
                    assign(arch, [odd, person()], None)
                self.assertEqual(places(arch, [odd, person()], None), (None, None))
        # A record with a union in it is not classed: it is not placed.
        self.assertEqual(places("x86-64", [union], None), (None, None))


if __name__ == "__main__":
    unittest.main()
