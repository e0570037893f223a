"""Looks at the program file before anything runs it: is it a program at all,
for which machine, and does it carry the symbols and debug information that
show-copies needs? Each refusal says what the file really is."""

import os
import stat
import struct
from collections import namedtuple

from .arches import ARCHES, ELF_MACHINES
from .errors import Cannot

Program = namedtuple("Program", "path arch format")

EF_ARM_ABI_FLOAT_HARD = 0x400


def examine(path):
    """The Program at path, or Cannot with what is wrong with it."""
    if not os.path.lexists(path):
        raise Cannot("there is no file %s" % path)
    if not os.path.exists(path):
        raise Cannot("%s is a broken symbolic link" % path)
    if os.path.isdir(path):
        raise Cannot("%s is a directory, not a program" % path)
    mode = os.stat(path).st_mode
    if not stat.S_ISREG(mode):
        raise Cannot("%s is not a regular file" % path)
    try:
        with open(path, "rb") as file:
            data = file.read()
    except OSError as error:
        raise Cannot("cannot read %s: %s" % (path, error.strerror))
    if data.startswith(b"MZ"):
        return Program(path, pe_arch(path, data), "PE")
    if not os.access(path, os.X_OK):
        raise Cannot("%s is not executable (its mode is %04o)" % (path, stat.S_IMODE(mode)))
    if data.startswith(b"#!"):
        interpreter = data[2:].split(b"\n")[0].strip().decode("ascii", "replace")
        raise Cannot("%s is a script for %s, not a compiled program" % (path, interpreter))
    if data.startswith(b"\x7fELF"):
        return Program(path, elf_arch(path, data), "ELF")
    if not data:
        raise Cannot("%s is an empty file, not a program" % path)
    raise Cannot("%s is not a program that show-copies can read (neither ELF nor PE)" % path)


def needs_symbols(path, sections):
    if ".debug_info" in sections or ".zdebug_info" in sections:
        return
    if ".symtab" not in sections:
        raise Cannot("%s is stripped: it has neither symbols nor debug information "
                     "(build it with -g and do not strip it)" % path)
    if ".gnu_debuglink" not in sections:
        raise Cannot("%s has no debug information: build it with -g "
                     "(the dev preset does)" % path)


def elf_arch(path, data):
    try:
        bits = {1: 32, 2: 64}[data[4]]
        order = {1: "<", 2: ">"}[data[5]]
        machine = struct.unpack_from(order + "H", data, 18)[0]
        if bits == 64:
            shoff, = struct.unpack_from(order + "Q", data, 0x28)
            flags, = struct.unpack_from(order + "I", data, 0x30)
            shentsize, shnum, shstrndx = struct.unpack_from(order + "HHH", data, 0x3a)
        else:
            shoff, flags = struct.unpack_from(order + "II", data, 0x20)
            shentsize, shnum, shstrndx = struct.unpack_from(order + "HHH", data, 0x2e)
        headers = [data[shoff + i * shentsize:shoff + (i + 1) * shentsize]
                   for i in range(shnum)]
        field = order + ("IIQQQQ" if bits == 64 else "IIIIII")

        def header(raw):
            name, _, _, _, offset, size = struct.unpack_from(field, raw, 0)
            return name, offset, size

        _, names_at, names_size = header(headers[shstrndx])
        names = data[names_at:names_at + names_size]
        sections = set()
        for raw in headers:
            at = header(raw)[0]
            sections.add(names[at:names.index(b"\0", at)].decode("ascii", "replace"))
    except (KeyError, IndexError, ValueError, struct.error):
        raise Cannot("%s is not a well-formed ELF file" % path)
    arch = ELF_MACHINES.get(machine)
    if arch is None:
        raise Cannot("%s is an ELF program for a machine show-copies does not know "
                     "(e_machine %d)" % (path, machine))
    if arch == "armhf" and not flags & EF_ARM_ABI_FLOAT_HARD:
        raise Cannot("%s is a soft-float Arm program; show-copies knows hard-float "
                     "Arm (armhf) only" % path)
    if ARCHES[arch].word * 8 != bits:
        raise Cannot("%s is a %d-bit %s program, which show-copies does not know"
                     % (path, bits, arch))
    needs_symbols(path, sections)
    return ARCHES[arch]


def pe_arch(path, data):
    try:
        at, = struct.unpack_from("<I", data, 0x3c)
        if data[at:at + 4] != b"PE\0\0":
            raise Cannot("%s is a DOS program, not a Windows one" % path)
        machine, count, _, symbols, symbol_count, optional = \
            struct.unpack_from("<HHIIIH", data, at + 4)
        strings = symbols + symbol_count * 18
        sections = set()
        table = at + 24 + optional
        for i in range(count):
            name = data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0")
            if name.startswith(b"/") and symbols:
                offset = strings + int(name[1:])
                name = data[offset:data.index(b"\0", offset)]
            sections.add(name.decode("ascii", "replace"))
    except (IndexError, ValueError, struct.error):
        raise Cannot("%s is not a well-formed PE file" % path)
    if machine != 0x14c:
        raise Cannot("%s is a Windows program for machine 0x%x; show-copies knows "
                     "32-bit x86 Windows programs only" % (path, machine))
    if symbols:
        sections.add(".symtab")
    needs_symbols(path, sections)
    return ARCHES["windows-x86"]
