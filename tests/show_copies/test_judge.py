"""The verdicts and notes, on recorded runs and on runs changed to break one."""

import unittest

from recorded import PROGRAMS, record, run, set_byte
from show_copies.judge import judge

DISTINCT = "boy, p and boy2 have three different addresses"
UNCHANGED = "boy's bytes are the same before and after the call (padding aside)"
RETURNED = "boy2's no and name are the copy's"
SHALLOW = ("the copy was shallow: boy's name and p's name point at the same text, and the "
           "routine changed it")


def holds(judgement):
    return [verdict.holds for verdict in judgement.verdicts]


class RecordedTest(unittest.TestCase):
    def test_each_recorded_run_gets_its_verdicts_and_notes(self):
        cases = [(name, [True, True, True], []) for name in PROGRAMS] + [
            ("by_reference", [False, False, True], ["p has boy's own address"]),
            ("latin1_by_reference", [False, False, True], ["p has boy's own address"]),
            ("shallow_copy", [True, False, True], [SHALLOW]),
            ("shallow_copy-s390x", [True, False, True], [SHALLOW]),
            ("deep_copy", [True, True, True], ["the copy was deep: p's name points at a copy "
                                               "of boy's text"]),
            ("odd_record", [True, True, True], ["then the routine pointed p's town at other"]),
            ("string_name", [True, True, True], [
                "boy's name._M_dataplus._M_p points into boy itself (boy+24) and p's into p "
                "(p+24)", "the bytes of name.<anonymous> past the end of the text are left"]),
        ]
        for name, verdicts, notes in cases:
            with self.subTest(name):
                judgement = judge(run(name))
                self.assertEqual(holds(judgement), verdicts)
                self.assertEqual(judgement.holds, all(verdicts))
                self.assertEqual(len(judgement.notes), len(notes))
                for note, part in zip(judgement.notes, notes):
                    self.assertIn(part, note)

    def test_the_plain_records_claims_are_the_readmes(self):
        for name in PROGRAMS:
            with self.subTest(name):
                claims = [verdict.claim for verdict in judge(run(name)).verdicts]
                self.assertEqual(claims, [DISTINCT, UNCHANGED, RETURNED])

    def test_a_record_with_a_pointer_is_judged_by_what_it_points_at(self):
        claims = [verdict.claim for verdict in judge(run("shallow_copy")).verdicts]
        self.assertEqual(claims[1:], [
            "boy's bytes and the text its name points at are the same before and after the "
            "call (padding aside)",
            "boy2's no and the text its name points at are the copy's"])


def pointee(data, moment, variable):
    return record(data, moment, variable)["pointees"]["name"]


class ChangedTest(unittest.TestCase):
    """Runs changed at one byte: each change breaks one verdict, or none."""

    def test_changes(self):
        def padding_after(data):
            set_byte(data, "after", "boy", 15, 0x7f)

        def name_after(data):
            set_byte(data, "after", "boy", 5, ord("a"))

        def boy2_no(data):
            set_byte(data, "after", "boy2", 0, 11)

        def boy2_at_p(data):
            record(data, "after", "boy2")["address"] = record(data, "returning", "p")["address"]

        def deep_boy2_text(data):
            pointee(data, "after", "boy2")["bytes"] = b"pelirnA\0".hex()

        def deep_boy_text(data):
            pointee(data, "after", "boy")["bytes"] = b"Joan\0".hex()

        def shallow_left_alone(data):
            pointee(data, "after", "boy")["bytes"] = pointee(data, "before", "boy")["bytes"]

        def inner_text(data):
            set_byte(data, "after", "boy2", 25, ord("E"))

        def inner_leftovers(data):
            set_byte(data, "after", "boy2", 35, 0x5a)

        cases = [
            ("padding is never compared", "x86-64", padding_after, [True, True, True]),
            ("boy's name changed", "x86-64", name_after, [True, False, True]),
            ("boy2 is not the copy", "x86-64", boy2_no, [True, True, False]),
            ("boy2 where p was", "x86-64", boy2_at_p, [False, True, True]),
            ("deep: boy2's text differs", "deep_copy", deep_boy2_text, [True, True, False]),
            ("deep: boy's text changed", "deep_copy", deep_boy_text, [True, False, True]),
            ("shared text left alone", "shallow_copy", shallow_left_alone, [True, True, True]),
            ("text inside boy2 differs", "string_name", inner_text, [True, True, False]),
            ("leftovers past it never count", "string_name", inner_leftovers, [True, True, True]),
        ]
        for title, name, change, verdicts in cases:
            with self.subTest(title):
                self.assertEqual(holds(judge(run(name, change))), verdicts)

    def test_shared_text_left_alone_is_not_called_shallow(self):
        def left_alone(data):
            pointee(data, "after", "boy")["bytes"] = pointee(data, "before", "boy")["bytes"]

        notes = judge(run("shallow_copy", left_alone)).notes
        self.assertEqual(notes, ["boy's name and p's name point at the same text, and the "
                                 "routine left it as it was"])


if __name__ == "__main__":
    unittest.main()
