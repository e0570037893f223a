"""Reads the DWARF (versions 2 to 5, 32- and 64-bit) of an ObjFile: its
compile units, the functions that have code and what the optimiser did to
them, and the line rows. gdb's Python API hides most of this, and
show-copies must know it to never tell a learner something false.

Addresses are the file's own (for PE, virtual addresses with the image base,
as MinGW writes them). Code that the linker discarded keeps DWARF pointing
at a tombstone outside every code section; such ranges and line sequences
are left out."""

import bisect
import struct
from collections import namedtuple

from .objfile import BadObject


class DwarfError(ValueError):
    """The debug information is not well-formed; the message says where."""


Row = namedtuple("Row", "address file line column end_sequence")
Row.__doc__ = """One row of a line table: file is a full path (or None)."""

File = namedtuple("File", "path md5")
File.__doc__ = """One entry of a line table's file table: its full path, and its
MD5 as 32 hex digits where the line header gives one, else None."""

# Tags.
TAG_array_type = 0x01
TAG_class_type = 0x02
TAG_enumeration_type = 0x04
TAG_lexical_block = 0x0b
TAG_compile_unit = 0x11
TAG_structure_type = 0x13
TAG_subroutine_type = 0x15
TAG_union_type = 0x17
TAG_inlined_subroutine = 0x1d
TAG_formal_parameter = 0x05
TAG_variable = 0x34
TAG_module = 0x1e
TAG_subprogram = 0x2e
TAG_interface_type = 0x38
TAG_namespace = 0x39
TAG_call_site = 0x48
TAG_GNU_call_site = 0x4109

# Attributes.
AT_sibling = 0x01
AT_name = 0x03
AT_stmt_list = 0x10
AT_low_pc = 0x11
AT_high_pc = 0x12
AT_language = 0x13
AT_comp_dir = 0x1b
AT_producer = 0x25
AT_abstract_origin = 0x31
AT_artificial = 0x34
AT_decl_file = 0x3a
AT_decl_line = 0x3b
AT_declared_as = 0x47          # a definition's link to its declaration
AT_ranges = 0x55
AT_str_offsets_base = 0x72
AT_addr_base = 0x73
AT_rnglists_base = 0x74
AT_loclists_base = 0x8c
AT_dwo_name = 0x76
AT_GNU_dwo_name = 0x2130
AT_GNU_dwo_id = 0x2131
AT_GNU_addr_base = 0x2133

# What an optimising compiler marks a function with, by name.
MARKS = {
    0x7a: "DW_AT_call_all_calls",
    0x7b: "DW_AT_call_all_source_calls",
    0x7c: "DW_AT_call_all_tail_calls",
    0x2116: "DW_AT_GNU_all_tail_call_sites",
    0x2117: "DW_AT_GNU_all_call_sites",
}

# Forms.
FORM_addr = 0x01
FORM_block2 = 0x03
FORM_block4 = 0x04
FORM_data2 = 0x05
FORM_data4 = 0x06
FORM_data8 = 0x07
FORM_string = 0x08
FORM_block = 0x09
FORM_block1 = 0x0a
FORM_data1 = 0x0b
FORM_flag = 0x0c
FORM_sdata = 0x0d
FORM_strp = 0x0e
FORM_udata = 0x0f
FORM_ref_addr = 0x10
FORM_ref1 = 0x11
FORM_ref2 = 0x12
FORM_ref4 = 0x13
FORM_ref8 = 0x14
FORM_ref_udata = 0x15
FORM_indirect = 0x16
FORM_sec_offset = 0x17
FORM_exprloc = 0x18
FORM_flag_present = 0x19
FORM_strx = 0x1a
FORM_addrx = 0x1b
FORM_ref_sup4 = 0x1c
FORM_strp_sup = 0x1d
FORM_data16 = 0x1e
FORM_line_strp = 0x1f
FORM_ref_sig8 = 0x20
FORM_implicit_const = 0x21
FORM_loclistx = 0x22
FORM_rnglistx = 0x23
FORM_ref_sup8 = 0x24
FORM_strx1 = 0x25
FORM_strx2 = 0x26
FORM_strx3 = 0x27
FORM_strx4 = 0x28
FORM_addrx1 = 0x29
FORM_addrx2 = 0x2a
FORM_addrx3 = 0x2b
FORM_addrx4 = 0x2c
FORM_GNU_addr_index = 0x1f01
FORM_GNU_str_index = 0x1f02
FORM_GNU_ref_alt = 0x1f20
FORM_GNU_strp_alt = 0x1f21

STRX = {FORM_strx, FORM_strx1, FORM_strx2, FORM_strx3, FORM_strx4, FORM_GNU_str_index}
ADDRX = {FORM_addrx, FORM_addrx1, FORM_addrx2, FORM_addrx3, FORM_addrx4,
         FORM_GNU_addr_index}
# Forms that point into a file this reader does not have, or at a type unit.
ELSEWHERE = {FORM_ref_sig8, FORM_ref_sup4, FORM_ref_sup8, FORM_strp_sup,
             FORM_GNU_ref_alt, FORM_GNU_strp_alt}
CONSTANTS = {FORM_data1, FORM_data2, FORM_data4, FORM_data8, FORM_udata, FORM_sdata,
             FORM_implicit_const, FORM_sec_offset}

# Unit types.
UT_compile = 1
UT_type = 2
UT_partial = 3
UT_skeleton = 4
UT_split_compile = 5
UT_split_type = 6

SCOPE_NAMES = {TAG_namespace: "(anonymous namespace)", TAG_class_type: "(anonymous class)",
               TAG_structure_type: "(anonymous struct)", TAG_union_type: "(anonymous union)",
               TAG_interface_type: "(anonymous interface)", TAG_module: "(anonymous module)"}
# The DIEs kept for names and references: scopes and every subprogram.
KEPT = set(SCOPE_NAMES) | {TAG_subprogram}
# DIEs whose children never hold code nor a scope.
LEAVES = {TAG_enumeration_type, TAG_subroutine_type, TAG_array_type, TAG_call_site,
          TAG_GNU_call_site}
CALL_SITES = {TAG_call_site, TAG_GNU_call_site}
VARIABLES = {TAG_formal_parameter, TAG_variable}
# The attributes and operations that say where a variable lives.
AT_LOCATION, AT_CONST_VALUE, AT_DECLARATION = 0x02, 0x1c, 0x3c
LOCATION_LISTS = {0x06, 0x07, 0x17, 0x22}      # data4, data8 (DWARF 2, 3), sec_offset, loclistx
OP_REG0, OP_REG31, OP_REGX = 0x50, 0x6f, 0x90
OP_NOT_IN_MEMORY = {0x9e, 0x9f, 0x93}           # implicit_value, stack_value, piece

# How far a chain of declarations and abstract origins may go.
CHAIN_LIMIT = 32


def text(data):
    """A string of the debug information: UTF-8, and any other byte kept as
    a surrogate (as os.fsdecode keeps it), so that a file name stays the
    bytes it was."""
    return data.decode("utf-8", "surrogateescape")


def uleb(data, pos):
    """An unsigned LEB128 at pos, and the position after it."""
    byte = data[pos]
    if byte < 0x80:
        return byte, pos + 1
    result = byte & 0x7f
    shift = 7
    while True:
        pos += 1
        byte = data[pos]
        result |= (byte & 0x7f) << shift
        if byte < 0x80:
            return result, pos + 1
        shift += 7


