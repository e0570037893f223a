"""Looks at the program file before anything runs it: is it a program at all,
for which machine, and does it carry the symbols and debug information that
show-copies needs? Each refusal says what the file really is."""

import os
import stat
from collections import namedtuple

from . import dwarf, objfile
from .arches import ARCHES, ELF_MACHINES
from .errors import Cannot
from .objfile import BadObject, DosProgram
from .words import visible

Program = namedtuple("Program", "path arch format")

EF_ARM_ABI_FLOAT_HARD = 0x400


def examine(path):
    """The Program at path, or Cannot with what is wrong with it."""
    try:
        return look(path)
    except Cannot as why:
        # The file's name as it may be shown: it cannot act on the terminal.
        raise Cannot(str(why).replace(path, visible(path)))


def look(path):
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


def needs_symbols(path, obj):
    if ".debug_info" in obj.sections or ".zdebug_info" in obj.sections:
        needs_whole_units(path, obj)
        return
    if ".gnu_debuglink" in obj.sections:
        name = obj.data(".gnu_debuglink").split(b"\0")[0].decode("utf-8", "replace")
        raise Cannot("%s keeps its debug information in a separate file, %s (its "
                     ".gnu_debuglink), which show-copies does not read: build it with -g and "
                     "keep it in" % (path, visible(name)))
    if not obj.has_symbols:
        raise Cannot("%s is stripped: it has neither symbols nor debug information "
                     "(build it with -g and do not strip it)" % path)
    raise Cannot("%s has no debug information: build it with -g (the dev preset does)" % path)


def needs_whole_units(path, obj):
    """Debug information split off into .dwo files (-gsplit-dwarf) leaves
    only a skeleton in the program, which says too little."""
    try:
        units = dwarf.read(obj).units
    except ValueError as error:
        raise Cannot("%s has debug information that show-copies cannot read: %s"
                     % (path, error))
    for unit in units:
        if unit.dwo_name:
            where = os.path.join(unit.comp_dir or os.path.dirname(path), unit.dwo_name)
            state = "there" if os.path.exists(where) else "missing"
            # The file's own name: its folder is the build's, and long.
            raise Cannot("%s keeps its debug information apart, in %s and other .dwo files "
                         "(that one is %s), which show-copies does not read: build it without "
                         "-gsplit-dwarf" % (path, visible(os.path.basename(where)), state))


def elf_arch(path, data):
    try:
        obj = objfile.read(data)
    except BadObject:
        raise Cannot("%s is not a well-formed ELF file" % path)
    arch = ELF_MACHINES.get(obj.machine)
    if arch is None:
        raise Cannot("%s is an ELF program for a machine show-copies does not know "
                     "(e_machine %d)" % (path, obj.machine))
    if arch == "armhf" and not obj.flags & EF_ARM_ABI_FLOAT_HARD:
        raise Cannot("%s is a soft-float Arm program; show-copies knows hard-float "
                     "Arm (armhf) only" % path)
    if ARCHES[arch].word * 8 != obj.bits:
        raise Cannot("%s is a %d-bit %s program, which show-copies does not know"
                     % (path, obj.bits, arch))
    needs_symbols(path, obj)
    return ARCHES[arch]


def pe_arch(path, data):
    try:
        obj = objfile.read(data)
    except DosProgram:
        raise Cannot("%s is a DOS program, not a Windows one" % path)
    except BadObject:
        raise Cannot("%s is not a well-formed PE file" % path)
    if obj.machine != 0x14c:
        raise Cannot("%s is a Windows program for machine 0x%x; show-copies knows "
                     "32-bit x86 Windows programs only" % (path, obj.machine))
    needs_symbols(path, obj)
    return ARCHES["windows-x86"]
