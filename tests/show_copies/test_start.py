"""How show-copies starts a program: natively under gdb where this machine runs
it itself, under qemu where it does not, and under Wine if it is for Windows."""

import unittest
from unittest import mock

import recorded  # noqa: F401 (puts the package on the path)
from show_copies import start
from show_copies.arches import ARCHES
from show_copies.errors import Cannot
from show_copies.examine import Program


def way(machine, arch):
    """native, qemu or wine: the way start() takes for a program of arch."""
    program = Program("/bin/program", ARCHES[arch], "PE" if arch == "windows-x86" else "ELF")
    with mock.patch.object(start.platform, "machine", return_value=machine), \
            mock.patch.object(start, "native", return_value="native"), \
            mock.patch.object(start, "under_qemu", return_value="qemu"), \
            mock.patch.object(start, "under_wine", return_value="wine"):
        return start.start(program)


class StartTest(unittest.TestCase):
    def test_a_program_runs_natively_only_where_the_machine_runs_it(self):
        cases = [
            ("x86_64", "x86-64", "native"), ("x86_64", "i386", "native"),
            ("x86_64", "aarch64", "qemu"), ("x86_64", "armhf", "qemu"),
            ("x86_64", "s390x", "qemu"), ("x86_64", "windows-x86", "wine"),
            ("i686", "i386", "native"), ("i686", "x86-64", "qemu"),
            ("aarch64", "aarch64", "native"), ("aarch64", "armhf", "qemu"),
            ("aarch64", "x86-64", "qemu"), ("aarch64", "windows-x86", "wine"),
            ("armv7l", "armhf", "native"), ("armv8l", "armhf", "native"),
            ("armv7l", "aarch64", "qemu"), ("s390x", "s390x", "native"),
            ("s390x", "i386", "qemu"),
        ]
        for machine, arch, expected in cases:
            with self.subTest(machine=machine, arch=arch):
                self.assertEqual(way(machine, arch), expected)

    def test_no_emulator_is_asked_for_a_program_that_none_runs(self):
        with mock.patch.object(start.platform, "machine", return_value="aarch64"):
            with self.assertRaises(Cannot) as refusal:
                start.under_qemu("/bin/program", ARCHES["x86-64"], None)
        self.assertEqual(str(refusal.exception),
                         "this aarch64 machine cannot run x86-64 Linux programs")


if __name__ == "__main__":
    unittest.main()