def sleb(data, pos):
    """A signed LEB128 at pos, and the position after it."""
    result = 0
    shift = 0
    while True:
        byte = data[pos]
        pos += 1
        result |= (byte & 0x7f) << shift
        shift += 7
        if byte < 0x80:
            if byte & 0x40:
                result -= 1 << shift
            return result, pos


class Sizes:
    """What the size of a form depends on: the unit's (or line table's)
    offset size, address size and version, and its byte order."""

    def __init__(self, order, offset_size, address_size, version):
        self.order = order
        self.offset_size = offset_size
        self.address_size = address_size
        self.version = version
        self.u16 = struct.Struct(order + "H")
        self.u32 = struct.Struct(order + "I")
        self.u64 = struct.Struct(order + "Q")
        self.offset = self.u32 if offset_size == 4 else self.u64
        self.endian = "little" if order == "<" else "big"

    def fixed(self, form):
        """The size of a form's value, or None when it varies."""
        size = FIXED.get(form)
        if size is not None:
            return size
        if form == FORM_addr:
            return self.address_size
        if form == FORM_ref_addr:
            return self.address_size if self.version == 2 else self.offset_size
        if form in (FORM_strp, FORM_sec_offset, FORM_line_strp, FORM_strp_sup,
                    FORM_GNU_ref_alt, FORM_GNU_strp_alt):
            return self.offset_size
        return None


FIXED = {FORM_data1: 1, FORM_data2: 2, FORM_data4: 4, FORM_data8: 8, FORM_data16: 16,
         FORM_ref1: 1, FORM_ref2: 2, FORM_ref4: 4, FORM_ref8: 8, FORM_ref_sig8: 8,
         FORM_flag: 1, FORM_flag_present: 0, FORM_implicit_const: 0,
         FORM_strx1: 1, FORM_strx2: 2, FORM_strx3: 3, FORM_strx4: 4,
         FORM_addrx1: 1, FORM_addrx2: 2, FORM_addrx3: 3, FORM_addrx4: 4,
         FORM_ref_sup4: 4, FORM_ref_sup8: 8}


def read_form(form, data, pos, sizes, base, const):
    """The raw value of one attribute and the position after it. References
    within the unit come back as .debug_info offsets (base is the unit's),
    strings and addresses as the offset or index the form holds, for Die and
    Unit to make names and addresses of."""
    if form == FORM_strp or form == FORM_sec_offset or form == FORM_line_strp:
        return sizes.offset.unpack_from(data, pos)[0], pos + sizes.offset_size
    if form == FORM_data1 or form == FORM_strx1 or form == FORM_addrx1:
        return data[pos], pos + 1
    if form == FORM_ref4:
        return base + sizes.u32.unpack_from(data, pos)[0], pos + 4
    if form == FORM_string:
        end = data.index(b"\0", pos)
        return data[pos:end], end + 1
    if form == FORM_flag_present:
        return True, pos
    if form == FORM_data2 or form == FORM_strx2 or form == FORM_addrx2:
        return sizes.u16.unpack_from(data, pos)[0], pos + 2
    if form == FORM_data4 or form == FORM_strx4 or form == FORM_addrx4:
        return sizes.u32.unpack_from(data, pos)[0], pos + 4
    if form == FORM_implicit_const:
        return const, pos
    if form == FORM_addr:
        size = sizes.address_size
        return int.from_bytes(data[pos:pos + size], sizes.endian), pos + size
    if form == FORM_data8:
        return sizes.u64.unpack_from(data, pos)[0], pos + 8
    if form in (FORM_udata, FORM_strx, FORM_addrx, FORM_rnglistx, FORM_loclistx,
                FORM_GNU_addr_index, FORM_GNU_str_index):
        return uleb(data, pos)
    if form == FORM_sdata:
        return sleb(data, pos)
    if form == FORM_exprloc or form == FORM_block:
        size, pos = uleb(data, pos)
        return data[pos:pos + size], pos + size
    if form == FORM_flag:
        return data[pos] != 0, pos + 1
    if form == FORM_ref1:
        return base + data[pos], pos + 1
    if form == FORM_ref2:
        return base + sizes.u16.unpack_from(data, pos)[0], pos + 2
    if form == FORM_ref8:
        return base + sizes.u64.unpack_from(data, pos)[0], pos + 8
    if form == FORM_ref_udata:
        value, pos = uleb(data, pos)
        return base + value, pos
    if form == FORM_ref_addr:
        size = sizes.fixed(form)
        return int.from_bytes(data[pos:pos + size], sizes.endian), pos + size
    if form == FORM_block1:
        size = data[pos]
        return data[pos + 1:pos + 1 + size], pos + 1 + size
    if form == FORM_block2:
        size = sizes.u16.unpack_from(data, pos)[0]
        return data[pos + 2:pos + 2 + size], pos + 2 + size
    if form == FORM_block4:
        size = sizes.u32.unpack_from(data, pos)[0]
        return data[pos + 4:pos + 4 + size], pos + 4 + size
    if form == FORM_data16:
        return data[pos:pos + 16], pos + 16
    if form == FORM_strx3 or form == FORM_addrx3:
        return int.from_bytes(data[pos:pos + 3], sizes.endian), pos + 3
    if form in ELSEWHERE:
        size = sizes.fixed(form)
        return None, pos + size
    if form == FORM_indirect:
        actual, pos = uleb(data, pos)
        if actual == FORM_indirect or actual == FORM_implicit_const:
            raise DwarfError("DW_FORM_indirect names form 0x%x, which it cannot" % actual)
        value, pos = read_form(actual, data, pos, sizes, base, const)
        return (actual, value), pos
    raise DwarfError("unknown attribute form 0x%x" % form)


class Abbrev:
    """One abbreviation: tag, whether children follow, and the attributes'
    forms; size is the DIE's size after its code when every form has a fixed
    one, for skipping it at once."""

    __slots__ = ("tag", "children", "attrs", "forms", "consts", "index", "size", "sibling")

    def __init__(self, tag, children, specs, sizes):
        self.tag = tag
        self.children = children
        self.attrs = tuple(attr for attr, _, _ in specs)
        self.forms = tuple(form for _, form, _ in specs)
        self.consts = tuple(const for _, _, const in specs)
        self.index = {}
        for i, attr in enumerate(self.attrs):
            self.index.setdefault(attr, i)
        self.sibling = AT_sibling in self.index
        size = 0
        for form in self.forms:
            fixed = sizes.fixed(form)
            if fixed is None:
                size = None
                break
            size += fixed
        self.size = size


