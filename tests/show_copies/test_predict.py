"""show-copies --predict on a pseudo-terminal, answered as a learner would, on
recorded runs (no gdb): the right answers are the judge's, so they differ
for the by-reference example; a moment stays hidden until its questions are
answered; what is not y, yes, n or no is asked again; the end of input and a
terminal that hangs up stop it, said between words on a narrow terminal; no
line is wider than the terminal, and the last answers are judged before the
verdicts say them; and without a terminal it refuses at once."""

import fcntl
import functools
import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from recorded import DISTINCT, RECORDINGS, moments, path, seen
from terminal import PROMPT, converse
from test_render import hostile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "show-copies",
                    "show-copies")
REFUSAL = "show-copies: --predict asks questions: run it on a terminal\n"
END = "show-copies: end of input (Ctrl-D): stopped before every question was answered\n"
RETRY = "Answer y for yes or n for no."
COLOUR = re.compile("\033\\[[0-9;]*m")


def command(path):
    return [sys.executable, TOOL, "--predict", "--from-moments", path]


def environment(colour=False):
    env = dict(os.environ, NO_COLOR="1", TERM="xterm")
    if colour:
        del env["NO_COLOR"]
    return env


@functools.lru_cache(maxsize=None)
def predict(name, answers, colour=False, columns=80):
    """The conversation with --predict on a recording, the answers given in
    turn (a tuple); the same conversation is had once."""
    return converse(command(path(name)), list(answers),
                    environment(colour), columns)


def asked(name):
    """The facts of a recording in the order they are asked."""
    facts = seen(name).judgement.facts
    return [fact for moment in ("returning", "after") for fact in facts if fact.moment == moment]


def wrong(name):
    """An answer to each question, every one of them wrong."""
    return tuple("n" if fact.answer else "y" for fact in asked(name))


def squeeze(text):
    return " ".join(text.split())


def marks(screen):
    """right or wrong, for each answer, in the order they were judged."""
    return re.findall(r"You said (?:yes|no): (right|wrong)", squeeze(COLOUR.sub("", screen)))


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
            ("x86-64", "yes nope ye no n", 0, "wrong right wrong", "1 of 3"),
        ]
        for name, answers, status, judged, score in cases:
            with self.subTest(name=name, answers=answers):
                said = predict(name, tuple(answers.split(" ")))
                self.assertEqual((said.status, said.errors), (status, ""), said.screen)
                self.assertEqual(marks(said.screen), judged.split())
                self.assertTrue(said.screen.endswith("Score: %s\n" % score), said.screen)
                self.assertEqual(said.screen.count(RETRY), answers.count(" ") + 1 -
                                 len(judged.split()))
                for line in said.screen.splitlines():
                    self.assertLessEqual(len(line), 80, line)

    def test_a_wrong_answer_says_the_right_one_and_why(self):
        said = squeeze(predict("by_reference", ("n", "n", "y")).screen)
        for told in [
                "Will p live at boy's address? You said no: wrong, the answer is yes. p is at "
                "0x%x, boy's own address: the routine got boy itself, not a copy."
                % seen("by_reference").run.parameter("returning", 0).address,
                "Will boy's bytes change? You said no: wrong, the answer is yes. boy's no and "
                "name changed: p was boy itself, so the routine wrote into boy.",
                "Will boy2's no and name be p's? You said yes: right. boy2's no and name are "
                "p's: the caller stored the record that the routine returned in boy2."]:
            self.assertIn(told, said)

    def test_each_moment_is_shown_only_once_its_questions_are_answered(self):
        said = predict("x86-64", ("n", "n", "y"))
        first, second, third = said.before
        self.assertIn("In main, before the call:\n  boy at 0x", first)
        self.assertNotIn("In modify_by_value", first)
        self.assertIn("In modify_by_value, before it returns:\n  p at 0x", second)
        for screen in (second, third):
            self.assertNotIn("In main, after the call", screen)
            self.assertNotIn("yes boy, p and boy2", screen)
        self.assertIn("In main, after the call", said.screen)
        self.assertIn("yes " + DISTINCT, said.screen)

    def test_the_end_of_input_stops_it(self):
        # Before the first answer, and between two asked before one moment.
        for answers in ((), ("n", "n")):
            with self.subTest(answers=answers):
                said = predict("x86-64", answers)
                self.assertEqual((said.status, said.errors), (2, END))
                self.assertNotIn("Score", said.screen)
                self.assertEqual(len(said.before), len(answers) + 1)

    def test_on_a_narrow_terminal_the_end_of_input_is_cut_between_words(self):
        for columns in (20, 60, 80):
            with self.subTest(columns=columns):
                said = converse(command(path("x86-64")), [], environment(), columns,
                                errors_shown=True)
                self.assertEqual(said.status, 2)
                told = said.screen[said.screen.rindex("[y/n] ") + len("[y/n] "):].splitlines()
                told = [line for line in told if line.strip()]
                self.assertEqual(" ".join(" ".join(told).split()), END.strip())
                self.assertTrue(all(len(line) <= columns for line in told), told)
                self.assertEqual(len(told) == 1, columns == 80, told)

    def test_a_terminal_gets_colour_unless_no_color(self):
        said = predict("x86-64", ("y", "y", "y"), colour=True).screen
        self.assertIn("\033[1;32mright\033[0m", said)
        self.assertIn("\033[1;31mwrong\033[0m", said)
        self.assertIn("\033[1;31m0a\033[0m", said)
        self.assertNotIn("\033", predict("x86-64", ("y", "y", "n")).screen)

    def test_no_name_in_a_recording_can_act_on_the_terminal(self):
        work = tempfile.mkdtemp(prefix="show-copies-test-")
        self.addCleanup(shutil.rmtree, work)
        hostile_path = os.path.join(work, "hostile.json")
        with open(hostile_path, "w", encoding="utf-8") as file:
            json.dump(moments("shallow_copy", hostile), file)
        said = converse(command(hostile_path), ["n", "n", "y", "y"], environment())
        self.assertEqual((said.status, said.errors), (1, ""))
        self.assertNotIn("\033", said.screen)
        self.assertIn("Will p\\x1b]0;x\\x07 live at boy\\x1b]0;x\\x07's address?",
                      squeeze(said.screen))


