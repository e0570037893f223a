"""How the copy travelled, told from each target's recorded registers and memory."""

import re
import unittest

from recorded import arch, record, run, set_byte
from show_copies.travel import travel

HEX = r"\(0x[0-9a-f]+\)"
AT = r"0x[0-9a-f]+"
OWN = "in modify_by_value's own frame: that is p"
SLOT = r"boy's 16 bytes were on the stack at sp\+8 %s, in main's frame: that stack slot is p" % HEX
ON_STACK = (r"the routine wrote the result through a hidden pointer that main passed on the "
            r"stack at sp\+4: %s, boy2's own address \(eax held it on the return\)" % AT)


def hidden_in(register):
    return (r"the routine wrote the result through a hidden pointer that main passed in %s: "
            r"%s, boy2's own address" % (register, AT))


def returned(*registers):
    return r"the routine returned p's 16 bytes in %s and %s %s; main stored them in boy2" % (
        "%s %s" % (registers[0], HEX), registers[1], HEX)


CASES = [
    ("x86-64", r"boy's 16 bytes came in rdi %s and rsi %s; the routine stored them at %s, %s"
     % (HEX, HEX, AT, OWN), returned("rax", "rdx")),
    ("aarch64", r"boy's 16 bytes came in x0 %s and x1 %s; the routine stored them at %s, %s"
     % (HEX, HEX, AT, OWN), returned("x0", "x1")),
    ("i386", SLOT, ON_STACK),
    ("windows-x86", SLOT, ON_STACK),
    ("armhf", r"boy's 16 bytes came in r1 %s, r2 %s and r3 %s, and the last 4 on the stack at "
     r"sp %s, in main's frame; the routine stored the registers' 12 bytes just below them, so "
     r"that p's 16 bytes lie together at %s, partly in modify_by_value's own frame and partly "
     r"in main's frame$" % (HEX, HEX, HEX, HEX, AT), hidden_in("r0")),
    ("s390x", r"main made a copy of boy in a temporary at %s in main's frame and passed its "
     r"address in r3: that temporary is p" % AT, hidden_in("r2")),
    ("shallow_copy-s390x", r"main made a copy of boy in a temporary at %s in main's frame and "
     r"passed its address in r3; the routine copied that to %s, %s" % (AT, AT, OWN),
     hidden_in("r2")),
    ("by_reference", r"main passed boy's own address %s in rdi: p is boy itself, not a copy"
     % HEX, returned("rax", "rdx")),
    ("deep_copy", r"main made a copy of boy in a temporary at %s in main's frame and passed "
     r"its address in rsi: that temporary is p" % AT, hidden_in("rdi") + r" \(rax held it"),
    ("odd_record", r"boy's 64 bytes were on the stack at sp\+8 %s, in main's frame" % HEX,
     hidden_in("rdi")),
    ("string_name", r"main made a copy of boy in a temporary at %s in main's frame and passed "
     r"its address in rsi: that temporary is p" % AT, hidden_in("rdi")),
]


class TravelTest(unittest.TestCase):
    def test_each_target_tells_the_way_in_and_back(self):
        for name, way_in, way_back in CASES:
            with self.subTest(name):
                told = dict(travel(run(name), arch(name)))
                self.assertRegex(told["in"], "^" + way_in)
                self.assertRegex(told["out"], "^" + way_back)

    def test_nothing_is_claimed_when_the_bytes_are_nowhere(self):
        def wipe(data):
            entry = data["travel"]["entry"]
            entry["registers"] = {name: 0 for name in entry["registers"]}

        told = dict(travel(run("x86-64", wipe), arch("x86-64")))
        self.assertTrue(told["in"].startswith("at the routine's entry boy's bytes were "
                                              "neither in its argument registers nor on the "
                                              "stack"), told["in"])

    def test_what_the_bytes_do_not_show_is_not_claimed(self):
        def p_arrived_other(data):
            set_byte(data, "arrived", "p", 0, 99)

        def boy2_not_written(data):
            boy2 = record(data, "after", "boy2")["address"]
            memory = data["travel"]["back"]["memory"]
            memory["0x%x" % boy2] = "00" * 16

        def temporary_not_boy(data):
            p = record(data, "returning", "p")["address"]
            memory = data["travel"]["entry"]["memory"]
            memory["0x%x" % p] = "00" * 16

        cases = [("x86-64", p_arrived_other, "in", "the routine stored them"),
                 ("i386", boy2_not_written, "out", "wrote the result through"),
                 ("s390x", boy2_not_written, "out", "wrote the result through"),
                 ("s390x", temporary_not_boy, "in", "a copy of boy")]
        for name, change, way, claim in cases:
            with self.subTest(name=name, change=change.__name__):
                told = dict(travel(run(name, change), arch(name)))
                self.assertNotIn(claim, told[way])

    def test_a_result_in_registers_must_be_the_copys_bytes(self):
        def garble(data):
            data["travel"]["back"]["registers"]["rdx"] ^= 0xff00

        told = dict(travel(run("x86-64", garble), arch("x86-64")))
        self.assertFalse(re.search("returned p's", told["out"]), told["out"])


if __name__ == "__main__":
    unittest.main()