class Die:
    """A kept DIE: a scope or a subprogram, with its raw attribute values and
    its nearest kept parent."""

    __slots__ = ("offset", "unit", "abbrev", "values", "parent")

    def __init__(self, offset, unit, abbrev, values, parent):
        self.offset = offset
        self.unit = unit
        self.abbrev = abbrev
        self.values = values
        self.parent = parent

    @property
    def tag(self):
        return self.abbrev.tag

    def has(self, attr):
        return attr in self.abbrev.index

    def raw(self, attr):
        """The attribute's form and raw value, or (None, None)."""
        i = self.abbrev.index.get(attr)
        if i is None:
            return None, None
        form, value = self.abbrev.forms[i], self.values[i]
        if form == FORM_indirect:
            form, value = value
        return form, value

    def string(self, attr):
        form, value = self.raw(attr)
        return None if form is None else self.unit.string(form, value, attr)

    def constant(self, attr):
        form, value = self.raw(attr)
        if form is None:
            return None
        if form not in CONSTANTS:
            raise DwarfError("DIE at 0x%x has attribute 0x%x as form 0x%x, not a constant"
                             % (self.offset, attr, form))
        return value

    def flag(self, attr):
        form, value = self.raw(attr)
        return bool(value) if form is not None else False

    def ref(self, attr):
        """The .debug_info offset that a reference attribute names, or None."""
        form, value = self.raw(attr)
        if form is None or form in ELSEWHERE:
            return None
        if form not in (FORM_ref1, FORM_ref2, FORM_ref4, FORM_ref8, FORM_ref_udata,
                        FORM_ref_addr):
            raise DwarfError("DIE at 0x%x has attribute 0x%x as form 0x%x, not a reference"
                             % (self.offset, attr, form))
        return value


class Unit:
    """One compile unit, partial unit or skeleton unit.

    offset (in .debug_info), version, unit_type (a UT_* value; UT_compile
    before version 5), address_size, offset_size (4 for 32-bit DWARF, 8 for
    64-bit), producer, name, comp_dir, language (a DW_LANG_* value),
    dwo_name (DW_AT_dwo_name or DW_AT_GNU_dwo_name, else None), dwo_id,
    ranges and has_code are read with the unit. functions and only_inlined
    come from reading every unit's DIEs, when first asked for; files and
    rows from its line table, when first asked for."""

    def __init__(self, dwarf, offset, end, version, unit_type, sizes, abbrev_offset,
                 die_start, dwo_id):
        self.dwarf = dwarf
        self.offset = offset
        self.end = end
        self.version = version
        self.unit_type = unit_type
        self.sizes = sizes
        self.address_size = sizes.address_size
        self.offset_size = sizes.offset_size
        self.abbrev_offset = abbrev_offset
        self.die_start = die_start
        self.dwo_id = dwo_id
        self._functions = []
        self._only_inlined = []
        self.str_offsets_base = None
        self.addr_base = None
        self.rnglists_base = None
        self.loclists_base = None
        self.base_address = 0
        self._lines = None
        self._header = None

    def __repr__(self):
        return "Unit(0x%x, %r)" % (self.offset, self.name)

    def read_unit_die(self, abbrevs):
        info = self.dwarf.info
        code, pos = uleb(info, self.die_start)
        abbrev = abbrevs.get(code)
        if abbrev is None:
            raise DwarfError("unit at 0x%x starts with abbreviation code %d, which its "
                             "table lacks" % (self.offset, code))
        values, pos = self.dwarf.values(abbrev, pos, self)
        die = Die(self.die_start, self, abbrev, values, None)
        self.die = die
        self.after_die = pos
        # The bases first: the unit DIE's own strings and addresses may need them.
        self.str_offsets_base = die.constant(AT_str_offsets_base)
        self.addr_base = die.constant(AT_addr_base)
        if self.addr_base is None:
            self.addr_base = die.constant(AT_GNU_addr_base)
        self.rnglists_base = die.constant(AT_rnglists_base)
        self.loclists_base = die.constant(AT_loclists_base)
        if self.dwo_id is None and die.has(AT_GNU_dwo_id):
            self.dwo_id = die.constant(AT_GNU_dwo_id)
        self.tag = abbrev.tag
        self.producer = die.string(AT_producer)
        self.name = die.string(AT_name)
        self.comp_dir = die.string(AT_comp_dir)
        self.language = die.constant(AT_language)
        self.dwo_name = die.string(AT_dwo_name)
        if self.dwo_name is None:
            self.dwo_name = die.string(AT_GNU_dwo_name)
        low = self.address(die, AT_low_pc)
        self.base_address = low or 0
        self.ranges = self.dwarf.die_ranges(die)
        self.has_code = bool(self.ranges)
        self.stmt_list = die.constant(AT_stmt_list)

    @property
    def functions(self):
        """The unit's Functions with code, in the order of their DIEs."""
        self.dwarf.read_functions()
        return self._functions

    @property
    def only_inlined(self):
        """The unit's Functions without code that are inlined somewhere."""
        self.dwarf.read_functions()
        return self._only_inlined

    # Cooking raw values.

    def string(self, form, value, attr=None):
        dwarf = self.dwarf
        if form == FORM_string:
            return text(value)
        if form == FORM_strp:
            return dwarf.c_string(".debug_str", value)
        if form == FORM_line_strp:
            return dwarf.c_string(".debug_line_str", value)
        if form in STRX:
            if self.str_offsets_base is None:
                raise DwarfError("unit at 0x%x uses DW_FORM_strx without "
                                 "DW_AT_str_offsets_base" % self.offset)
            at = self.str_offsets_base + value * self.offset_size
            offsets = dwarf.section(".debug_str_offsets")
            if at + self.offset_size > len(offsets):
                raise DwarfError("string index %d of unit at 0x%x is past the end of "
                                 ".debug_str_offsets" % (value, self.offset))
            return dwarf.c_string(".debug_str", self.sizes.offset.unpack_from(offsets, at)[0])
        if form in ELSEWHERE:
            return None
        raise DwarfError("attribute 0x%x of unit at 0x%x is form 0x%x, not a string"
                         % (attr or 0, self.offset, form))

    def address_at(self, index):
        """Entry index of the unit's .debug_addr table."""
        if self.addr_base is None:
            raise DwarfError("unit at 0x%x uses an address index without DW_AT_addr_base"
                             % self.offset)
        table = self.dwarf.section(".debug_addr")
        at = self.addr_base + index * self.address_size
        if at + self.address_size > len(table):
            raise DwarfError("address index %d of unit at 0x%x is past the end of .debug_addr"
                             % (index, self.offset))
        return int.from_bytes(table[at:at + self.address_size], self.sizes.endian)

    def address(self, die, attr):
        form, value = die.raw(attr)
        if form is None:
            return None
        if form == FORM_addr:
            return value
        if form in ADDRX:
            return self.address_at(value)
        raise DwarfError("DIE at 0x%x has attribute 0x%x as form 0x%x, not an address"
                         % (die.offset, attr, form))

    # The line table.

    def line_header(self):
        """The line table's header, or None when the unit has none."""
        if self._header is None and self.stmt_list is not None:
            self._header = LineHeader(self, self.stmt_list)
        return self._header

    @property
    def files(self):
        """The line table's files by number (from 1 before version 5, from 0
        in version 5), as Files."""
        header = self.line_header()
        return dict(header.files) if header else {}

    @property
    def rows(self):
        """The line table's rows in the order the program gives them."""
        if self._lines is None:
            header = self.line_header()
            self._lines = header.rows(self.dwarf.in_code) if header else []
        return self._lines

    def file_path(self, number):
        header = self.line_header()
        entry = header.files.get(number) if header else None
        return entry.path if entry else None