class NarrowTest(unittest.TestCase):
    def test_no_line_is_wider_than_a_narrow_terminal(self):
        for columns in (20, 30):
            for name in RECORDINGS:
                with self.subTest(columns=columns, name=name):
                    # One answer asked again, and every answer wrong.
                    said = predict(name, ("?",) + wrong(name), True, columns)
                    self.assertEqual(said.errors, "")
                    self.assertEqual(marks(said.screen), ["wrong"] * len(wrong(name)))
                    for line in said.screen.splitlines():
                        self.assertLessEqual(len(COLOUR.sub("", line)), columns, line)

    def test_the_last_screen_judges_the_answers_before_the_verdicts_give_them(self):
        for columns in (20, 30, 60, 80):
            for name in ("shallow_copy", "x86-64", "by_reference"):
                with self.subTest(columns=columns, name=name):
                    facts = asked(name)
                    said = predict(name, ("?",) + wrong(name), True, columns)
                    lines = COLOUR.sub("", said.screen).splitlines()
                    self.assertEqual(lines[-1], "Score: 0 of %d" % len(facts))
                    # After the last answer: the output, each answer judged,
                    # and only then the verdicts, which say the answers.
                    tail = squeeze(COLOUR.sub("", said.screen[len(said.before[-1]):]))
                    told = [tail.find(squeeze(fact.ask + " You said")) for fact in facts
                            if fact.moment == "after"]
                    verdicts = [tail.find(("yes " if verdict.holds else "NO ") +
                                          squeeze(verdict.claim))
                                for verdict in seen(name).judgement.verdicts]
                    self.assertNotIn(-1, told + verdicts, tail)
                    self.assertLess(tail.find("The program's own output:"), min(told))
                    self.assertLess(max(told), min(verdicts))
                    if columns == 80:
                        last = squeeze(" ".join(lines[-24:]))
                        self.assertIn(squeeze(facts[-1].why), last)
                        for fact in facts:
                            if fact.moment == "after":
                                self.assertIn(squeeze(fact.ask + " You said"), last)


def hang_up(how, columns=80):
    """Runs --predict on a terminal that hangs up at the first question: its
    master closed, SIGHUP sent, or the master closed on a program whose
    controlling terminal it is. The status and standard error."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    controlling = how == "closed on its controlling terminal"
    try:
        process = subprocess.Popen(
            command(path("x86-64")), stdin=slave, stdout=slave,
            stderr=subprocess.PIPE, env=environment(), start_new_session=controlling,
            preexec_fn=(lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0)) if controlling else None)
    finally:
        os.close(slave)
    try:
        screen, end = b"", time.monotonic() + 30
        while not screen.endswith(PROMPT) and time.monotonic() < end:
            if select.select([master], [], [], 1)[0]:
                screen += os.read(master, 4096)
        if how == "sent SIGHUP":
            process.send_signal(signal.SIGHUP)
            time.sleep(0.5)
    finally:
        os.close(master)
    errors = process.stderr.read().decode("utf-8", "replace")
    process.stderr.close()
    return process.wait(timeout=30), errors


class HangUpTest(unittest.TestCase):
    def test_a_terminal_that_hangs_up_is_a_refusal(self):
        for how in ("its master closed", "sent SIGHUP", "closed on its controlling terminal"):
            with self.subTest(how):
                status, errors = hang_up(how)
                self.assertEqual(status, 2, errors)
                self.assertRegex(errors, r"\Ashow-copies: [^\n]*terminal[^\n]*\n\Z")

    def test_a_hang_up_as_its_handler_is_put_back_is_a_refusal_too(self):
        from unittest import mock
        from show_copies import predict
        from show_copies.errors import Cannot
        real = signal.signal
        calls = []

        def hanging_up(number, handler):
            calls.append(handler)
            if len(calls) == 2:         # putting the old one back: the signal comes
                raise predict.HungUp()
            return real(number, handler)

        with mock.patch.object(predict.signal, "signal", hanging_up), \
                mock.patch.object(predict.Session, "run", lambda session: 0), \
                open(os.devnull, "w") as out:
            with self.assertRaisesRegex(Cannot, "hung up"):
                predict.predict(seen("x86-64"), 80, False, None, out)
        real(signal.SIGHUP, signal.SIG_DFL)


class RefusalTest(unittest.TestCase):
    def test_it_asks_only_on_a_terminal(self):
        # The refusal comes before anything runs: the program need not exist.
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        for name, stdin, stdout in [("no terminal at all", subprocess.DEVNULL, subprocess.PIPE),
                                    ("input from /dev/null", subprocess.DEVNULL, slave),
                                    ("output to a pipe", slave, subprocess.PIPE)]:
            for arguments in (["/no/such/program"],
                              ["--from-moments", path("x86-64")]):
                with self.subTest(name, arguments=arguments[0]):
                    done = subprocess.run([sys.executable, TOOL, "--predict"] + arguments,
                                          stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                                          timeout=30)
                    self.assertEqual(done.returncode, 2)
                    self.assertEqual(done.stderr.decode(), REFUSAL)
                    self.assertIn(done.stdout, (None, b""))


if __name__ == "__main__":
    unittest.main()
