"""The verdicts, notes and facts, on each recorded run and on runs changed at
one byte or one region: each change breaks the one verdict it should, or none,
and what cannot be proven is a refusal."""

import os
import unittest

from recorded import DISTINCT, HERE, PROGRAMS, RECORDINGS, VERDICTS, record, region, run, \
    set_byte
from show_copies.errors import Cannot
from show_copies.judge import judge

# The README's three, which the program's own runs must say on every target.
README = VERDICTS
POINTED = ("boy's bytes and the text its name points at are the same before and after the "
           "call (padding aside)")
POINTED_COPY = "boy2's no and the text its name points at are the copy's"
BY_REFERENCE = [(False, DISTINCT), (False, README[1]), (True, "boy2's no and name are p's")]
ITSELF = "p has boy's own address: the routine got boy itself, not a copy"
SHALLOW = ("the copy was shallow: boy's name and p's name point at the same text, and the "
           "routine changed it")
DEEP = "the copy was deep: p's name points at a copy of boy's text, at an address of its own"
ODD = ("boy's town and p's town pointed at the same text, and the routine left it as it was; "
       "then the routine pointed p's town at other text")

STRING = ("boy's name and p's name begin with different bytes: the first 8 hold where its "
          "text is, and each points at text of its own, in its own record")

# Each recording: its verdicts (holds, claim) and its notes.
RECORDED = dict([(name, ([(True, claim) for claim in README], [])) for name in PROGRAMS] + [
    ("by_reference", (BY_REFERENCE, [ITSELF])),
    ("latin1_by_reference", (BY_REFERENCE, [ITSELF])),
    ("shallow_copy", ([(True, DISTINCT), (False, POINTED), (True, POINTED_COPY)], [SHALLOW])),
    ("shallow_copy-s390x", ([(True, DISTINCT), (False, POINTED), (True, POINTED_COPY)],
                            [SHALLOW])),
    ("deep_copy", ([(True, DISTINCT), (True, POINTED), (True, POINTED_COPY)], [DEEP])),
    ("odd_record", ([(True, DISTINCT), (True, "boy's bytes and the text its town points at "
                                              "are the same before and after the call "
                                              "(padding aside)"),
                     (True, "boy2's fields are the copy's")], [ODD])),
    ("string_name", ([(True, DISTINCT), (True, "boy's no and name are the same before and "
                                               "after the call (padding aside)"),
                      (True, README[2])], [STRING])),
])


def said(judgement):
    return [(verdict.holds, verdict.claim) for verdict in judgement.verdicts]


class RecordedTest(unittest.TestCase):
    def test_the_table_holds_every_recording(self):
        self.assertEqual(sorted(RECORDED), RECORDINGS)

    def test_each_recording_gets_its_verdicts_and_notes(self):
        for name, (verdicts, notes) in RECORDED.items():
            with self.subTest(name):
                judgement = judge(run(name))
                self.assertEqual(said(judgement), verdicts)
                self.assertEqual(judgement.notes, notes)
                self.assertEqual(judgement.holds, all(holds for holds, _ in verdicts))

    def test_the_readme_says_the_three_claims(self):
        with open(os.path.join(HERE, "..", "..", "README.md"), encoding="utf-8") as file:
            readme = " ".join(file.read().split())
        for claim in README:
            with self.subTest(claim):
                self.assertIn("yes " + claim, readme)

    def test_each_fact_has_its_question_and_answer(self):
        copy = ("returning", "Will p live at boy's address?", False)
        cases = {
            "x86-64": [copy, ("after", "Will boy's bytes change?", False),
                       ("after", "Will boy2's no and name be p's?", True)],
            "by_reference": [("returning", "Will p live at boy's address?", True),
                             ("after", "Will boy's bytes change?", True),
                             ("after", "Will boy2's no and name be p's?", True)],
            "shallow_copy": [copy, ("after", "Will boy's own bytes change?", False),
                             ("after", "Will the text boy's name points at change?", True),
                             ("after", "Will boy2's no and the text its name points at be "
                                       "p's?", True)],
            "deep_copy": [copy, ("after", "Will boy's own bytes change?", False),
                          ("after", "Will the text boy's name points at change?", False),
                          ("after", "Will boy2's no and the text its name points at be p's?",
                           True)],
        }
        only_copy = "after the call are those it had before it (padding aside): the routine " \
            "changed only its copy"
        # The routine changed only its copy where nothing that boy leads to
        # changed either: not where it shares the text that changed.
        whys = {"x86-64": ["boy's bytes " + only_copy],
                "by_reference": ["boy's no and name changed: p was boy itself, so the routine "
                                 "wrote into boy"],
                "shallow_copy": [SHALLOW, "boy's own bytes after the call are those it had "
                                          "before it (padding aside)"],
                "deep_copy": [DEEP, "boy's own bytes " + only_copy]}
        for name, expected in cases.items():
            with self.subTest(name):
                facts = judge(run(name)).facts
                self.assertEqual([(fact.moment, fact.ask, fact.answer) for fact in facts],
                                 expected)
                self.assertTrue(all(fact.why for fact in facts))
                for why in whys.get(name, []):
                    self.assertIn(why, [fact.why for fact in facts])


