"""What show-copies makes of a program file before it runs anything, on small
ELF and PE files made here with just the headers it reads."""

import os
import shutil
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies.errors import Cannot  # noqa: E402
from show_copies.examine import examine  # noqa: E402


def elf(machine, sections, bits=64, order="<", flags=0):
    """An ELF header and section headers naming the given sections."""
    names = b"\0" + b"".join(name.encode() + b"\0" for name in sections + [".shstrtab"])
    header = 64 if bits == 64 else 52
    entry = 64 if bits == 64 else 40
    count = len(sections) + 2
    shoff = header + len(names)
    ident = b"\x7fELF" + bytes([2 if bits == 64 else 1, 1 if order == "<" else 2, 1]) + \
        bytes(9)
    if bits == 64:
        rest = struct.pack(order + "HHIQQQIHHHHHH", 2, machine, 1, 0, 0, shoff, flags, header,
                           0, 0, entry, count, count - 1)
    else:
        rest = struct.pack(order + "HHIIIIIHHHHHH", 2, machine, 1, 0, 0, shoff, flags, header,
                           0, 0, entry, count, count - 1)
    tables = bytes(entry)
    at = 1
    for name in sections + [".shstrtab"]:
        offset, size = (header, len(names)) if name == ".shstrtab" else (0, 0)
        field = order + ("IIQQQQ" if bits == 64 else "IIIIII")
        tables += struct.pack(field, at, 1, 0, 0, offset, size).ljust(entry, b"\0")
        at += len(name) + 1
    return ident + rest + names + tables


def pe(machine, sections, symbols=True):
    """A PE header whose section names longer than eight bytes sit in the
    string table, as MinGW writes .debug_info."""
    strings, table = b"", b""
    for name in sections:
        raw = name.encode()
        if len(raw) > 8:
            raw = b"/%d" % (4 + len(strings))
            strings += name.encode() + b"\0"
        table += raw.ljust(8, b"\0") + bytes(32)
    at = 0x40
    symbol_table = at + 24 + len(table) if symbols else 0
    coff = struct.pack("<HHIIIHH", machine, len(sections), 0, symbol_table, 0, 0, 0)
    head = b"MZ" + bytes(0x3a) + struct.pack("<I", at)
    return head + b"PE\0\0" + coff + table + struct.pack("<I", 4 + len(strings)) + strings


class ExamineTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work)

    def file(self, data, mode=0o755):
        path = os.path.join(self.work, "program")
        with open(path, "wb") as out:
            out.write(data)
        os.chmod(path, mode)
        return path

    def test_programs_it_can_run(self):
        cases = [
            ("x86-64", elf(62, [".symtab", ".debug_info"])),
            ("i386", elf(3, [".debug_info"], bits=32)),
            ("aarch64", elf(183, [".symtab", ".debug_info"])),
            ("armhf", elf(40, [".debug_info"], bits=32, flags=0x5000400)),
            ("s390x", elf(22, [".debug_info"], order=">")),
            ("windows-x86", pe(0x14c, [".text", ".debug_info"])),
        ]
        for arch, data in cases:
            with self.subTest(arch):
                self.assertEqual(examine(self.file(data)).arch.key, arch)

    def test_files_it_refuses_say_what_they_are(self):
        cases = [
            ("stripped", elf(62, []), "is stripped"),
            ("symbols only", elf(62, [".symtab"]), "has no debug information"),
            ("soft float", elf(40, [".debug_info"], bits=32, flags=0x5000200), "soft-float"),
            ("unknown machine", elf(8, [".debug_info"], bits=32), "e_machine 8"),
            ("64-bit Windows", pe(0x8664, [".debug_info"]), "32-bit x86 Windows programs only"),
            ("stripped Windows", pe(0x14c, [".text"], symbols=False), "is stripped"),
            ("cut short", elf(62, [".debug_info"])[:40], "not a well-formed ELF file"),
            ("PE cut short", pe(0x14c, [".debug_info"])[:0x50], "not a well-formed PE file"),
            ("DOS", b"MZ" + bytes(0x3a) + struct.pack("<I", 0x40) + bytes(64),
             "a DOS program, not a Windows one"),
            ("text", b"hello\n", "neither ELF nor PE"),
            ("empty", b"", "an empty file"),
            ("script", b"#!/usr/bin/env python3\n", "a script for /usr/bin/env python3"),
        ]
        for title, data, says in cases:
            with self.subTest(title):
                with self.assertRaises(Cannot) as refusal:
                    examine(self.file(data))
                self.assertIn(says, str(refusal.exception))

    def test_a_windows_program_needs_no_execute_permission(self):
        self.assertEqual(examine(self.file(pe(0x14c, [".debug_info"]), 0o644)).format, "PE")
        with self.assertRaises(Cannot) as refusal:
            examine(self.file(elf(62, [".debug_info"]), 0o644))
        self.assertIn("is not executable (its mode is 0644)", str(refusal.exception))


if __name__ == "__main__":
    unittest.main()