class Function:
    """A function: one with code (ranges not empty), or one that has none but
    is inlined into others. unit is its Unit, offset that of its DIE.

    name, qualified_name (with its enclosing namespaces, classes and
    functions, joined by "::"), decl_file (a path), decl_line
    and artificial follow a definition to its declaration (attribute 0x47)
    and an inlined or out-of-line copy to its abstract origin.
    ranges is a list of (low, high) address pairs, high excluded. marks holds
    the names of the attributes an optimising compiler leaves
    (DW_AT_call_all_calls and the like). GCC marks functions at -O0 too, one
    that calls others with DW_AT_call_all_tail_calls and one that calls none
    with DW_AT_call_all_calls, but gives no call sites then. inlined holds the
    qualified names of the functions inlined into it, inlined_into those of
    the functions it is inlined into."""

    def __init__(self, die, ranges):
        self.die = die
        self.unit = die.unit
        self.offset = die.offset
        self.ranges = ranges
        self.marks = tuple(name for attr, name in MARKS.items() if die.flag(attr))
        self.inlined = []
        self.inlined_into = []
        self._inlined_offsets = []
        # The parameters and variables of its own that an optimiser moved:
        # kept in registers, in location lists, as values, or nowhere.
        self.moved_variables = 0
        # (name, "address" | "value" | None) of each parameter: whether the
        # function gets its address (as a record passed by reference is) or
        # the value itself, by where its location says it lies.
        self.places = []
        self.unnamed_parameters = 0

    def __repr__(self):
        return "Function(%r at 0x%x)" % (self.qualified_name, self.offset)

    def holding(self, attr):
        """The DIE along the function's chain that has attr, or None."""
        return self.unit.dwarf.along(self.die, lambda die: die.has(attr))

    @property
    def name(self):
        die = self.holding(AT_name)
        return die.string(AT_name) if die else None

    @property
    def qualified_name(self):
        return self.unit.dwarf.qualified(self.die)

    @property
    def decl_file(self):
        die = self.holding(AT_decl_file)
        return die.unit.file_path(die.constant(AT_decl_file)) if die else None

    @property
    def decl_line(self):
        die = self.holding(AT_decl_line)
        return die.constant(AT_decl_line) if die else None

    @property
    def artificial(self):
        return self.unit.dwarf.along(self.die, lambda die: die.flag(AT_artificial)) is not None


