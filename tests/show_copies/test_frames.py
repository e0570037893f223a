"""The call frame information, read from the bytes a compiler writes, and the
frames named from it: a slot is named only where the frame information, the
debug information or the prologue says what it is, and the return address
must point where the run's call returns to."""

import os
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies import cfi, frames  # noqa: E402
from test_dwarf import sleb, uleb  # noqa: E402


def entry(body):
    return struct.pack("<I", len(body)) + body


# x86-64's CIE as GCC writes it: code 1, data -8, the return address in
# column 16; on entry the CFA is rsp+8 and the return address at CFA-8.
CIE_BODY = b"\x01" + b"\0" + uleb(1) + sleb(-8) + b"\x10" + \
    b"\x0c" + uleb(7) + uleb(8) + bytes([0x80 | 16]) + uleb(1)
# push rbp; mov rbp, rsp; ...; leave: ret
FDE_PROGRAM = bytes([0x41]) + b"\x0e" + uleb(16) + bytes([0x80 | 6]) + uleb(2) + \
    bytes([0x43]) + b"\x0d" + uleb(6) + b"\x0a" + bytes([0x50]) + b"\x0c" + uleb(7) + uleb(8) + \
    bytes([0x41]) + b"\x0b"


def debug_frame():
    cie = entry(struct.pack("<I", 0xffffffff) + CIE_BODY)
    fde = entry(struct.pack("<IQQ", 0, 0x1000, 0x30) + FDE_PROGRAM)
    return cie + fde


def eh_frame(address):
    """The same, as .eh_frame writes it: augmentation zR, pc-relative pointers."""
    body = b"\x01zR\0" + uleb(1) + sleb(-8) + b"\x10" + uleb(1) + b"\x1b" + \
        b"\x0c" + uleb(7) + uleb(8) + bytes([0x80 | 16]) + uleb(1)
    cie = entry(struct.pack("<I", 0) + body)
    at = len(cie) + 4           # the FDE's CIE pointer
    start = at + 4              # its first pointer
    fde = entry(struct.pack("<Iii", at, 0x1000 - (address + start), 0x30) + uleb(0) +
                FDE_PROGRAM)
    return cie + fde + b"\0\0\0\0"


class CfiTest(unittest.TestCase):
    def test_the_rule_at_each_address_of_the_prologue_body_and_epilogue(self):
        # (address, CFA, saved registers)
        cases = [(0x1000, (7, 8), {16: -8}), (0x1001, (7, 16), {16: -8, 6: -16}),
                 (0x1004, (6, 16), {16: -8, 6: -16}),
                 # after leave the CFA is rsp+8 again; restore_state brings back
                 # the body's rule for code after the return
                 (0x1014, (7, 8), {16: -8, 6: -16}), (0x1015, (6, 16), {16: -8, 6: -16})]
        for name, section, address in (("debug_frame", debug_frame(), 0),
                                       ("eh_frame", eh_frame(0x4000), 0x4000)):
            entries = cfi.parse(section, address, 8, "little", eh=name == "eh_frame")
            table = cfi.Frames(entries, 8)
            for at, cfa, saved in cases:
                with self.subTest(name=name, address=hex(at)):
                    rule = table.rule_at(at)
                    self.assertEqual((rule.cfa, rule.saved), (cfa, saved))
            self.assertIsNone(table.rule_at(0x1030))
            self.assertEqual(table.return_column(0x1000), 16)

    def test_a_cfa_that_an_expression_gives(self):
        # i386's main, whose stack is realigned: the CFA is the word at ebp-4.
        self.assertEqual(cfi.register_expression(bytes([0x75]) + sleb(-4) + b"\x06"),
                         (5, -4, "deref"))
        self.assertEqual(cfi.register_expression(bytes([0x77]) + sleb(8)), (7, 8))
        self.assertIsNone(cfi.register_expression(b"\x08\x10"))

    def test_an_unknown_instruction_is_said(self):
        cie = cfi.Cie(1, -8, 16, b"", 0, "little")
        with self.assertRaisesRegex(cfi.CfiError, "0x3f"):
            cfi.run(cie, b"\x3f", 0x1000, 0x1000, 8)


SP = 0x7000


def facts(returns=0x401234, **more):
    """The routine's frame on x86-64 after its prologue: rbp = rsp + 0x20,
    the CFA at rbp+16, rbp saved at CFA-16 and the return address at CFA-8."""
    one = {"function": "f", "pc": 0x401100, "registers": {"rsp": SP, "rbp": SP + 0x20},
           "rule": {"cfa": [6, 16], "saved": {"16": -8, "6": -16}}, "return_column": 16,
           "returns_to": {"address": returns, "function": "main", "line": 9},
           "variables": [["p", SP + 0x8, 16]], "prologue": [], "hidden_register": None}
    one.update(more)
    return one


