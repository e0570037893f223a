"""show-copies --from-moments: a recorded run comes back as it was read, and a
file that is not one is refused with what is wrong with it."""

import json
import os
import shutil
import tempfile
import unittest

from recorded import HERE, moments
from show_copies.cli import replay
from show_copies.errors import Cannot


class ReplayTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="show-copies-test-")
        self.addCleanup(shutil.rmtree, self.work)

    def file(self, content):
        path = os.path.join(self.work, "run%d.json" % len(os.listdir(self.work)))
        with open(path, "w") as file:
            file.write(content if isinstance(content, str) else json.dumps(content))
        return path

    def test_a_recording_names_its_target_and_program(self):
        plain = os.path.join(HERE, "moments", "s390x.json")
        cases = [
            (plain, "s390x", None, "a program (s390x Linux), replayed from " + plain),
            (self.file(dict(moments("windows-x86"), output=b"no=20\r\n".hex(),
                            program={"path": "byvalue.exe", "arch": "windows-x86",
                                     "debugger": "a debugger"})),
             "windows-x86", b"no=20\r\n", "byvalue.exe (32-bit Windows), read by a debugger"),
        ]
        for path, target, output, what in cases:
            with self.subTest(target):
                seen = replay(path)
                self.assertEqual(seen.run.endian, "big" if target == "s390x" else "little")
                self.assertEqual(seen.output, output)
                self.assertTrue(seen.what.startswith(what), seen.what)
                self.assertEqual(seen.status, 0)

    def test_what_is_not_a_recorded_run_is_refused(self):
        unknown = dict(moments("x86-64"), target={"arch": "mips", "endian": "big", "word": 4})
        cases = [
            (os.path.join(self.work, "none.json"), "cannot read"),
            (self.file("not json"), "is not a run that show-copies --moments wrote"),
            (self.file({"version": 1, "moments": []}), "(KeyError: 'target')"),
            (self.file({"version": 1, "refusal": "main never calls modify_by_value"}),
             "main never calls modify_by_value"),
            (self.file(unknown), "a machine show-copies does not know"),
        ]
        for path, why in cases:
            with self.subTest(why):
                with self.assertRaises(Cannot) as caught:
                    replay(path)
                self.assertIn(why, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