class Dwarf:
    """The DWARF of an ObjFile: units (compile, partial and skeleton units;
    type units are left out), functions (those with code, of every unit),
    only_inlined (those without code that are inlined somewhere), and
    function_at and functions_named to find things in them.
    Reading one raises DwarfError where the DWARF is not well-formed."""

    def __init__(self, obj):
        self.obj = obj
        self.order = "<" if obj.endian == "little" else ">"
        self._sections = {}
        if obj.relocatable and any(name.startswith((".rela.debug", ".rel.debug"))
                                   for name in obj.sections):
            raise DwarfError("this is an object file whose debug information still needs "
                             "its relocations; read the linked program instead")
        self.info = self.section(".debug_info")
        self._abbrevs = {}
        self._dies = None
        self._qualified = {}
        self._naming = set()
        self._functions = None
        self._only_inlined = None
        self._code = sorted((s.address, s.address + s.size) for s in obj.sections.values()
                            if s.code and s.size)
        self._starts = [low for low, _ in self._code]
        # The DWARF numbers of the registers that hold a frame's base, by
        # machine: a parameter's slot counts from these.
        self.frame_registers = {62: {6, 7}, 3: {4, 5}, 0x14c: {4, 5}, 183: {29, 31},
                                40: {7, 11, 13}, 22: {11, 15}}.get(obj.machine, set())
        self.units = []
        guard(self.read_units, "in .debug_info")

    # Sections and strings.

    def section(self, name):
        data = self._sections.get(name)
        if data is None:
            try:
                data = self.obj.data(name)
            except BadObject as error:
                raise DwarfError(str(error)) from None
            self._sections[name] = data
        return data

    def c_string(self, name, at):
        data = self.section(name)
        end = data.find(b"\0", at)
        if at >= len(data) or end < 0:
            raise DwarfError("string offset 0x%x is outside %s (0x%x bytes)"
                             % (at, name, len(data)))
        return text(data[at:end])

    def in_code(self, address):
        """Whether address lies in a code section (always, when the file
        has none: a debug-only file keeps its section headers, a .dwo none)."""
        if not self._code:
            return True
        i = bisect.bisect_right(self._starts, address) - 1
        return i >= 0 and address < self._code[i][1]

    # Units and their DIEs.

    def read_units(self):
        info = self.info
        pos = 0
        while pos < len(info):
            offset = pos
            sizes, end, pos = initial_length(info, pos, self.order, "unit at 0x%x" % offset)
            version = sizes.u16.unpack_from(info, pos)[0]
            pos += 2
            if not 2 <= version <= 5:
                raise DwarfError("unit at 0x%x has DWARF version %d; versions 2 to 5 are read"
                                 % (offset, version))
            dwo_id = None
            if version >= 5:
                unit_type, address_size = info[pos], info[pos + 1]
                pos += 2
                abbrev_offset = sizes.offset.unpack_from(info, pos)[0]
                pos += sizes.offset_size
                if unit_type in (UT_skeleton, UT_split_compile):
                    dwo_id = sizes.u64.unpack_from(info, pos)[0]
                    pos += 8
                elif unit_type in (UT_type, UT_split_type):
                    pos += 8 + sizes.offset_size
                elif unit_type not in (UT_compile, UT_partial):
                    raise DwarfError("unit at 0x%x has unknown unit type %d"
                                     % (offset, unit_type))
            else:
                unit_type = UT_compile
                abbrev_offset = sizes.offset.unpack_from(info, pos)[0]
                pos += sizes.offset_size
                address_size = info[pos]
                pos += 1
            if address_size not in (1, 2, 4, 8):
                raise DwarfError("unit at 0x%x has an address size of %d"
                                 % (offset, address_size))
            if pos >= end:
                raise DwarfError("unit at 0x%x ends inside its header" % offset)
            if unit_type not in (UT_type, UT_split_type):
                sizes = Sizes(self.order, sizes.offset_size, address_size, version)
                unit = Unit(self, offset, end, version, unit_type, sizes, abbrev_offset,
                            pos, dwo_id)
                unit.read_unit_die(self.abbrevs(unit))
                if unit.after_die > end:
                    raise DwarfError("unit at 0x%x ends inside its first DIE" % offset)
                self.units.append(unit)
            pos = end

    def abbrevs(self, unit):
        """The unit's abbreviations by code."""
        key = (unit.abbrev_offset, unit.offset_size, unit.address_size, unit.version)
        table = self._abbrevs.get(key)
        if table is None:
            table = guard(lambda: self.read_abbrevs(unit.abbrev_offset, unit.sizes),
                          "in the abbreviations at 0x%x" % unit.abbrev_offset)
            self._abbrevs[key] = table
        return table

    def read_abbrevs(self, at, sizes):
        data = self.section(".debug_abbrev")
        if at >= len(data):
            raise DwarfError("abbreviation table offset 0x%x is outside .debug_abbrev "
                             "(0x%x bytes)" % (at, len(data)))
        table = {}
        pos = at
        while True:
            code, pos = uleb(data, pos)
            if code == 0:
                return table
            tag, pos = uleb(data, pos)
            children = data[pos] != 0
            pos += 1
            specs = []
            while True:
                attr, pos = uleb(data, pos)
                form, pos = uleb(data, pos)
                if attr == 0 and form == 0:
                    break
                const = None
                if form == FORM_implicit_const:
                    const, pos = sleb(data, pos)
                specs.append((attr, form, const))
            if code in table:
                raise DwarfError("abbreviation code %d is given twice" % code)
            table[code] = Abbrev(tag, children, specs, sizes)

    def values(self, abbrev, pos, unit):
        """The raw values of a DIE's attributes, and the position after them."""
        data = self.info
        sizes = unit.sizes
        base = unit.offset
        values = []
        for form, const in zip(abbrev.forms, abbrev.consts):
            value, pos = read_form(form, data, pos, sizes, base, const)
            values.append(value)
        return values, pos

    def skip(self, abbrev, pos, unit):
        if abbrev.size is not None:
            return pos + abbrev.size
        return self.values(abbrev, pos, unit)[1]

    def walk(self, unit, dies):
        """Keeps the unit's scopes and subprograms in dies, makes a Function
        of each subprogram with code, and counts what lies under each."""
        info = self.info
        abbrevs = self.abbrevs(unit)
        end = unit.end
        pos = unit.after_die
        # The unit DIE is the parent of what follows when it has children.
        stack = [(None, None, False)] if unit.die.abbrev.children else []
        parent = None
        function = None
        inlined = False     # inside code inlined into the function
        while pos < end:
            offset = pos
            code = info[pos]
            if code < 0x80:
                pos += 1
            else:
                code, pos = uleb(info, pos)
            if code == 0:
                if stack:
                    parent, function, inlined = stack.pop()
                continue
            if not stack:
                raise DwarfError("DIE at 0x%x follows the unit DIE's last child" % offset)
            abbrev = abbrevs.get(code)
            if abbrev is None:
                raise DwarfError("DIE at 0x%x uses abbreviation code %d, which its unit's "
                                 "table lacks" % (offset, code))
            tag = abbrev.tag
            if tag in KEPT:
                values, pos = self.values(abbrev, pos, unit)
                die = Die(offset, unit, abbrev, values, parent)
                dies[offset] = die
                if not abbrev.children:
                    if tag == TAG_subprogram:
                        self.subprogram(die)
                    continue
                stack.append((parent, function, inlined))
                parent = die
                if tag == TAG_subprogram:
                    function = self.subprogram(die)
                    inlined = False
                continue
            if tag == TAG_inlined_subroutine:
                values, pos = self.values(abbrev, pos, unit)
                if function is not None:
                    origin = Die(offset, unit, abbrev, values, None).ref(AT_abstract_origin)
                    function._inlined_offsets.append((offset, origin))
                if abbrev.children:
                    stack.append((parent, function, inlined))
                    inlined = True
                    continue
            elif tag in VARIABLES and function is not None and not inlined:
                values, pos = self.values(abbrev, pos, unit)
                die = Die(offset, unit, abbrev, values, None)
                if moved(die):
                    function.moved_variables += 1
                if tag == TAG_formal_parameter:
                    function.places.append((die.string(AT_name),
                                            self.place(die, self.frame_registers)))
                    # An out-of-line copy of an inlined function names its
                    # parameters through their origin.
                    if not die.has(AT_name) and die.ref(AT_abstract_origin) is None:
                        function.unnamed_parameters += 1
            elif tag in CALL_SITES:
                if abbrev.children and abbrev.sibling:
                    values, pos = self.values(abbrev, pos, unit)
                    pos = self.sibling(abbrev, values, offset, pos, end)
                    continue
                pos = self.skip(abbrev, pos, unit)
            elif abbrev.children and tag in LEAVES and abbrev.sibling:
                values, pos = self.values(abbrev, pos, unit)
                pos = self.sibling(abbrev, values, offset, pos, end)
                continue
            else:
                pos = self.skip(abbrev, pos, unit)
            if abbrev.children:
                stack.append((parent, function, inlined))
        if pos > end:
            raise DwarfError("the last DIE of the unit at 0x%x runs past its end" % unit.offset)

    def sibling(self, abbrev, values, offset, pos, end):
        target = values[abbrev.index[AT_sibling]]
        if isinstance(target, tuple):
            target = target[1]
        if not pos <= target <= end:
            raise DwarfError("DIE at 0x%x names its sibling at 0x%x, outside what follows it"
                             % (offset, target))
        return target

    def subprogram(self, die):
        """The Function that die is, when it has code; else None, so that
        what lies under it counts for no function."""
        ranges = self.die_ranges(die)
        if not ranges:
            return None
        function = Function(die, ranges)
        die.unit._functions.append(function)
        return function

    def die_ranges(self, die):
        """The (low, high) address ranges of a DIE with low_pc and high_pc or
        ranges, without those the linker discarded."""
        unit = die.unit
        ranges = []
        if die.has(AT_ranges):
            ranges = self.range_list(unit, *die.raw(AT_ranges))
        elif die.has(AT_low_pc) and die.has(AT_high_pc):
            low = unit.address(die, AT_low_pc)
            form, high = die.raw(AT_high_pc)
            if form in CONSTANTS:
                high = low + high
            elif form in ADDRX:
                high = unit.address_at(high)
            elif form != FORM_addr:
                raise DwarfError("DIE at 0x%x has DW_AT_high_pc as form 0x%x"
                                 % (die.offset, form))
            ranges = [(low, high)]
        return [(low, high) for low, high in ranges if low < high and self.in_code(low)]

    def range_list(self, unit, form, value):
        if unit.version < 5:
            return guard(lambda: self.ranges_v4(unit, value),
                         "in .debug_ranges at 0x%x" % value)
        if form == FORM_rnglistx:
            if unit.rnglists_base is None:
                raise DwarfError("unit at 0x%x uses DW_FORM_rnglistx without "
                                 "DW_AT_rnglists_base" % unit.offset)
            lists = self.section(".debug_rnglists")
            at = unit.rnglists_base + value * unit.offset_size
            if at + unit.offset_size > len(lists):
                raise DwarfError("range list index %d is past the end of .debug_rnglists"
                                 % value)
            value = unit.rnglists_base + unit.sizes.offset.unpack_from(lists, at)[0]
        elif form not in CONSTANTS:
            raise DwarfError("DW_AT_ranges has form 0x%x" % form)
        return guard(lambda: self.rnglists(unit, value), "in .debug_rnglists at 0x%x" % value)

    def ranges_v4(self, unit, at):
        data = self.section(".debug_ranges")
        if at >= len(data):
            raise DwarfError("range list offset 0x%x is outside .debug_ranges (0x%x bytes)"
                             % (at, len(data)))
        size = unit.address_size
        highest = (1 << (8 * size)) - 1
        base = unit.base_address
        ranges = []
        while True:
            if at + 2 * size > len(data):
                raise DwarfError("a range list runs past the end of .debug_ranges")
            low = int.from_bytes(data[at:at + size], unit.sizes.endian)
            high = int.from_bytes(data[at + size:at + 2 * size], unit.sizes.endian)
            at += 2 * size
            if low == 0 and high == 0:
                return ranges
            if low == highest:
                base = high
            else:
                ranges.append((base + low, base + high))

    def rnglists(self, unit, at):
        data = self.section(".debug_rnglists")
        if at >= len(data):
            raise DwarfError("range list offset 0x%x is outside .debug_rnglists (0x%x bytes)"
                             % (at, len(data)))
        size = unit.address_size
        endian = unit.sizes.endian
        base = unit.base_address
        ranges = []
        while True:
            kind = data[at]
            at += 1
            if kind == 0:
                return ranges
            if kind == 1:
                index, at = uleb(data, at)
                base = unit.address_at(index)
            elif kind == 2:
                start, at = uleb(data, at)
                end, at = uleb(data, at)
                ranges.append((unit.address_at(start), unit.address_at(end)))
            elif kind == 3:
                start, at = uleb(data, at)
                length, at = uleb(data, at)
                low = unit.address_at(start)
                ranges.append((low, low + length))
            elif kind == 4:
                low, at = uleb(data, at)
                high, at = uleb(data, at)
                ranges.append((base + low, base + high))
            elif kind in (5, 6, 7):
                if at + size > len(data):
                    raise DwarfError("a range list runs past the end of .debug_rnglists")
                first = int.from_bytes(data[at:at + size], endian)
                at += size
                if kind == 5:
                    base = first
                elif kind == 6:
                    if at + size > len(data):
                        raise DwarfError("a range list runs past the end of .debug_rnglists")
                    ranges.append((first, int.from_bytes(data[at:at + size], endian)))
                    at += size
                else:
                    length, at = uleb(data, at)
                    ranges.append((first, first + length))
            else:
                raise DwarfError("unknown range list entry kind %d" % kind)

    def place(self, die, frame):
        """"address" where the parameter's location reads an address that the
        function got (DW_OP_deref after its slot, or a register other than
        the frame's that holds it), "value" where it names a slot of the
        frame, None where it cannot be told."""
        form, value = die.raw(AT_LOCATION)
        unit = die.unit
        try:
            if form in LOCATION_LISTS:
                expressions = self.location_list(unit, form, value)
            elif isinstance(value, (bytes, bytearray)):
                expressions = [value]
            else:
                return None
        except DwarfError:
            return None
        found = set()
        for expression in expressions:
            try:
                ops = list(expression_ops(expression, unit.address_size))
            except (IndexError, DwarfError):
                return None
            if not ops or None in ops:
                return None
            if ops[-1] == 0x06 or ops[0] in (0xa3, 0xf3) or \
                    (len(ops) == 1 and 0x70 <= ops[0] <= 0x8f and ops[0] - 0x70 not in frame):
                found.add("address")
            else:
                found.add("value")
        return found.pop() if len(found) == 1 else None

    def location_list(self, unit, form, value):
        """The expressions of a variable's location list: .debug_loc before
        DWARF 5, .debug_loclists from it."""
        if unit.version < 5:
            return self.loc_v4(unit, value)
        if form == FORM_loclistx:
            if unit.loclists_base is None:
                raise DwarfError("unit at 0x%x has a loclistx but no DW_AT_loclists_base"
                                 % unit.offset)
            lists = self.section(".debug_loclists")
            at = unit.loclists_base + value * unit.offset_size
            if at + unit.offset_size > len(lists):
                raise DwarfError("location list index %d is outside .debug_loclists" % value)
            value = unit.loclists_base + int.from_bytes(lists[at:at + unit.offset_size],
                                                        unit.sizes.endian)
        return self.loclists(unit, value)

    def loc_v4(self, unit, at):
        data = self.section(".debug_loc")
        size, endian = unit.address_size, unit.sizes.endian
        top = (1 << (8 * size)) - 1
        found = []
        while True:
            if at + 2 * size > len(data):
                raise DwarfError("a location list runs past the end of .debug_loc")
            low = int.from_bytes(data[at:at + size], endian)
            high = int.from_bytes(data[at + size:at + 2 * size], endian)
            at += 2 * size
            if low == 0 and high == 0:
                return found
            if low == top:
                continue        # a new base address
            length = int.from_bytes(data[at:at + 2], endian)
            found.append(bytes(data[at + 2:at + 2 + length]))
            at += 2 + length

    def loclists(self, unit, at):
        data = self.section(".debug_loclists")
        size = unit.address_size
        found = []
        while True:
            if at >= len(data):
                raise DwarfError("a location list runs past the end of .debug_loclists")
            kind = data[at]
            at += 1
            if kind == 0:
                return found
            # The operands before each kind's expression, if it has one.
            operands = {1: "u", 2: "uu", 3: "uu", 4: "uu", 5: "", 6: "a", 7: "aa",
                        8: "au"}.get(kind)
            if operands is None:
                raise DwarfError("unknown location list entry kind %d" % kind)
            for item in operands:
                if item == "u":
                    _, at = uleb(data, at)
                else:
                    at += size
            if kind in (1, 6):
                continue
            length, at = uleb(data, at)
            found.append(bytes(data[at:at + length]))
            at += length

    # Functions.

    def read_functions(self):
        if self._functions is None:
            guard(self.load, "in .debug_info")

    def load(self):
        """Walks every unit, then ties each inlined copy to its origin."""
        dies = {}
        for unit in self.units:
            unit._functions = []
            unit._only_inlined = []
            guard(lambda: self.walk(unit, dies), "in the unit at 0x%x" % unit.offset)
        self._dies = dies
        by_origin = {}
        functions = [f for unit in self.units for f in unit._functions]
        for function in functions:
            by_origin.setdefault(self.origin(function.die).offset, []).append(function)
        only = {}
        for function in functions:
            for offset, target in function._inlined_offsets:
                if target is None:
                    continue
                die = dies.get(target)
                if die is None or die.tag != TAG_subprogram:
                    raise DwarfError("the inlined subroutine at 0x%x names 0x%x as its "
                                     "origin, which is no subprogram" % (offset, target))
                origin = self.origin(die)
                inlined = by_origin.get(origin.offset)
                if inlined is None:
                    if origin.offset not in only:
                        only[origin.offset] = Function(origin, [])
                        origin.unit._only_inlined.append(only[origin.offset])
                    inlined = [only[origin.offset]]
                name = self.qualified(origin)
                if name not in function.inlined:
                    function.inlined.append(name)
                caller = self.qualified(function.die)
                for callee in inlined:
                    if caller not in callee.inlined_into:
                        callee.inlined_into.append(caller)
        spans = sorted((low, high, i) for i, f in enumerate(functions) for low, high in f.ranges)
        reach = []
        furthest = None
        for _, high, _ in spans:
            furthest = high if furthest is None else max(furthest, high)
            reach.append(furthest)
        self._spans = spans
        self._span_starts = [low for low, _, _ in spans]
        self._reach = reach
        self._only_inlined = [f for unit in self.units for f in unit._only_inlined]
        self._functions = functions

    @property
    def functions(self):
        """Every Function with code, unit by unit, in the order of the DIEs."""
        self.read_functions()
        return self._functions

    @property
    def only_inlined(self):
        """The Functions without code of their own that are inlined somewhere."""
        self.read_functions()
        return self._only_inlined

    def die(self, offset):
        if self._dies is None:
            self.read_functions()
        die = self._dies.get(offset)
        if die is None:
            raise DwarfError("a reference names 0x%x, where no subprogram or scope is"
                             % offset)
        return die

    def chain(self, die):
        """die, then the DIEs its declaration and abstract origin lead to."""
        seen = [die]
        while True:
            target = die.ref(AT_declared_as)
            if target is None:
                target = die.ref(AT_abstract_origin)
            if target is None:
                return seen
            die = self.die(target)
            if die in seen or len(seen) > CHAIN_LIMIT:
                raise DwarfError("the DIEs at 0x%x name each other in a loop" % die.offset)
            seen.append(die)

    def along(self, die, test):
        """The first DIE of die's chain that passes test, or None."""
        for link in self.chain(die):
            if test(link):
                return link
        return None

    def origin(self, die):
        """The DIE that die's abstract_origin leads to in the end (die itself
        when it has none): what its out-of-line and inlined copies share."""
        steps = 0
        while True:
            target = die.ref(AT_abstract_origin)
            if target is None:
                return die
            die = self.die(target)
            steps += 1
            if steps > CHAIN_LIMIT:
                raise DwarfError("the DIEs at 0x%x name each other in a loop" % die.offset)

    def qualified(self, die):
        """die's name with the scopes around it, joined by "::"."""
        name = self._qualified.get(die.offset)
        if name is not None:
            return name
        if die.offset in self._naming:
            raise DwarfError("the DIE at 0x%x lies within its own declaration" % die.offset)
        self._naming.add(die.offset)
        links = self.chain(die)
        named = next((link for link in links if link.has(AT_name)), None)
        if named is not None:
            name = named.string(AT_name)
        else:
            name = SCOPE_NAMES.get(die.tag, "(anonymous)")
        # The declaration at the end of the chain says where the name lives.
        parent = links[-1].parent
        if parent is not None:
            name = self.qualified(parent) + "::" + name
        self._naming.discard(die.offset)
        self._qualified[die.offset] = name
        return name

    # Finding things.

    def function_at(self, address):
        """The Function with code whose ranges hold address, or None (the
        smallest such, should ranges overlap)."""
        self.read_functions()
        i = bisect.bisect_right(self._span_starts, address) - 1
        best = None
        while i >= 0 and self._reach[i] > address:
            low, high, index = self._spans[i]
            if address < high and (best is None or high - low < best[0]):
                best = (high - low, index)
            i -= 1
        return self._functions[best[1]] if best else None

    def functions_named(self, name):
        """The Functions, with code or only inlined, whose name or
        qualified name is name."""
        return [f for f in self.functions + self.only_inlined
                if name in (f.name, f.qualified_name)]


