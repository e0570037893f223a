"""show_copies/dwarf.py against pyelftools, another reader of DWARF, on the
programs that this build's compiler made from dwarf/*.cpp: each unit's
functions with code (name and address ranges) and its line rows (address,
file, line, column, end of sequence) must be the same. pyelftools
reads an ELF file whole; of a PE file it is given the debug sections that
objfile.py finds.

Usage: dwarf_oracle.py NAME=PATH... Exits 77 (skipped), saying why, when
pyelftools is missing."""

import collections
import io
import os
import sys

import debian_python

HERE = os.path.dirname(os.path.abspath(__file__))
debian_python.need("elftools", "python3-pyelftools", __file__)
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from elftools.dwarf.dwarfinfo import DebugSectionDescriptor, DWARFInfo, DwarfConfig  # noqa: E402
from elftools.common.exceptions import ELFParseError  # noqa: E402
from elftools.dwarf.enums import ENUM_DW_AT  # noqa: E402
from elftools.elf.elffile import ELFFile  # noqa: E402

from show_copies import dwarf, objfile  # noqa: E402

SECTIONS = ["info", "aranges", "abbrev", "frame", None, "str", "loc", "ranges", "line",
            "pubtypes", "pubnames", "addr", "str_offsets", "line_str", "loclists", "rnglists",
            "sup", None]
EXECUTABLE = 0x4        # SHF_EXECINSTR


