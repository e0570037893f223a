"""One run, read and judged: all that a front end takes (the text report, the
picture, the page, the questions)."""

import json

from .arches import ARCHES
from .errors import Cannot
from .judge import judge
from .model import Broken, Run
from .travel import travel
from .words import shown_path, visible


class Seen:
    """A Run with its Judgement and its travel Story, the program's own output,
    and what words name the run ("build/dev/byvalue (x86-64 Linux), read by gdb")."""

    def __init__(self, moments, output, errors, what):
        if not isinstance(moments, dict):
            raise Broken("the recording is not a JSON object")
        if "refusal" in moments:
            if not isinstance(moments["refusal"], str) or not moments["refusal"].strip():
                raise Broken("its refusal is not a text that says why")
            raise Cannot(visible(moments["refusal"]))
        # What the recording names goes into a refusal's one line as it may be shown.
        try:
            self.run = Run(moments)
        except Broken as why:
            raise Broken(visible(str(why)))
        if self.run.arch not in ARCHES:
            raise Broken("it holds a run on %s, a machine show-copies does not know"
                         % visible(self.run.arch))
        self.arch = ARCHES[self.run.arch]
        if (self.run.endian, self.run.word) != (self.arch.endian, self.arch.word):
            raise Broken("its target's byte order or word is not that of %s" % self.arch.title)
        try:
            self.judgement = judge(self.run)
        except Cannot as why:
            raise Cannot(visible(str(why)))
        self.story = travel(self.run, self.arch)
        self.output, self.errors, self.what = output, errors, what
        # The output was on the learner's screen as the program wrote it.
        self.shown = False

    @property
    def status(self):
        return 0 if self.judgement.holds else 1


def ran(result, program):
    """The Seen of a Result of start.start on an examine.Program."""
    seen = Seen(result.moments, result.output, result.errors, "%s (%s), read by %s" % (
        shown_path(program.path), program.arch.title, result.debugger))
    seen.shown = result.shown
    return seen


def recording(result, program):
    """What --moments writes: the reader's JSON, and what it did not read."""
    return dict(result.moments, output=result.output.hex(), errors=result.errors.hex(),
                program={"path": shown_path(program.path), "arch": program.arch.key,
                         "debugger": result.debugger})


def replay(path):
    """The Seen of the run that --moments wrote to path, as if it ran again."""
    try:
        with open(path, "rb") as file:
            moments = json.loads(file.read().decode("utf-8"))
    except OSError as error:
        raise Cannot("cannot read %s: %s" % (visible(path), error.strerror))
    except RecursionError:
        raise Cannot("%s is not a run that show-copies --moments wrote: it nests too deeply"
                     % visible(path))
    except (UnicodeDecodeError, ValueError) as error:
        raise Cannot("%s is not a run that show-copies --moments wrote: it is not JSON (%s)"
                     % (visible(path), error))
    try:
        if not isinstance(moments, dict):
            raise Broken("it is not a JSON object")
        if "refusal" in moments:
            return Seen(moments, None, b"", "")
        program = moments.get("program")
        if not isinstance(program, dict) or not all(
                isinstance(program.get(key), str) for key in ("path", "arch", "debugger")):
            raise Broken("it does not say what program it ran, on what, read by what")
        target = moments.get("target")
        if program["arch"] not in ARCHES or not isinstance(target, dict) or \
                program["arch"] != target.get("arch"):
            raise Broken("its program's machine is not one show-copies knows, or not its "
                         "target's")
        try:
            output = bytes.fromhex(moments["output"]) if "output" in moments else None
            errors = bytes.fromhex(moments.get("errors", ""))
        except (TypeError, ValueError):
            raise Broken("its output is not hex")
        what = "%s (%s), read by %s; replayed from %s" % (
            visible(program["path"]), ARCHES[program["arch"]].title,
            visible(program["debugger"]), visible(path))
        return Seen(moments, output, errors, what)
    except Broken as why:
        raise Cannot("%s is not a whole run that show-copies --moments wrote: %s"
                     % (visible(path), why))