def moved(die):
    """Whether an optimiser moved the variable die describes out of memory:
    into registers, a value the debugger must compute, or nowhere. A location
    list is no sign by itself, nor a register's value on entry: Clang gives
    both at -O0 to a parameter that the caller passes by its address (which
    comes in a register), and each of its places is memory."""
    form, value = die.raw(AT_LOCATION)
    if form is None:
        return not die.has(AT_CONST_VALUE) and not die.flag(AT_DECLARATION)
    unit = die.unit
    try:
        if form in LOCATION_LISTS:
            expressions = unit.dwarf.location_list(unit, form, value)
            if not expressions:
                return True
        elif isinstance(value, (bytes, bytearray)):
            expressions = [value]
        else:
            return False
        return any(op is None or op in OP_NOT_IN_MEMORY or op == OP_REGX or
                   OP_REG0 <= op <= OP_REG31
                   for expression in expressions
                   for op in expression_ops(expression, unit.address_size))
    except (IndexError, DwarfError):
        return True


# The operands of the operations a location may hold: "u" a ULEB128, "s" a
# SLEB128, a number that many bytes, "a" an address, "b" a ULEB128 length
# and that many bytes.
OPERANDS = {0x03: "a", 0x06: "", 0x08: 1, 0x09: 1, 0x0a: 2, 0x0b: 2, 0x0c: 4, 0x0d: 4,
            0x0e: 8, 0x0f: 8, 0x10: "u", 0x11: "s", 0x12: "", 0x22: "", 0x23: "u", 0x90: "u",
            0x91: "s", 0x92: "us", 0x93: "u", 0x94: 1, 0x96: "", 0x9b: "", 0x9c: "",
            0x9e: "b", 0x9f: "", 0xa1: "u", 0xa3: "b", 0xe0: "", 0xf3: "b", 0xfb: "u"}


