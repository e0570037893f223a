"""--predict: the learner says what a moment will show before it is shown, is
told after it which answers were right and why, and gets a score at the end.

The run is read and judged before the first question, but nothing of it is
shown until its questions are answered. The right answers are the judge's own
facts (judge.py), so for a routine that takes boy by reference they are not
the real program's."""

import textwrap
from collections import namedtuple

from .errors import Cannot
from .judge import differing, field_words, join, pointer_notes, reached
from .render_text import Text, program_output

Question = namedtuple("Question", "ask answer why")

RIGHT, WRONG, PLAIN = "\033[1;32m", "\033[1;31m", "\033[0m"


def words(answer):
    return "yes" if answer else "no"


def where_p_lives(run, facts):
    boy, copy = run.boy_before, run.copy
    if facts.p_is_boy:
        why = "p is at 0x%x, boy's own address: the routine got boy itself, not a copy" \
            % copy.address
    else:
        why = "p is at 0x%x and boy at 0x%x: the routine got a copy of its own" % (
            copy.address, boy.address)
    return Question("Will p live at boy's address?", facts.p_is_boy, why)


def what_boy_keeps(run, facts):
    layout, boy, after = run.layout, run.boy_before, run.boy_after
    own = "boy's own bytes" if layout.pointers else "boy's bytes"
    if facts.boy_kept:
        why = "%s after the call are those it had before it (padding aside)" % own
        if not facts.p_is_boy and facts.reach_kept:
            why += ": the routine changed only its copy"
    elif boy.address != after.address:
        why = "boy is at another address after the call"
    else:
        why = "boy's %s changed" % join(differing(run, boy, after, through_pointers=False))
        if facts.p_is_boy:
            why += ": p was boy itself, so the routine wrote into boy"
    asked = [Question("Will %s change?" % own, not facts.boy_kept, why)]
    if layout.pointers:
        what = reached(layout).replace("its ", "boy's ", 1)
        notes = pointer_notes(run)
        if notes:
            why = "; ".join(notes)
        else:
            why = "%s is %s after the call" % (
                what, "the same" if facts.reach_kept else "not the same")
        asked.append(Question("Will %s change?" % what, not facts.reach_kept, why))
    return asked


def what_boy2_gets(run, facts):
    layout = run.layout
    fields = field_words(layout)
    if facts.boy2_is_copy:
        why = "boy2 holds p's %s: main stored the record that the routine returned in boy2" \
            % fields
    else:
        why = "boy2's %s differ from p's" % join(
            differing(run, run.boy2, run.copy, through_pointers=True))
    return Question("Will boy2's %s be p's?" % fields, facts.boy2_is_copy, why)


def questions(run, facts):
    """The questions to answer before each moment is shown, by moment."""
    return [("returning", [where_p_lives(run, facts)]),
            ("after", what_boy_keeps(run, facts) + [what_boy2_gets(run, facts)])]


class Session:
    def __init__(self, seen, width, colour, stdin, stdout):
        self.seen, self.width, self.colour = seen, width, colour
        self.stdin, self.stdout = stdin, stdout

    def say(self, text):
        self.stdout.write(text)
        self.stdout.flush()

    def wrap(self, text, indent=""):
        self.say("\n".join(textwrap.wrap(text, self.width, initial_indent=indent,
                                         subsequent_indent=indent or "  ",
                                         break_on_hyphens=False)) + "\n")

    def answer(self, question):
        """True for yes, False for no; asks again until it is one of them."""
        while True:
            self.say("%s [y/n] " % question.ask)
            line = self.stdin.readline()
            if not line:
                self.say("\n")
                raise Cannot("end of input (Ctrl-D): stopped before every question was "
                             "answered")
            said = line.strip().lower()
            if said in ("y", "yes"):
                return True
            if said in ("n", "no"):
                return False
            self.say("Answer y for yes or n for no.\n")

    def mark(self, right):
        said = "right" if right else "wrong"
        return (RIGHT if right else WRONG) + said + PLAIN if self.colour else said

    def run(self):
        seen = self.seen
        text = Text(seen.run, self.width, self.colour)
        text.heading(seen.what)
        self.say(text.take())
        self.say("\n")
        self.wrap("Before each moment is shown, say what it will show: answer y or n.")
        text.moment("before")
        self.say(text.take())
        score = asked = 0
        for moment, group in questions(seen.run, seen.judgement.facts):
            self.say("\n")
            answers = [self.answer(question) for question in group]
            text.moment(moment)
            self.say(text.take())
            self.say("\n")
            for question, said in zip(group, answers):
                right = said == question.answer
                score, asked = score + right, asked + 1
                rest = "" if right else ", the answer is " + words(question.answer)
                told = "You said %s: %%s%s." % (words(said), rest)
                if len(question.ask) + len(told % "right") < self.width:
                    self.say("%s %s\n" % (question.ask, told % self.mark(right)))
                else:
                    self.wrap(question.ask)
                    self.say(told % self.mark(right) + "\n")
                self.wrap(question.why + ".", "  ")
        text.travel(seen.story)
        text.verdicts(seen.judgement)
        self.say(text.take())
        self.say("".join(line + "\n" for line in program_output(
            seen.output, seen.errors, seen.run.ended, self.width)))
        self.say("\nScore: %d of %d\n" % (score, asked))
        return seen.status


def predict(seen, width, colour, stdin, stdout):
    """Asks, shows and scores on the terminal; returns the report's exit status."""
    try:
        return Session(seen, width, colour, stdin, stdout).run()
    except KeyboardInterrupt:
        stdout.write("\n")      # the question's line is still open
        raise