def stack(return_address):
    data = bytearray(0x30)
    data[0x28:0x30] = return_address.to_bytes(8, "little")
    return bytes(data)


class FramesTest(unittest.TestCase):
    def named(self, found):
        return [(one["address"] - SP, one["what"]) for one in found[0]["slots"]]

    def test_a_frame_is_named_where_its_return_address_points_back_into_the_call(self):
        found = frames.frames("x86-64", 8, "little", [facts()], SP, stack(0x401234))
        self.assertEqual((found[0]["low"], found[0]["high"]), (SP, SP + 0x30))
        self.assertEqual(self.named(found), [(0x8, "variable"), (0x20, "saved register"),
                                             (0x28, "return address")])
        words = {one["what"]: one["words"] for one in found[0]["slots"]}
        self.assertEqual(words["return address"],
                         "return address, back into main after the call at line 9")
        self.assertEqual(words["saved register"], "saved rbp, the caller's frame pointer")

    def test_a_return_address_that_points_elsewhere_names_nothing_from_the_cfi(self):
        found = frames.frames("x86-64", 8, "little", [facts()], SP, stack(0x401235))
        self.assertEqual(self.named(found), [(0x8, "variable")])

    def test_arm_keeps_the_thumb_state_in_the_return_address(self):
        one = {"function": "f", "pc": 0x10500, "registers": {"sp": SP, "r7": SP},
               "rule": {"cfa": [7, 16], "saved": {"14": -4, "7": -8}}, "return_column": 14,
               "returns_to": {"address": 0x10600, "function": "main", "line": 3},
               "variables": [], "prologue": []}
        data = bytes(12) + (0x10601).to_bytes(4, "little")
        found = frames.frames("armhf", 4, "little", [one], SP, data)
        self.assertIn("return address", [slot["what"] for slot in found[0]["slots"]])

    def test_a_signed_return_address_is_the_call_s_with_its_code_above(self):
        one = {"function": "f", "pc": 0x5500000b40, "registers": {"sp": SP, "x29": SP},
               "rule": {"cfa": [31, 16], "saved": {"30": -8, "29": -16}}, "return_column": 30,
               "returns_to": {"address": 0x5500000c00, "function": "main", "line": 3},
               "variables": [], "prologue": []}
        for saved, named in ((0x5500000c00, "return address, back"),
                             (0x2f005500000c00, "return address, back into main after the "
                                                "call at line 3, signed by pointer"),
                             (0x5500000c04, None)):
            with self.subTest(hex(saved)):
                data = bytes(8) + saved.to_bytes(8, "little")
                found = frames.frames("aarch64", 8, "little", [one], SP, data)
                words = [slot["words"] for slot in found[0]["slots"]
                         if slot["what"] == "return address"]
                self.assertEqual(bool(words), named is not None)
                if named:
                    self.assertTrue(words[0].startswith(named), words)

    def test_the_prologue_names_the_canary_and_the_hidden_result_pointer(self):
        prologue = [[0x1100, "push   %rbp"], [0x1101, "mov    %rsp,%rbp"],
                    [0x1104, "mov    %rdi,-0x18(%rbp)"], [0x1108, "mov    %fs:0x28,%rax"],
                    [0x1111, "mov    %rax,-0x8(%rbp)"]]
        found = frames.frames("x86-64", 8, "little",
                              [facts(prologue=prologue, hidden_register="rdi")], SP,
                              stack(0x401234))
        named = self.named(found)
        self.assertIn((0x20 - 0x18, "result pointer"), named)
        self.assertIn((0x20 - 0x8, "canary"), named)
        # Without the convention's word that rdi brings the result's address,
        # its store names nothing.
        found = frames.frames("x86-64", 8, "little", [facts(prologue=prologue)], SP,
                              stack(0x401234))
        self.assertNotIn("result pointer", [what for _, what in self.named(found)])

    def test_a_frame_ends_where_its_callers_begins(self):
        # s390x: the routine's CFA lies 160 bytes into its caller's frame.
        inner = {"function": "f", "pc": 0x900, "registers": {"r15": 0x6000},
                 "rule": {"cfa": [15, 0x100 + 160], "saved": {}}, "return_column": 14,
                 "returns_to": None, "variables": [], "prologue": []}
        outer = dict(inner, function="main", registers={"r15": 0x6100},
                     rule={"cfa": [15, 0x200], "saved": {}})
        found = frames.frames("s390x", 8, "big", [inner, outer], 0x6000, bytes(0x300))
        self.assertEqual([(one["low"], one["high"]) for one in found],
                         [(0x6000, 0x6100), (0x6100, 0x6300)])


if __name__ == "__main__":
    unittest.main()