class Oracle:
    """What pyelftools reads in a program: its DWARFInfo, and its code's spans."""

    def __init__(self, path, obj):
        self.file = open(path, "rb")
        if obj.format == "ELF":
            elf = ELFFile(self.file)
            self.info = elf.get_dwarf_info(relocate_dwarf_sections=False)
            self.code = [(s["sh_addr"], s["sh_addr"] + s["sh_size"]) for s in elf.iter_sections()
                         if s["sh_flags"] & EXECUTABLE and s["sh_size"]]
        else:
            def section(name):
                name = name and ".debug_" + name
                if name not in obj.sections:
                    return None
                data = obj.data(name)
                return DebugSectionDescriptor(io.BytesIO(data), name, None, len(data), 0)
            config = DwarfConfig(little_endian=obj.endian == "little", machine_arch="x86",
                                 default_address_size=obj.bits // 8)
            self.info = DWARFInfo(config, *[section(name) for name in SECTIONS])
            self.code = [(s.address, s.address + s.size) for s in obj.sections.values()
                         if s.code and s.size]

    def in_code(self, address):
        return not self.code or any(low <= address < high for low, high in self.code)

    def functions(self, cu):
        """(name, ranges) of each subprogram with code in cu: ranges that start
        outside the code are a copy that the linker dropped (at address 0)."""
        for die in cu.iter_DIEs():
            if die.tag == "DW_TAG_subprogram":
                ranges = [(low, high) for low, high in self.ranges(cu, die) if self.in_code(low)]
                if ranges:
                    yield name_of(die), tuple(sorted(ranges))

    def ranges(self, cu, die):
        attributes = die.attributes
        if "DW_AT_low_pc" in attributes and "DW_AT_high_pc" in attributes:
            low = self.address(cu, attributes["DW_AT_low_pc"])
            high = attributes["DW_AT_high_pc"]
            end = self.address(cu, high) if high.form.startswith("DW_FORM_addr") \
                else low + high.value
            return [(low, end)] if end > low else []
        if "DW_AT_ranges" not in attributes:
            return []
        at = attributes["DW_AT_ranges"]
        offset = self.rnglistx(cu, at.value) if at.form == "DW_FORM_rnglistx" else at.value
        entries = self.info.range_lists().get_range_list_at_offset(offset, cu=cu)
        base = self.base(cu)
        found = []
        for entry in entries:
            if hasattr(entry, "base_address"):
                base = entry.base_address
            elif entry.begin_offset != entry.end_offset:
                absolute = getattr(entry, "is_absolute", False)
                found.append((entry.begin_offset + (0 if absolute else base),
                              entry.end_offset + (0 if absolute else base)))
        return found

    def rnglistx(self, cu, index):
        """The offset of the range list that index names: the unit's table of
        offsets, at its DW_AT_rnglists_base, counts from that base."""
        base = cu.get_top_DIE().attributes["DW_AT_rnglists_base"].value
        size = 8 if cu.structs.dwarf_format == 64 else 4
        stream = self.info.debug_rnglists_sec.stream
        stream.seek(base + index * size)
        order = "little" if self.info.config.little_endian else "big"
        return base + int.from_bytes(stream.read(size), order)

    def base(self, cu):
        top = cu.get_top_DIE()
        low = top.attributes.get("DW_AT_low_pc")
        return self.address(cu, low) if low else 0

    def address(self, cu, attribute):
        if attribute.form in ("DW_FORM_addrx", "DW_FORM_GNU_addr_index", "DW_FORM_addrx1",
                              "DW_FORM_addrx2", "DW_FORM_addrx3", "DW_FORM_addrx4"):
            return self.info.get_addr(cu, attribute.value)
        return attribute.value

    def rows(self, cu):
        """The line rows of cu, without the sequences that start outside code."""
        program = self.info.line_program_for_CU(cu)
        if program is None:
            return []
        version = program["version"]
        files = program["file_entry"]
        rows, sequence = [], []
        for entry in program.get_entries():
            state = entry.state
            if state is None:
                continue
            number = state.file if version >= 5 else state.file - 1
            name = files[number].name if 0 <= number < len(files) else None
            sequence.append((state.address, basename(name), state.line, state.column,
                             bool(state.end_sequence)))
            if state.end_sequence:
                if self.in_code(sequence[0][0]):
                    rows.extend(sequence)
                sequence = []
        return rows


# A definition's link to its declaration (attribute 0x47), as pyelftools names it.
DECLARED_AS = next(name for name, code in ENUM_DW_AT.items() if code == 0x47)


def name_of(die):
    """The DIE's name, through its declaration and abstract origin."""
    for _ in range(8):
        if "DW_AT_name" in die.attributes:
            return die.attributes["DW_AT_name"].value.decode("utf-8", "replace")
        link = next((a for a in (DECLARED_AS, "DW_AT_abstract_origin")
                     if a in die.attributes), None)
        if link is None:
            return None
        die = die.get_DIE_from_attribute(link)
    return None


def basename(name):
    if isinstance(name, bytes):
        name = name.decode("utf-8", "replace")
    return os.path.basename(name) if name else None


def ours(info):
    """{unit offset: (functions, rows)} as dwarf.py reads them."""
    read = {}
    for unit in info.units:
        functions = [(f.name, tuple(sorted(f.ranges))) for f in info.functions if f.unit is unit]
        rows = [(r.address, basename(r.file), r.line, r.column, bool(r.end_sequence))
                for r in unit.rows]
        read[unit.offset] = functions, rows
    return read


# What pyelftools could not read, and so was not compared.
unread = []


def differences(name, path):
    obj = objfile.load(path)
    info = dwarf.read(obj)
    oracle = Oracle(path, obj)
    try:
        read = ours(info)
        said = []
        units = 0
        for cu in oracle.info.iter_CUs():
            if cu.header.get("unit_type") in ("DW_UT_type", "DW_UT_split_type"):
                continue
            units += 1
            if cu.cu_offset not in read:
                said.append("%s: pyelftools finds a unit at 0x%x; dwarf.py none"
                            % (name, cu.cu_offset))
                continue
            functions, rows = read.pop(cu.cu_offset)
            try:
                theirs = collections.Counter(oracle.functions(cu))
            except (ELFParseError, KeyError) as error:
                unread.append("the functions of %s unit 0x%x (%s: %s)"
                              % (name, cu.cu_offset, type(error).__name__, error))
                theirs = None
            mine = collections.Counter(functions)
            if theirs is not None and theirs != mine:
                said.append("%s unit 0x%x: functions only pyelftools finds %s; only dwarf.py %s"
                            % (name, cu.cu_offset, sorted(theirs - mine), sorted(mine - theirs)))
            try:
                their_rows = oracle.rows(cu)
            except (ELFParseError, KeyError) as error:
                unread.append("the line rows of %s unit 0x%x (%s: %s)"
                              % (name, cu.cu_offset, type(error).__name__, error))
                continue
            top = cu.get_top_DIE()
            if not their_rows and rows and (top.tag in (None, "DW_TAG_skeleton_unit") or any(
                    attr in top.attributes for attr in ("DW_AT_dwo_name", "DW_AT_GNU_dwo_name"))):
                # A skeleton unit whose DIE pyelftools cannot read (GNU's split
                # DWARF 4, on some targets) gives it no line program.
                unread.append("the line rows of %s unit 0x%x (pyelftools reads no line "
                              "program for its skeleton unit)" % (name, cu.cu_offset))
                continue
            if their_rows != rows:
                first = next((i for i, (a, b) in enumerate(zip(their_rows, rows)) if a != b),
                             min(len(rows), len(their_rows)))
                said.append("%s unit 0x%x: %d line rows, pyelftools %d; the first that differs, "
                            "row %d: %s against pyelftools' %s"
                            % (name, cu.cu_offset, len(rows), len(their_rows), first,
                               rows[first:first + 1], their_rows[first:first + 1]))
        for offset in read:
            said.append("%s: dwarf.py reads a unit at 0x%x; pyelftools none" % (name, offset))
        counted = (units, len(info.functions), sum(len(r) for _, r in ours(info).values()))
        return said, counted
    finally:
        oracle.file.close()


def main(argv):
    fixtures = [a.split("=", 1) for a in argv if "=" in a and not a.startswith("COMPILER=")]
    if not fixtures:
        print("usage: dwarf_oracle.py NAME=PATH...", file=sys.stderr)
        return 2
    failed = False
    for name, path in fixtures:
        before = len(unread)
        said, (units, functions, rows) = differences(name, path)
        for line in said:
            print("FAIL: " + line)
        failed = failed or bool(said)
        if not said:
            print("%s: %d units, %d functions and %d line rows, as pyelftools reads %s"
                  % (name, units, functions, rows,
                     "them" if len(unread) == before else "what it can of them (below)"))
    for line in unread:
        print("not compared, as pyelftools cannot read them: %s" % line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
