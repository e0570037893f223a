"""The JSON of a run as the reader puts it together: made from the records of
every target's recorded run, it is the run model.py reads."""

import unittest

import recorded
from show_copies import document
from show_copies.convention import STACK_MOST
from show_copies.model import Run

NEVER = object()


def rebuilt(data, returned=None, before_calls=None):
    """data with its moments and parameters put together again from their
    parts, as the reader does."""
    moments = {one["name"]: one for one in data["moments"]}
    built = document.moments_of(
        data["call"]["caller"], moments["arrived"]["function"],
        {name: one["line"] for name, one in moments.items()},
        (before_calls, moments["before"]["records"]), moments["arrived"]["records"],
        moments["returning"]["records"], returned,
        (moments["after"]["calls"], moments["after"].get("moving"),
         moments["after"].get("accesses"), moments["after"]["records"]))
    for one in built:
        one["frames"] = moments[one["name"]].get("frames")
    data = dict(data, moments=built)
    data["parameters"] = document.parameters_of(
        [dict(one, index=index) for index, one in enumerate(data["parameters"])],
        {one["name"]: one["place"] for one in data["parameters"]})
    return data


class MomentsTest(unittest.TestCase):
    def test_the_moments_of_every_recorded_run_as_model_reads_them(self):
        for name in recorded.RECORDINGS:
            with self.subTest(name):
                data = recorded.moments(name)
                again = rebuilt(recorded.moments(name))
                for was, now in zip(data["moments"], again["moments"]):
                    self.assertEqual({key: now.get(key, NEVER) for key in was}, was)
                self.assertEqual([one["name"] for one in again["moments"]],
                                 ["before", "arrived", "returning", "after"])
                self.assertEqual(again["parameters"][0]["place"],
                                 data["parameters"][0]["place"])
                Run(again)

    def test_what_the_moments_say_of_the_statements(self):
        data = rebuilt(recorded.moments("x86-64"), before_calls=["person::person(person&&)"])
        self.assertEqual(Run(data).moments["before"].calls, ["person::person(person&&)"])
        data = recorded.moments("x86-64")
        data["moments"][3]["calls"] = ["person::person(person&&)", "printf"]
        data["moments"][3]["moving"] = [True, False]
        self.assertEqual(Run(rebuilt(data)).moments["after"].moving, [True, False])
        for returned, begins in [(None, False), ("p", False), ("touch(p)", True),
                                 ("p = other", True)]:
            with self.subTest(returned):
                data = rebuilt(recorded.moments("x86-64"), returned)
                self.assertIs(data["moments"][2]["begins"], begins)


class CandidatesTest(unittest.TestCase):
    def test_the_words_at_the_entry_that_may_be_a_copy_s_address(self):
        for name in recorded.RECORDINGS:
            data = recorded.moments(name)
            entry, target = data["travel"]["entry"], data["target"]
            found = document.candidates(entry, entry["caller_top"], target["word"],
                                        target["endian"])
            with self.subTest(name):
                # Each record whose memory the run kept, and a copy that
                # the routine is given the address of.
                self.assertTrue(set(int(at, 16) for at in entry["memory"]) <= found)
                if data["parameters"][0]["place"] == "address" or \
                        data["parameters"][0]["passed"] == "reference":
                    self.assertIn(recorded.record(data, "arrived", role="parameter")["address"],
                                  found)
                self.assertTrue(all(entry["sp"] - STACK_MOST <= one < entry["caller_top"]
                                    for one in found))

    def test_what_cannot_be_an_address_of_the_call_s(self):
        sp, top = 0x7000, 0x8000
        facts = {"sp": sp, "stack": (0x7010).to_bytes(8, "little").hex() +
                 (0x7fff).to_bytes(8, "little").hex() + "ffff",
                 "registers": {"a": 0xfff, "b": 0x1000, "c": top, "d": sp - STACK_MOST - 1,
                               "e": 0}}
        self.assertEqual(document.candidates(facts, top, 8, "little"), {0x7010, 0x7fff, 0x1000})
        self.assertEqual(document.candidates(facts, None, 8, "little"),
                         {0x7010, 0x7fff, 0x1000, top})
        self.assertEqual(document.candidates(facts, top, 8, "big"), {0x1000})


class SourceTest(unittest.TestCase):
    def test_a_function_s_lines_as_its_file_holds_them(self):
        class Row:
            def __init__(self, line, file="m.cpp"):
                self.file, self.line = file, line

        class Function:
            name, decl_file, decl_line = "f", "m.cpp", 2

        lines = ["// f", "void f()", "{", "    g(\xc3\xa9);", "}", ""]
        rows = [Row(3), Row(4), Row(0), Row(9, "other.h"), Row(5)]
        self.assertEqual(document.source_of(Function(), rows, {"m.cpp": lines}),
                         {"function": "f", "file": "m.cpp", "first": 2,
                          "lines": ["void f()", "{", "    g(\u00e9);", "}"]})
        self.assertIsNone(document.source_of(Function(), rows, {})["lines"])
        self.assertEqual(document.source_of(Function(), [], {"m.cpp": lines})["lines"],
                         ["void f()"])


if __name__ == "__main__":
    unittest.main()
