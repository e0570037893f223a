"""show-copies' reader inside gdb, on small programs, as a debugger's own suite
tests it: at each moment it stops where the source's marks say, by gdb's own
reading of the line there, and it finds the call's own records.

Usage: test_reader.py NAME=PROGRAM... (the fixtures built from cases/NAME.cpp,
and "program" for the program's own dev build). A mark "// @before",
"@arrived", "@returning" or "@after" at the end of a source line says that
the moment stops on that line. Exits 77 (skipped) without gdb."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies.examine import examine  # noqa: E402

PROGRAMS = {}
SOURCE = os.path.join(HERE, "..", "..", "src", "main.cpp")

# (fixture, the function called, what the reading must find: the caller, the
# argument of each parameter, the record that keeps the result and how, the
# parameter that is returned, and bytes of records at moments)
CASES = [
    ("program", "modify_by_value", {"caller": "main", "arguments": ["boy"], "stored": "boy2",
                                    "how": "initialised", "returns": 0}),
    ("one_line_return", "modify_by_value", {"arguments": ["boy"], "stored": "boy2",
                                            "returns": 0}),
    ("one_line_routine", "modify_by_value", {"arguments": ["boy"], "stored": "boy2",
                                             "returns": 0}),
    # After the call, before "boy.no = 21;" on the same line: boy.no is 20.
    ("same_line_after", "modify_by_value", {"arguments": ["boy"], "stored": "boy2",
                                            "how": "assigned",
                                            "bytes": [("after", "boy", 0, "14000000")]}),
    # The inner boy, 20, not the outer one, 1.
    ("block_boy", "modify_by_value", {"arguments": ["boy"],
                                      "bytes": [("before", "boy", 0, "14000000"),
                                                ("after", "boy", 0, "14000000")]}),
    ("assigned_elsewhere", "promoted", {"caller": "play", "arguments": ["hand"],
                                        "stored": "next", "how": "assigned", "returns": 0}),
    # Before the copy constructor counts the copy in boy.
    ("counting_copy", "modify_by_value", {"bytes": [("before", "boy", 4, "00000000"),
                                                    ("after", "boy", 4, "01000000")]}),
    # A parameter named p, and an inner local named p that is returned.
    ("inner_p", "modify_by_value", {"arguments": ["boy"], "returns": None}),
    ("twin", "modify_by_value", {"arguments": ["twin"], "stored": "boy2"}),
    ("two_records", "better", {"arguments": ["ace", "king"], "stored": "pick",
                               "returns": None}),
    # Each statement of main has more rows than one: the code that destroys
    # its records if an exception passes comes after main's own code.
    ("long_string", "modify_by_value", {"arguments": ["boy"], "stored": "boy2", "returns": 0}),
]


def marks(path):
    """{moment: line} from the marks in the source at path; for the program's
    own source, the line of the call and the line after it."""
    with open(path, encoding="latin-1") as file:
        lines = file.read().split("\n")
    found = {}
    for number, line in enumerate(lines, 1):
        for moment in re.findall(r"@(before|arrived|returning|after)\b", line.split("//")[-1]):
            found[moment] = number
    if path == SOURCE:
        call = next(i for i, line in enumerate(lines, 1) if "modify_by_value(boy)" in line)
        found["before"] = call
        found["after"] = next(i for i in range(call + 1, len(lines) + 1)
                              if lines[i - 1].strip())
    return found


def reading(program, function):
    """What reading_in_gdb.py found in one run of program."""
    arch = examine(program).arch
    settings = {"start": "run", "function": function, "arch": arch.key,
                "endian": arch.endian, "word": arch.word,
                "registers": {"arguments": arch.arguments, "results": arch.results,
                              "sp": arch.sp}, "program": program}
    work = tempfile.mkdtemp(prefix="show-copies-test-")
    try:
        result = os.path.join(work, "result.json")
        env = dict(os.environ, READING_SETTINGS=json.dumps(settings), READING_RESULT=result)
        subprocess.run(["gdb", "-nx", "-batch", "-q", "-x",
                        os.path.join(HERE, "reading_in_gdb.py"), os.path.abspath(program)],
                       env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        with open(result) as file:
            return json.load(file)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def record(out, moment, variable):
    for found in out["moments"]:
        if found["name"] == moment:
            for one in found["records"]:
                if one["variable"] == variable:
                    return one
    raise KeyError((moment, variable))


class ReaderTest(unittest.TestCase):
    def test_each_moment_stops_where_the_source_marks_and_finds_the_calls_records(self):
        for name, function, expected in CASES:
            with self.subTest(name):
                program = PROGRAMS[name]
                found = reading(program, function)
                self.assertNotIn("failed", found)
                out = found["out"]
                source = SOURCE if name == "program" else \
                    os.path.join(HERE, "cases", name + ".cpp")
                wanted = marks(source)
                self.assertTrue(wanted)
                lines = {seen["moment"]: seen["line"] for seen in found["seen"]}
                stopped = {moment["name"]: moment["line"] for moment in out["moments"]}
                for moment, line in wanted.items():
                    # gdb's own line there, and the line the reader says.
                    self.assertEqual((moment, lines.get(moment)), (moment, line))
                    self.assertEqual((moment, stopped.get(moment)), (moment, line))
                if "caller" in expected:
                    self.assertEqual(out["call"]["caller"], expected["caller"])
                if "arguments" in expected:
                    self.assertEqual([p["argument"] for p in out["parameters"]],
                                     expected["arguments"])
                for key in ("stored", "how", "returns"):
                    if key in expected:
                        self.assertEqual(out["result"][key], expected[key], key)
                for moment, variable, offset, data in expected.get("bytes", []):
                    raw = record(out, moment, variable)["bytes"]
                    self.assertEqual(raw[2 * offset:2 * offset + len(data)], data,
                                     (moment, variable))

    def test_the_frames_are_those_gdb_unwinds(self):
        # The newest frame at each moment: its CFA is where gdb says the frame
        # is, and each register it names as saved lies where gdb says it does.
        for name in ("program", "two_records", "counting_copy"):
            with self.subTest(name):
                found = reading(PROGRAMS[name], {case[0]: case[1] for case in CASES}[name])
                self.assertNotIn("failed", found)
                moments = {moment["name"]: moment for moment in found["out"]["moments"]}
                checked = 0
                for seen in found["seen"]:
                    frames = moments[seen["moment"]].get("frames")
                    self.assertTrue(frames, seen["moment"])
                    said = seen["info_frame"]
                    cfa = int(re.search(r"frame at 0x([0-9a-f]+)", said).group(1), 16)
                    saved = {register: int(address, 16) for register, address in
                             re.findall(r"(\w+) at 0x([0-9a-f]+)",
                                        said.split("Saved registers:")[1])}
                    newest = frames[0]
                    self.assertEqual(newest["high"], cfa, seen["moment"])
                    named = {one["register"]: one["address"] for one in newest["slots"]
                             if "register" in one}
                    self.assertEqual(named, saved, seen["moment"])
                    self.assertIn("return address", [one["what"] for one in newest["slots"]])
                    checked += 1
                self.assertGreaterEqual(checked, 3)

    def test_a_refusal_is_one_reason_not_a_failure(self):
        found = reading(PROGRAMS["program"], "no_such_function")
        self.assertIn("Cannot: the program has no function no_such_function", found["failed"])


def main():
    for argument in sys.argv[1:]:
        name, path = argument.split("=", 1)
        PROGRAMS[name] = path
    del sys.argv[1:]
    if shutil.which("gdb") is None:
        print("skipped: gdb is not installed (apt-get install gdb)")
        return 77
    if not all(name in PROGRAMS for name, _, _ in CASES):
        print("FAIL: test_reader.py needs %s" % ", ".join(name for name, _, _ in CASES))
        return 1
    return 0 if unittest.main(exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
