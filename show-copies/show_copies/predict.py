"""--predict: the learner says what a moment will show before it is shown, is
told after it which answers were right and why, and gets a score at the end.

The run is read and judged before the first question, but nothing of it is
shown until its questions are answered. The questions, their answers and
why, are the judge's own facts (judge.py), so they say what the report
says, and for a routine that takes boy by reference the right answers are
not the real program's. Every line goes through the report's own writer
(render_text.Text), at the terminal's width."""

import os
import signal

from .errors import Cannot
from .render_text import Text, program_output
from .words import visible

RIGHT, WRONG, PLAIN = "\033[1;32m", "\033[1;31m", "\033[0m"
# Room on a question's last line for the answer that the terminal echoes.
ANSWER_ROOM = len(" yes")


class HungUp(Exception):
    """The terminal hung up: SIGHUP."""


def hung_up(number, frame):
    raise HungUp()


def let_go(stream):
    """What is left for a terminal that went away goes nowhere, so that
    Python's last flush at exit does not fail on it again."""
    try:
        os.dup2(os.open(os.devnull, os.O_WRONLY), stream.fileno())
    except (OSError, ValueError):
        pass


def words(answer):
    return "yes" if answer else "no"


class Session:
    def __init__(self, seen, width, colour, stdin, stdout):
        self.seen, self.width, self.colour = seen, width, colour
        self.stdin, self.stdout = stdin, stdout
        self.text = Text(seen.run, width, colour)

    def say(self, text):
        try:
            self.stdout.write(text)
            self.stdout.flush()
        except OSError as error:
            let_go(self.stdout)
            raise Cannot("the terminal went away (%s)" % error.strerror)

    def flush(self):
        self.say(self.text.take())

    def answer(self, fact):
        """True for yes, False for no; asks again until it is one of them."""
        while True:
            self.text.wrap(visible(fact.ask) + " [y/n]", width=self.width - ANSWER_ROOM)
            asked = self.text.take()
            # The answer goes on the question's last line.
            self.say(asked[:-1] + " ")
            try:
                line = self.stdin.readline()
            except OSError as error:
                raise Cannot("the terminal went away (%s)" % error.strerror)
            if not line:
                self.say("\n")
                raise Cannot("end of input (Ctrl-D): stopped before every question was "
                             "answered")
            said = line.strip().lower()
            if said in ("y", "yes"):
                return True
            if said in ("n", "no"):
                return False
            self.text.wrap("Answer y for yes or n for no.")
            self.flush()

    def mark(self, right):
        said = "right" if right else "wrong"
        return (RIGHT if right else WRONG) + said + PLAIN if self.colour else said

    def judged(self, facts, answers):
        """The lines that say which answers were right, and why; the score's share."""
        score = 0
        for fact, said in zip(facts, answers):
            right = said == fact.answer
            score += right
            rest = "" if right else ", the answer is " + words(fact.answer)
            told = "%s You said %s: %s%s." % (visible(fact.ask), words(said),
                                              "right" if right else "wrong", rest)
            first = len(self.text.lines)
            self.text.wrap(told)
            if self.colour:
                # Colour takes no room: the word is marked once the line is cut.
                for at in range(first, len(self.text.lines)):
                    word = "right" if right else "wrong"
                    line = self.text.lines[at]
                    if (": %s" % word) in line:
                        self.text.lines[at] = line.replace(": %s" % word,
                                                           ": " + self.mark(right), 1)
                        break
            self.text.wrap(visible(fact.why) + ".", "  ")
        return score

    def run(self):
        seen, text = self.seen, self.text
        text.heading(seen.what)
        text.say()
        text.wrap("Before each moment is shown, say what it will show: answer y or n.")
        text.moment("before")
        self.flush()
        facts = seen.judgement.facts
        score = asked = 0
        moments = [name for name in ("returning", "after")
                   if any(fact.moment == name for fact in facts)]
        for name in moments:
            group = [fact for fact in facts if fact.moment == name]
            self.say("\n")
            answers = [self.answer(fact) for fact in group]
            text.moment(name)
            last = name == moments[-1]
            if last:
                # The verdicts would give the answers away: they follow the
                # last explanations, which end the screen with them and the
                # score, where they cannot scroll away.
                text.travel(seen.story)
                text.lines.extend(program_output(seen.output, seen.errors, seen.run.ended,
                                                 self.width, seen.shown))
            text.say()
            score += self.judged(group, answers)
            asked += len(group)
            if last:
                text.verdicts(seen.judgement)
            self.flush()
        if not moments:
            text.moment("returning")
            text.moment("after")
            text.travel(seen.story)
            text.verdicts(seen.judgement)
            self.flush()
        text.say()
        text.wrap("Score: %d of %d" % (score, asked))
        self.flush()
        return seen.status


def predict(seen, width, colour, stdin, stdout):
    """Asks, shows and scores on the terminal; returns the report's exit status."""
    try:
        return asked(seen, width, colour, stdin, stdout)
    except HungUp:
        # The hang-up came as its handler was being put back.
        let_go(stdout)
        raise Cannot("the terminal hung up (SIGHUP)")


def asked(seen, width, colour, stdin, stdout):
    # A terminal that hangs up ends the questions as one that went away does:
    # a refusal, not a kill.
    previous = signal.signal(signal.SIGHUP, hung_up)
    try:
        return Session(seen, width, colour, stdin, stdout).run()
    except HungUp:
        let_go(stdout)
        raise Cannot("the terminal hung up (SIGHUP)")
    except KeyboardInterrupt:
        try:
            stdout.write("\n")      # the question's line is still open
        except OSError:
            pass
        raise
    finally:
        signal.signal(signal.SIGHUP, previous)
