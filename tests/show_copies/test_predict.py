"""show-copies --predict on a pseudo-terminal, answered as a learner would, on
recorded runs (no gdb): the right answers are the judge's, so they differ
for the by-reference example; a moment stays hidden until its questions are
answered; what is not y or n is asked again; the end of input stops it; and
without a terminal it refuses at once."""

import functools
import os
import re
import subprocess
import sys
import unittest

from recorded import HERE, run
from terminal import converse

TOOL = os.path.join(HERE, "..", "..", "show-copies", "show-copies")
REFUSAL = "show-copies: --predict asks questions: run it on a terminal\n"
END = "show-copies: end of input (Ctrl-D): stopped before every question was answered\n"
RETRY = "Answer y for yes or n for no."


def recorded(name):
    return ["--from-moments", os.path.join(HERE, "moments", name + ".json")]


def environment(colour=False):
    env = dict(os.environ, NO_COLOR="1")
    if colour:
        del env["NO_COLOR"]
    return env


@functools.lru_cache(maxsize=None)
def predict(name, answers, colour=False):
    """The conversation with --predict on a recording, answers given as one
    string of words; the same conversation is had once."""
    return converse([sys.executable, TOOL, "--predict"] + recorded(name),
                    answers.split(" ") if answers else [], environment(colour))


def squeeze(text):
    return " ".join(text.split())


def marks(screen):
    """right or wrong, for each answer, in the order they were judged."""
    return re.findall(r"You said (?:yes|no): (right|wrong)", screen)


class PredictTest(unittest.TestCase):
    def test_answers_are_judged_and_scored(self):
        # (recording, answers, exit status, right or wrong for each, score)
        cases = [
            ("x86-64", "n n y", 0, "right right right", "3 of 3"),
            ("x86-64", "y y n", 0, "wrong wrong wrong", "0 of 3"),
            ("by_reference", "y y y", 1, "right right right", "3 of 3"),
            ("by_reference", "n n y", 1, "wrong wrong right", "1 of 3"),
            ("shallow_copy", "n n y y", 1, "right right right right", "4 of 4"),
            ("deep_copy", "n n n y", 0, "right right right right", "4 of 4"),
            ("x86-64", "maybe  YES No y", 0, "wrong right right", "2 of 3"),
        ]
        for name, answers, status, judged, score in cases:
            with self.subTest(name=name, answers=answers):
                said = predict(name, answers)
                self.assertEqual((said.status, said.errors), (status, ""), said.screen)
                self.assertEqual(marks(said.screen), judged.split())
                self.assertTrue(said.screen.endswith("Score: %s\n" % score), said.screen)
                self.assertEqual(said.screen.count(RETRY), answers.count(" ") + 1 -
                                 len(judged.split()))
                for line in said.screen.splitlines():
                    self.assertLessEqual(len(line), 80, line)

    def test_a_wrong_answer_says_the_right_one_and_why(self):
        said = squeeze(predict("by_reference", "n n y").screen)
        for told in [
                "Will p live at boy's address? You said no: wrong, the answer is yes. p is at "
                "0x%x, boy's own address: the routine got boy itself, not a copy."
                % run("by_reference").copy.address,
                "Will boy's bytes change? You said no: wrong, the answer is yes. boy's no and "
                "name changed: p was boy itself, so the routine wrote into boy.",
                "Will boy2's no and name be p's? You said yes: right. boy2 holds p's no and "
                "name: main stored the record that the routine returned in boy2."]:
            self.assertIn(told, said)

    def test_each_moment_is_shown_only_once_its_questions_are_answered(self):
        said = predict("x86-64", "n n y")
        first, second, third = said.before
        self.assertIn("In main, before the call:\n  boy at 0x", first)
        self.assertNotIn("In modify_by_value", first)
        self.assertIn("In modify_by_value, before it returns:\n  p at 0x", second)
        for screen in (second, third):
            self.assertNotIn("In main, after the call", screen)
            self.assertNotIn("yes boy, p and boy2", screen)
        self.assertIn("In main, after the call", said.screen)
        self.assertIn("yes boy, p and boy2 have three different addresses", said.screen)

    def test_the_end_of_input_stops_it(self):
        # Before the first answer, and between two asked before one moment.
        for answers in ("", "n n"):
            with self.subTest(answers=answers):
                said = predict("x86-64", answers)
                self.assertEqual((said.status, said.errors), (2, END))
                self.assertNotIn("Score", said.screen)
                self.assertEqual(len(said.before), len(answers.split()) + 1)

    def test_a_terminal_gets_colour_unless_no_color(self):
        said = predict("x86-64", "y y y", colour=True).screen
        self.assertIn("\033[1;32mright\033[0m", said)
        self.assertIn("\033[1;31mwrong\033[0m", said)
        self.assertIn("\033[1;31m0a\033[0m", said)
        self.assertNotIn("\033[", predict("x86-64", "y y n").screen)


class RefusalTest(unittest.TestCase):
    def test_it_asks_only_on_a_terminal(self):
        # The refusal comes before anything runs: the program need not exist.
        command = [sys.executable, TOOL, "--predict", "/no/such/program"]
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        for name, stdin, stdout in [("no terminal at all", subprocess.DEVNULL, subprocess.PIPE),
                                    ("input from /dev/null", subprocess.DEVNULL, slave),
                                    ("output to a pipe", slave, subprocess.PIPE)]:
            with self.subTest(name):
                done = subprocess.run(command, stdin=stdin, stdout=stdout,
                                      stderr=subprocess.PIPE, timeout=30)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr.decode(), REFUSAL)
                self.assertIn(done.stdout, (None, b""))


if __name__ == "__main__":
    unittest.main()