def expression_ops(data, address_size):
    """The operation codes of a DWARF expression, in order; None for one
    whose operands show-copies does not know."""
    pos = 0
    while pos < len(data):
        op = data[pos]
        pos += 1
        if 0x30 <= op <= 0x6f:          # literals and registers: no operand
            yield op
            continue
        if 0x70 <= op <= 0x8f:          # breg0-31: an offset
            _, pos = sleb(data, pos)
            yield op
            continue
        spec = OPERANDS.get(op)
        if spec is None:
            yield None
            return
        if isinstance(spec, int):
            pos += spec
        for kind in ("" if isinstance(spec, int) else spec):
            if kind == "a":
                pos += address_size
            elif kind == "u":
                _, pos = uleb(data, pos)
            elif kind == "s":
                _, pos = sleb(data, pos)
            elif kind == "b":
                length, pos = uleb(data, pos)
                pos += length
        if pos > len(data):
            raise DwarfError("a location expression runs past its end")
        yield op


def guard(work, where):
    """work(), with running off the end of a section or a string said as a
    DwarfError."""
    try:
        return work()
    except DwarfError:
        raise
    except (IndexError, struct.error):
        raise DwarfError("malformed DWARF %s: it ends too soon" % where) from None
    except ValueError:
        raise DwarfError("malformed DWARF %s: a string runs past the end" % where) from None


def initial_length(data, pos, order, what):
    """The Sizes a unit's initial length gives (offset size alone), the end
    of the unit, and the position after the length."""
    if pos + 4 > len(data):
        raise DwarfError("%s is cut short in its length" % what)
    length = struct.unpack_from(order + "I", data, pos)[0]
    pos += 4
    offset_size = 4
    if length == 0xffffffff:
        if pos + 8 > len(data):
            raise DwarfError("%s is cut short in its length" % what)
        length = struct.unpack_from(order + "Q", data, pos)[0]
        pos += 8
        offset_size = 8
    elif length >= 0xfffffff0:
        raise DwarfError("%s has the reserved length 0x%x" % (what, length))
    end = pos + length
    if end > len(data):
        raise DwarfError("%s says it is 0x%x bytes long, past the end of its section"
                         % (what, length))
    return Sizes(order, offset_size, 0, 0), end, pos


# Line tables.

LNCT_path = 1
LNCT_directory_index = 2
LNCT_MD5 = 5


def is_absolute(path):
    return path.startswith(("/", "\\")) or (len(path) > 2 and path[1] == ":"
                                            and path[2] in "/\\")


def join(directory, name):
    if not directory or is_absolute(name):
        return name
    separator = "\\" if "\\" in directory and "/" not in directory else "/"
    return directory.rstrip("/\\") + separator + name