def text(moment, variable, data):
    def change(recorded):
        region(recorded, moment, variable).update(bytes=data.hex())
    return change


def byte(moment, variable, offset, value):
    return lambda data: set_byte(data, moment, variable, offset, value)


def at_p(data):
    record(data, "after", "boy2")["address"] = record(data, "returning", "p")["address"]


def left_alone(data):
    region(data, "after", "boy")["bytes"] = region(data, "before", "boy")["bytes"]


def returned_as(moment, calls):
    """boy's text as the call returned is what it was at moment, and the
    statement made calls after the call."""
    def change(data):
        back = record(data, "after", "boy")["returned"]["regions"][0]
        back["bytes"] = region(data, moment, "boy")["bytes"]
        next(found for found in data["moments"] if found["name"] == "after")["calls"] = calls
    return change


def changed_by_the_copy(data):
    """boy's text was changed before the routine ran, by the copy constructor."""
    boy = record(data, "before", "boy")
    boy["entered"] = {"bytes": boy["bytes"], "regions": record(data, "after", "boy")["regions"]}
    next(found for found in data["moments"] if found["name"] == "before")["calls"] = \
        ["person::person"]


def changed_again(data):
    record(data, "after", "boy")["returned"]["regions"][0]["bytes"] = b"pelXrna\0".hex()


def repointed_at_an_equal_copy(data):
    """The shared text left alone, and p's name pointed at a copy of it
    elsewhere before the routine returns, which boy2 keeps."""
    left_alone(data)
    elsewhere = 0x7fffffffe400
    for moment, variable in (("returning", "p"), ("after", "boy2")):
        one = record(data, moment, variable)
        raw = bytearray.fromhex(one["bytes"])
        raw[8:16] = elsewhere.to_bytes(8, "little")
        one["bytes"] = raw.hex()
        one["regions"] = [{"address": elsewhere, "bytes": region(data, "before", "boy")["bytes"],
                           "why": None}]


