"""show-copies --from-moments, run as a learner runs it: a recorded run comes
back with its program and target named, and a file that is not a whole run is
a refusal (status 2, one line on standard error saying why), never a
traceback and never a verdict."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from recorded import RECORDINGS, TOOL, moments, part, path, record

LAUNCHER = os.path.join(TOOL, "show-copies")

# Each recording: the title of its target in the heading, and its status.
GOOD = {
    "x86-64": ("x86-64 Linux", 0),
    "i386": ("32-bit x86 Linux", 0),
    "aarch64": ("64-bit Arm Linux", 0),
    "armhf": ("32-bit Arm Linux, hard float", 0),
    "s390x": ("s390x Linux", 0),
    "windows-x86": ("32-bit Windows", 0),
    "by_reference": ("x86-64 Linux", 1),
    "latin1_by_reference": ("x86-64 Linux", 1),
    "shallow_copy": ("x86-64 Linux", 1),
    "shallow_copy-s390x": ("s390x Linux", 1),
    "deep_copy": ("x86-64 Linux", 0),
    "odd_record": ("x86-64 Linux", 0),
    "string_name": ("x86-64 Linux", 0),
}


def show(file):
    return subprocess.run([sys.executable, LAUNCHER, "--from-moments", file],
                          capture_output=True, text=True, errors="replace")


def words(text):
    """Text with its lines joined as the report wraps them, spaces left out."""
    return "".join(text.split())


def changed(name, change):
    data = moments(name)
    change(data)
    return json.dumps(data).encode()


def moment(data, name):
    return [one for one in data["moments"] if one["name"] == name][0]


def only(content):
    """A recording that is a refusal, and holds nothing else."""
    return lambda data: (data.clear(), data.update(content))


def looping_vector(data):
    # A vector whose one element is a vector over the same memory.
    data["types"]["person"]["parts"] = [
        {"path": "v", "offset": 0, "size": 16, "kind": "vector", "start": 0, "finish": 8,
         "word": 8, "element": "person"}]
    for one in moment(data, "before")["records"] + moment(data, "after")["records"]:
        start = 0x10000
        own = start.to_bytes(8, "little") + (start + 16).to_bytes(8, "little")
        one.update(bytes=own.hex(), regions=[{"address": start, "bytes": own.hex(),
                                              "why": None}])


def text_unread(why):
    return lambda data: region(data).update(bytes=None, why=why)


def region(data):
    return record(data, "after", "boy")["regions"][0]


# (what is wrong, the file's bytes, words of the refusal)
DAMAGES = [
    ("not JSON", b'{"version": 4, ', "it is not JSON"),
    ("not UTF-8", b'{"version": 4, "output": "\xff"}', "it is not JSON ('utf-8' codec"),
    ("a JSON list", b"[]", "it is not a JSON object"),
    ("nested too deeply", b"[" * 100000, "it nests too deeply"),
    ("version 1", changed("x86-64", lambda d: d.update(version=1)),
     "is of version 1; this show-copies reads version 4"),
    ("version 99", changed("x86-64", lambda d: d.update(version=99)), "is of version 99"),
    ("no program", changed("x86-64", lambda d: d.pop("program")),
     "it does not say what program it ran"),
    ("a program of an unknown arch",
     changed("x86-64", lambda d: (d["program"].update(arch="mips"),
                                  d["target"].update(arch="mips"))),
     "its program's machine is not one show-copies knows"),
    ("a program that is not its target's",
     changed("x86-64", lambda d: d["program"].update(arch="i386")), "or not its target's"),
    ("a target that is not an object", changed("x86-64", lambda d: d.update(target="x86-64")),
     "or not its target's"),
    ("a byte order that is not its arch's",
     changed("x86-64", lambda d: d["target"].update(endian="big")),
     "its target's byte order or word is not that of x86-64 Linux"),
    ("a word that is not its arch's", changed("i386", lambda d: d["target"].update(word=8)),
     "its target's byte order or word is not that of 32-bit x86 Linux"),
    ('"records": null',
     changed("x86-64", lambda d: moment(d, "before").update(records=None)),
     "the moment before's records is not a list"),
    ("a record of a type the recording lacks",
     changed("x86-64", lambda d: record(d, "after", "boy2").update(type="people")),
     "the moment after's boy2 is of a type the recording lacks"),
    ("bytes that are not hex",
     changed("x86-64", lambda d: record(d, "before", "boy").update(bytes="0x14")),
     "the moment before's bytes is not hex"),
    ("bytes of the wrong length",
     changed("x86-64", lambda d: record(d, "returning", "p").update(bytes="00" * 17)),
     "p holds 17 bytes, not its type's 16"),
    ("a part lying outside its type",
     changed("x86-64", lambda d: part(d, "name").update(size=20)),
     "type person's part name lies outside it"),
    ("a pointer part naming a type that is missing",
     changed("deep_copy", lambda d: part(d, "name").update(pointee="object", target="text")),
     "type person's part name names a type the recording lacks"),
    ("a pointer part naming a list",
     changed("deep_copy", lambda d: part(d, "name").update(target=[])),
     "type person's part name names a type the recording lacks"),
    ("a pointer at something it does not know",
     changed("deep_copy", lambda d: part(d, "name").update(pointee=3)),
     "type person's part name's pointee is not a text"),
    ("a moment missing",
     changed("x86-64", lambda d: d["moments"].remove(moment(d, "returning"))),
     "the recording has no moment returning"),
    ("a moment named twice",
     changed("x86-64", lambda d: moment(d, "arrived").update(name="before")),
     "the recording has the moment before twice"),
    ("a parameter index out of range",
     changed("x86-64", lambda d: record(d, "returning", "p").update(index=1)),
     "the moment returning shows p as the record of no parameter"),
    ("a result of a parameter index out of range",
     changed("x86-64", lambda d: d["result"].update(returns=2)),
     "the result names a parameter the recording lacks"),
    ("travel facts with a register that is not a number",
     changed("x86-64", lambda d: d["travel"]["back"]["registers"].update(rax=[10])),
     "the travel facts at the back hold a register that is not a number"),
    ("travel facts with a register below zero",
     changed("x86-64", lambda d: d["travel"]["entry"]["registers"].update(rdi=-1)),
     "the travel facts at the entry hold a register that is not a number"),
    ("travel facts whose stack is not hex",
     changed("x86-64", lambda d: d["travel"]["entry"].update(stack="00f")),
     "the travel facts at the entry's stack is not hex"),
    ('a "refusal" that is not text', changed("x86-64", lambda d: d.update(refusal=0)),
     "its refusal is not a text that says why"),
    ('a "refusal" that says nothing',
     changed("x86-64", only({"version": 4, "refusal": " "})),
     "its refusal is not a text that says why"),
    ('a "refusal" of two lines',
     changed("x86-64", only({"version": 4, "refusal": "one\ntwo\x1b[2J"})),
     "show-copies: one\\x0atwo\\x1b[2J"),
    ("a string part with words of no bytes",
     changed("string_name", lambda d: part(d, "name").update(word=0)),
     "type person's part name keeps its words outside it"),
    ("a string part with a word size that is text",
     changed("string_name", lambda d: part(d, "name").update(word="8")),
     "type person's part name's word is not a number"),
    ("a bit-field with no first bit",
     changed("x86-64", lambda d: part(d, "no").update(kind="bits", fields=[{"name": "a"}])),
     "type person's part no has no bit"),
    ("a vector of elements of a type named by a list",
     changed("x86-64", lambda d: part(d, "name").update(
         kind="vector", start=0, finish=0, word=4, element=[])),
     "type person's part name's element is not a text"),
    ("a vector that holds itself", changed("x86-64", looping_vector),
     "is the end of a chain of more than 256 pointers"),
    ("text that could not be read, with a reason of two lines",
     changed("deep_copy", text_unread("cannot\nread")),
     "the text its name points at are the same before and after the call (padding aside): "
     "cannot\\x0aread"),
    ("an end of the run with a status that is text",
     changed("x86-64", lambda d: d.update(ended={"how": "exited", "status": "3"})),
     "the end of the run's status is not a number or null"),
    ("an end by a signal it does not name",
     changed("x86-64", lambda d: d.update(ended={"how": "signal"})),
     "the end of the run has no signal"),
    ("output that is not hex", changed("x86-64", lambda d: d.update(output="no=20")),
     "its output is not hex"),
]


class ReplayTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="show-copies-test-")
        self.addCleanup(shutil.rmtree, self.work)

    def test_the_table_holds_every_recording(self):
        self.assertEqual(sorted(GOOD), RECORDINGS)

    def test_a_recording_replays_naming_its_program_and_target(self):
        for name, (title, status) in GOOD.items():
            with self.subTest(name):
                program = moments(name)["program"]
                done = show(path(name))
                self.assertEqual((done.returncode, done.stderr), (status, ""))
                heading = "One run of %s (%s), read by %s; replayed from %s." % (
                    program["path"], title, program["debugger"], path(name))
                self.assertTrue(words(done.stdout).startswith(words(heading)), done.stdout)
                if name == "windows-x86":
                    self.assertNotIn("(32-bit x86 Linux)", done.stdout)

    def test_a_damaged_recording_is_a_refusal_in_one_line(self):
        self.assertGreaterEqual(len({what for what, _, _ in DAMAGES}), 20)
        for what, content, why in DAMAGES:
            with self.subTest(what):
                file = os.path.join(self.work, "run.json")
                with open(file, "wb") as out:
                    out.write(content)
                done = show(file)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertNotIn("Traceback", done.stderr)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                # Three lines of an 80-column terminal at the most.
                self.assertLessEqual(len(done.stderr) - 1, 3 * 80, done.stderr)
                self.assertTrue(done.stderr.startswith("show-copies: "), done.stderr)
                self.assertIn(why, done.stderr)

    def test_a_file_that_cannot_be_read_is_a_refusal(self):
        for file in (os.path.join(self.work, "none.json"), self.work):
            with self.subTest(file):
                done = show(file)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr.splitlines(),
                                 ["show-copies: cannot read %s: %s" % (
                                     file, "No such file or directory"
                                     if file != self.work else "Is a directory")])


if __name__ == "__main__":
    unittest.main()