class LineHeader:
    """A line table's header: its file table as Files by number, and how
    its program is read."""

    def __init__(self, unit, offset):
        self.unit = unit
        self.offset = offset
        guard(self.read, "in the line table at 0x%x" % offset)

    def read(self):
        unit = self.unit
        dwarf = unit.dwarf
        data = self.data = dwarf.section(".debug_line")
        if self.offset >= len(data):
            raise DwarfError("line table offset 0x%x is outside .debug_line (0x%x bytes)"
                             % (self.offset, len(data)))
        what = "the line table at 0x%x" % self.offset
        sizes, self.end, pos = initial_length(data, self.offset, dwarf.order, what)
        version = sizes.u16.unpack_from(data, pos)[0]
        pos += 2
        if not 2 <= version <= 5:
            raise DwarfError("%s has version %d; versions 2 to 5 are read" % (what, version))
        self.version = version
        address_size = unit.address_size
        if version >= 5:
            address_size = data[pos]
            pos += 2
        sizes = self.sizes = Sizes(dwarf.order, sizes.offset_size, address_size, version)
        header_length = sizes.offset.unpack_from(data, pos)[0]
        pos += sizes.offset_size
        self.program = pos + header_length
        if self.program > self.end:
            raise DwarfError("%s has a header longer than itself" % what)
        self.min_length = data[pos]
        pos += 1
        self.max_ops = 1
        if version >= 4:
            self.max_ops = data[pos] or 1
            pos += 1
        self.line_base = struct.unpack_from("b", data, pos + 1)[0]
        self.line_range = data[pos + 2]
        self.opcode_base = data[pos + 3]
        pos += 4
        if self.line_range == 0:
            raise DwarfError("%s has a line_range of 0" % what)
        if self.opcode_base == 0:
            raise DwarfError("%s has an opcode_base of 0" % what)
        self.lengths = [0] + list(data[pos:pos + self.opcode_base - 1])
        pos += self.opcode_base - 1
        comp_dir = unit.comp_dir or ""
        self.files = {}
        if version >= 5:
            directories, pos = self.entries(data, pos)
            names, pos = self.entries(data, pos)
            dirs = []
            for entry in directories:
                path = entry.get(LNCT_path) or ""
                dirs.append(join(comp_dir, path))
            for number, entry in enumerate(names):
                index = entry.get(LNCT_directory_index, 0)
                if index >= len(dirs) and dirs:
                    raise DwarfError("file %d of %s is in directory %d of %d"
                                     % (number, what, index, len(dirs)))
                directory = dirs[index] if dirs else comp_dir
                md5 = entry.get(LNCT_MD5)
                self.files[number] = File(join(directory, entry.get(LNCT_path) or ""),
                                          md5.hex() if isinstance(md5, bytes) else None)
        else:
            dirs = [comp_dir]
            while data[pos] != 0:
                end = data.index(b"\0", pos)
                dirs.append(join(comp_dir, text(data[pos:end])))
                pos = end + 1
            pos += 1
            self.dirs = dirs
            number = 1
            while data[pos] != 0:
                entry, pos = self.old_file(data, pos, what)
                self.files[number] = entry
                number += 1
        if pos > self.program:
            raise DwarfError("%s's file table runs past its header" % what)

    def old_file(self, data, pos, what):
        """A file entry of versions 2 to 4: its name, directory, time and size."""
        end = data.index(b"\0", pos)
        name = text(data[pos:end])
        index, pos = uleb(data, end + 1)
        _, pos = uleb(data, pos)
        _, pos = uleb(data, pos)
        if index >= len(self.dirs):
            raise DwarfError("file %s of %s is in directory %d of %d"
                             % (name, what, index, len(self.dirs)))
        return File(join(self.dirs[index], name), None), pos

    def entries(self, data, pos):
        """Version 5 directory or file entries: each a dict by content type."""
        count = data[pos]
        pos += 1
        formats = []
        for _ in range(count):
            kind, pos = uleb(data, pos)
            form, pos = uleb(data, pos)
            formats.append((kind, form))
        number, pos = uleb(data, pos)
        if number and not formats:
            raise DwarfError("line table at 0x%x has %d entries of no format"
                             % (self.offset, number))
        unit = self.unit
        entries = []
        for _ in range(number):
            entry = {}
            for kind, form in formats:
                value, pos = read_form(form, data, pos, self.sizes, 0, None)
                if form == FORM_indirect:
                    form, value = value
                if kind == LNCT_path:
                    value = unit.string(form, value, LNCT_path)
                elif kind == LNCT_MD5 and form != FORM_data16:
                    raise DwarfError("line table at 0x%x gives MD5 as form 0x%x"
                                     % (self.offset, form))
                entry[kind] = value
            entries.append(entry)
        return entries, pos

    def rows(self, in_code):
        return guard(lambda: self.run(in_code), "in the line program at 0x%x" % self.offset)

    def run(self, in_code):
        """Runs the line program: its rows, without sequences that start
        outside every code section."""
        data = self.data
        files = self.files
        endian = self.sizes.endian
        u16 = self.sizes.u16
        min_length = self.min_length
        max_ops = self.max_ops
        line_base = self.line_base
        line_range = self.line_range
        opcode_base = self.opcode_base
        lengths = self.lengths
        paths = {}

        def path(number):
            if number not in paths:
                entry = files.get(number)
                paths[number] = entry.path if entry else None
            return paths[number]

        rows = []
        sequence = []
        pos = self.program
        end = self.end
        address = op_index = 0
        file = 1
        line = 1
        column = 0
        while pos < end:
            opcode = data[pos]
            pos += 1
            if opcode >= opcode_base:
                adjusted = opcode - opcode_base
                advance = adjusted // line_range
                if max_ops == 1:
                    address += min_length * advance
                else:
                    address += min_length * ((op_index + advance) // max_ops)
                    op_index = (op_index + advance) % max_ops
                line += line_base + adjusted % line_range
                sequence.append(Row(address, path(file), line, column, False))
            elif opcode == 0:
                length, pos = uleb(data, pos)
                if length == 0:
                    continue
                after = pos + length
                if after > end:
                    raise DwarfError("an extended opcode runs past the end of the line program")
                sub = data[pos]
                if sub == 1:
                    sequence.append(Row(address, path(file), line, column, True))
                    if in_code(sequence[0].address):
                        rows.extend(sequence)
                    sequence = []
                    address = op_index = 0
                    file = 1
                    line = 1
                    column = 0
                elif sub == 2:
                    address = int.from_bytes(data[pos + 1:after], endian)
                    op_index = 0
                elif sub == 3 and self.version < 5:
                    # DW_LNE_define_file: one more file, numbered after the rest.
                    entry, _ = self.old_file(data, pos + 1, "the line program")
                    files[max(files, default=0) + 1] = entry
                pos = after
            elif opcode == 1:
                sequence.append(Row(address, path(file), line, column, False))
            elif opcode == 2:
                advance, pos = uleb(data, pos)
                if max_ops == 1:
                    address += min_length * advance
                else:
                    address += min_length * ((op_index + advance) // max_ops)
                    op_index = (op_index + advance) % max_ops
            elif opcode == 3:
                delta, pos = sleb(data, pos)
                line += delta
            elif opcode == 4:
                file, pos = uleb(data, pos)
            elif opcode == 5:
                column, pos = uleb(data, pos)
            elif opcode in (6, 7):
                pass        # negate_stmt, set_basic_block: nothing show-copies uses
            elif opcode == 8:
                advance = (255 - opcode_base) // line_range
                if max_ops == 1:
                    address += min_length * advance
                else:
                    address += min_length * ((op_index + advance) // max_ops)
                    op_index = (op_index + advance) % max_ops
            elif opcode == 9:
                address += u16.unpack_from(data, pos)[0]
                op_index = 0
                pos += 2
            elif opcode in (10, 11):
                pass        # set_prologue_end, set_epilogue_begin
            elif opcode == 12:
                _, pos = uleb(data, pos)
            else:
                for _ in range(lengths[opcode]):
                    _, pos = uleb(data, pos)
        if pos > end:
            raise DwarfError("the line program at 0x%x runs past its end" % self.offset)
        if sequence and in_code(sequence[0].address):
            # A last sequence without its end_sequence.
            rows.extend(sequence)
        return rows


def read(obj):
    """The Dwarf of an ObjFile, or DwarfError."""
    return Dwarf(obj)