# (the change, the recording, the change, verdicts that hold, a note it must
# begin with, or None for the recording's own)
CHANGED = [
    ("padding is never compared", "x86-64", byte("after", "boy", 15, 0x7f),
     [True, True, True], None),
    ("nor boy2's padding", "x86-64", byte("after", "boy2", 14, 0x7f), [True, True, True], None),
    ("boy's name changed", "x86-64", byte("after", "boy", 5, ord("a")), [True, False, True],
     None),
    ("boy2 is not the copy", "x86-64", byte("after", "boy2", 0, 11), [True, True, False], None),
    ("boy2's text runs past p's terminator", "x86-64", byte("after", "boy2", 11, ord("X")),
     [True, True, False], None),
    ("boy2 at p's address", "x86-64", at_p, [False, True, True], None),
    ("the deep copy's text changed in boy2", "deep_copy",
     text("after", "boy2", b"pelirnA\0"), [True, True, False], DEEP),
    ("the deep copy's text changed in boy", "deep_copy", text("after", "boy", b"Joan\0"),
     [True, False, True], DEEP),
    ("a shared text left alone is not called shallow", "shallow_copy", left_alone,
     [True, True, True], "boy's name and p's name point at the same text, and the routine "
                         "left it as it was"),
    ("a shared text changed once the call returned is not the routine's doing",
     "shallow_copy", returned_as("before", ["person::~person"]), [True, False, True],
     "the copy was shallow: boy's name and p's name point at the same text; the routine "
     "left it as it was, and person::~person (which main called once the call had "
     "returned) changed it"),
    ("nor when the statement made more than one call", "shallow_copy",
     returned_as("before", ["person::~person", "log"]), [True, False, True],
     "the copy was shallow: boy's name and p's name point at the same text; the routine "
     "left it as it was, and the rest of main's statement (once the call had returned) "
     "changed it"),
    ("a shared text changed before the routine ran is the statement's doing", "shallow_copy",
     changed_by_the_copy, [True, False, True],
     "the copy was shallow: boy's name and p's name point at the same text; the routine "
     "left it as it was, and person::person (which main called before the call) changed it"),
    ("a shared text changed by the routine, and again after the call", "shallow_copy",
     changed_again, [True, False, True],
     "the copy was shallow: boy's name and p's name point at the same text, and the routine "
     "changed it, and then the rest of main's statement (once the call had returned) "
     "changed it again"),
    ("a shared text left alone, and the copy re-pointed at an equal one", "shallow_copy",
     repointed_at_an_equal_copy, [True, True, True],
     "boy's name and p's name pointed at the same text, and the routine left it as it was; "
     "then the routine pointed p's name at other text"),
    ("a string's spare buffer bytes in boy2", "string_name", byte("after", "boy2", 35, 0x5a),
     [True, True, True], None),
    ("a string's spare buffer bytes in boy", "string_name", byte("after", "boy", 37, 0x5a),
     [True, True, True], None),
    ("a string's characters in boy2", "string_name", byte("after", "boy2", 25, ord("E")),
     [True, True, False], None),
    ("a string's characters in boy", "string_name", byte("after", "boy", 24, ord("j")),
     [True, False, True], None),
    ("a string's length in boy2", "string_name", byte("after", "boy2", 16, 6),
     [True, True, False], None),
]


class ChangedTest(unittest.TestCase):
    def test_each_change_breaks_one_verdict_or_none(self):
        for what, name, change, holds, note in CHANGED:
            with self.subTest(what):
                judgement = judge(run(name, change))
                self.assertEqual([verdict.claim for verdict in judgement.verdicts],
                                 [claim for _, claim in RECORDED[name][0]])
                self.assertEqual([verdict.holds for verdict in judgement.verdicts], holds)
                notes = RECORDED[name][1] if note is None else [note]
                self.assertEqual(len(judgement.notes), len(notes), judgement.notes)
                for mine, expected in zip(judgement.notes, notes):
                    self.assertTrue(mine.startswith(expected), mine)

    def test_what_cannot_be_read_makes_the_judgement_a_refusal(self):
        why = "Cannot access memory at address 0x55555556aeb0"

        def unread(moment, variable):
            return lambda data: region(data, moment, variable).update(bytes=None, why=why)

        def unrecorded(data):
            record(data, "after", "boy2")["regions"] = []

        cases = [
            ("deep_copy", unread("after", "boy"), "cannot prove that %s: %s" % (POINTED, why)),
            ("deep_copy", unread("before", "boy"), "cannot prove that %s: %s" % (POINTED, why)),
            ("deep_copy", unrecorded, "cannot prove that %s: the text at 0x55555556bf00 was "
                                      "not read to its end" % POINTED_COPY),
            ("shallow_copy", unread("returning", "p"), "cannot prove that %s: %s"
             % (POINTED_COPY, why)),
        ]
        for name, change, message in cases:
            with self.subTest(name=name, message=message):
                with self.assertRaises(Cannot) as caught:
                    judge(run(name, change))
                self.assertEqual(str(caught.exception), message)


if __name__ == "__main__":
    unittest.main()
