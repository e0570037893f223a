"""The reader of object files and DWARF (show_copies/objfile.py and dwarf.py):
on the programs that CMake builds from dwarf/*.cpp with this build's own
compiler, given as NAME=PATH (and COMPILER=GNU or Clang), and on small files
made here that hold one form, one range list or one line program each, or
one fault.

Run: python3 -B test_dwarf.py [COMPILER=ID] [NAME=PATH...] [unittest options]"""

import hashlib
import os
import struct
import sys
import time
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies import dwarf, objfile  # noqa: E402
from show_copies.dwarf import DwarfError  # noqa: E402
from show_copies.objfile import BadObject  # noqa: E402

A = dwarf  # its constants, by a shorter name
SOURCES = os.path.join(HERE, "dwarf")
FIXTURES = {}
for argument in sys.argv[1:]:
    if "=" in argument and not argument.startswith("-"):
        key, value = argument.split("=", 1)
        FIXTURES[key] = value
sys.argv[1:] = [a for a in sys.argv[1:] if "=" not in a or a.startswith("-")]
COMPILER = FIXTURES.pop("COMPILER", None)

# How each fixture was built (dwarf/CMakeLists.txt).
PLAIN = ["O0", "dwarf4", "dwarf5", "dwarf64", "gz", "gz_gnu"]
OPTIMISED = ["O2", "Og"]
ALL_CALLS = {"DW_AT_call_all_calls", "DW_AT_GNU_all_call_sites"}
CPLUSPLUS = {0x04, 0x19, 0x1a, 0x21}


class Source:
    """A fixture's source, to find lines and byte columns in, as DWARF
    counts them: from 1, a tab as one byte, a UTF-8 letter as its bytes."""

    def __init__(self, name):
        with open(os.path.join(SOURCES, name), "rb") as file:
            self.lines = file.read().split(b"\n")

    def line(self, text):
        """The number of the one line that holds text."""
        found = [i + 1 for i, line in enumerate(self.lines) if text.encode() in line]
        assert len(found) == 1, (text, found)
        return found[0]

    def column(self, text):
        """The line and column at which text starts."""
        number = self.line(text)
        return number, self.lines[number - 1].index(text.encode()) + 1

    def opening(self, first):
        """The line of the first "{" from line first on."""
        return next(i + 1 for i in range(first - 1, len(self.lines)) if b"{" in self.lines[i])

    def last_line(self, first):
        """The line where the function starting at line first ends."""
        if self.lines[first - 1].count(b"{") and self.lines[first - 1].count(b"}"):
            return first
        return next(i + 1 for i in range(first, len(self.lines)) if self.lines[i] == b"}")


PEOPLE = Source("people.cpp")
LOADED = {}


def load(name):
    """The fixture's ObjFile and Dwarf, read once for every test."""
    path = FIXTURES.get(name)
    if path is None:
        raise unittest.SkipTest("no fixture %s in this build" % name)
    if name not in LOADED:
        obj = objfile.load(path)
        LOADED[name] = obj, dwarf.read(obj)
    return LOADED[name]


def source_of(fixture):
    return {"checksum": "checksum.cpp", "pragma": "pragma.cpp"}.get(fixture, "people.cpp")


def own_unit(info, source="people.cpp"):
    """The unit of the fixture's own source."""
    units = [u for u in info.units if u.name and os.path.basename(u.name) == source]
    assert len(units) == 1, [u.name for u in info.units]
    return units[0]


def own_functions(unit, functions=None):
    """Those of the unit's functions (or of functions) that its own source
    declares."""
    source = os.path.basename(unit.name)
    return [f for f in (unit.functions if functions is None else functions)
            if f.decl_file and os.path.basename(f.decl_file) == source]


def named(unit, qualified):
    return [f for f in unit.functions + unit.only_inlined if f.qualified_name == qualified]


def rows_in(function):
    """The rows of function's unit that its ranges hold, ends of sequences left out."""
    return [row for row in function.unit.rows if not row.end_sequence and
            any(low <= row.address < high for low, high in function.ranges)]


def one(unit, qualified):
    found = named(unit, qualified)
    assert len(found) == 1, (qualified, found)
    return found[0]


class FixtureTest(unittest.TestCase):
    """The programs that this build's compiler made."""

    def each(self, names):
        """(name, ObjFile, Dwarf) of each of the fixtures named that this
        build has."""
        found = [(name,) + load(name) for name in names if name in FIXTURES]
        if not found:
            self.skipTest("none of %s in this build" % ", ".join(names))
        return found

    def test_units_say_what_built_them(self):
        versions = {"dwarf4": 4, "dwarf5": 5, "checksum": 5}
        for name, obj, info in self.each(PLAIN + OPTIMISED + ["checksum", "pragma"]):
            with self.subTest(name):
                unit = own_unit(info, source_of(name))
                self.assertEqual(unit.version, versions.get(name, unit.version))
                self.assertEqual(unit.offset_size, 8 if name == "dwarf64" else 4)
                self.assertIn({"GNU": "GNU", "Clang": "clang"}.get(COMPILER, ""), unit.producer)
                self.assertIn(unit.language, CPLUSPLUS)
                self.assertTrue(os.path.isabs(unit.comp_dir), unit.comp_dir)
                self.assertIsNone(unit.dwo_name)
                self.assertTrue(unit.has_code)
                if name == "O2":
                    self.assertNotIn("-O2", unit.producer)

    def test_functions_have_their_names_lines_and_scopes(self):
        cases = [
            ("school::person::person", "person(int number"),
            ("school::person::person", "person(const person&"),
            ("school::person::number_of", "int number_of()"),
            ("(anonymous namespace)::bonus", "int bonus("),
            ("twice", "inline int twice("),
            ("say", "static void say("),
            ("describe", "int describe("),
            ("main", "int main()"),
        ]
        for name, obj, info in self.each(PLAIN):
            with self.subTest(name):
                unit = own_unit(info)
                for qualified, text in cases:
                    lines = [f.decl_line for f in named(unit, qualified) if f.ranges]
                    self.assertIn(PEOPLE.line(text), lines, qualified)
                for function in unit.functions:
                    if function.decl_file is not None:
                        self.assertTrue(os.path.isabs(function.decl_file))
                describe, = info.functions_named("describe")
                self.assertEqual(os.path.basename(describe.decl_file), "people.cpp")
                self.assertFalse(describe.artificial)
                self.assertTrue(one(unit, "school::person::~person").artificial)
                lambdas = [f for f in unit.functions if f.name == "operator()"]
                self.assertEqual(len(lambdas), 1)
                self.assertTrue(lambdas[0].qualified_name.startswith("main::"))
                self.assertIn(lambdas[0].decl_line, (None, PEOPLE.line("auto score")))

    def test_rows_lie_in_the_functions_they_belong_to(self):
        for name, obj, info in self.each(PLAIN + OPTIMISED + ["pragma", "checksum"]):
            with self.subTest(name):
                code = [(s.address, s.address + s.size) for s in obj.sections.values() if s.code]
                spans = sorted(span for f in info.functions for span in f.ranges)
                for (_, high), (low, _) in zip(spans, spans[1:]):
                    self.assertLessEqual(high, low, "functions overlap")
                unit = own_unit(info, source_of(name))
                for function in unit.functions:
                    for low, high in function.ranges:
                        self.assertTrue(any(a <= low and high <= b for a, b in code), function)
                    rows = rows_in(function)
                    self.assertTrue(rows, function)
                    for row in rows:
                        self.assertIs(info.function_at(row.address), function)
                if name not in PLAIN:
                    continue
                # Unoptimised, a function's rows are its own source lines.
                for function in own_functions(unit):
                    if function.decl_line is None or function.artificial:
                        continue
                    rows = rows_in(function)
                    first = min(rows, key=lambda row: row.address)
                    self.assertEqual(first.address, function.ranges[0][0])
                    # Clang starts a function at its name, GCC at its "{".
                    self.assertIn(first.line, (function.decl_line,
                                               PEOPLE.opening(function.decl_line)), function)
                    last = PEOPLE.last_line(function.decl_line)
                    for row in rows:
                        self.assertEqual(row.file, function.decl_file)
                        # Line 0 is code of no line, as Clang marks some.
                        self.assertTrue(row.line == 0 or function.decl_line <= row.line <= last,
                                        (function, row))

    def test_an_inline_function_of_two_units_has_one_copy_of_code(self):
        for name, obj, info in self.each(["two_units"]):
            with self.subTest(name):
                copies = [f for f in info.functions if f.qualified_name == "twice"]
                self.assertTrue(copies)
                self.assertEqual(len({tuple(f.ranges) for f in copies}), 1, copies)
                self.assertTrue(one(own_unit(info, "second.cpp"), "doubled").ranges)
                # Nor does a row of the discarded copy stay, where the linker
                # left it at address 0.
                code = [(s.address, s.address + s.size) for s in obj.sections.values() if s.code]
                for unit in info.units:
                    for row in unit.rows:
                        self.assertTrue(any(a <= row.address <= b for a, b in code), row)

    def test_calls_have_rows_at_the_byte_columns_the_source_gives(self):
        if COMPILER not in ("GNU", "Clang"):
            self.skipTest("the columns a compiler gives a call are known for GCC and Clang")
        calls = [
            ("twice", "twice(marks[0])"),  # the first line of a statement
            ("twice", "twice(marks[1])"),  # its second line
            ("say", "say(\"sm"),  # after a tab
            ("say", "say(p.text())"),  # after a tab and a UTF-8 literal
        ]
        for name, obj, info in self.each(PLAIN):
            with self.subTest(name):
                rows = {(row.line, row.column) for row in rows_in(info.functions_named(
                    "describe")[0])}
                for callee, text in calls:
                    line, column = PEOPLE.column(text)
                    # GCC places a call at its "(", Clang at the callee's name.
                    if COMPILER == "GNU":
                        column += len(callee)
                    self.assertIn((line, column), rows, text)

    def test_a_function_on_one_line_has_its_rows_on_that_line(self):
        if COMPILER not in ("GNU", "Clang"):
            self.skipTest("the columns a compiler gives are known for GCC and Clang")
        for name, obj, info in self.each(PLAIN):
            with self.subTest(name):
                twice = one(own_unit(info), "twice")
                line = PEOPLE.lines[twice.decl_line - 1]
                columns = set()
                for row in rows_in(twice):
                    self.assertEqual(row.line, twice.decl_line)
                    self.assertLessEqual(row.column, len(line))
                    columns.add(row.column)
                if COMPILER == "GNU":
                    expected = {line.index(b"{") + 1, line.rindex(b"}") + 1}
                else:
                    expected = {line.index(b"return") + 1}
                self.assertLessEqual(expected, columns)

    def test_what_the_optimiser_did_shows(self):
        for name, obj, info in self.each(PLAIN + OPTIMISED):
            with self.subTest(name):
                unit = own_unit(info)
                describe = one(unit, "describe")
                main = one(unit, "main")
                if name in PLAIN:
                    # Only the library's always_inline functions are inlined.
                    self.assertEqual(own_functions(unit, unit.only_inlined), [])
                    for function in own_functions(unit):
                        self.assertEqual(function.inlined, [], function)
                    # GCC marks every function at -O0, but a function that calls
                    # others only with DW_AT_call_all_tail_calls.
                    for function in (describe, main):
                        self.assertFalse(ALL_CALLS & set(function.marks), function)
                    continue
                for function in unit.functions:
                    self.assertTrue(ALL_CALLS & set(function.marks), function)
                number_of = one(unit, "school::person::number_of")
                self.assertFalse(number_of.ranges)
                self.assertIn("describe", number_of.inlined_into)
                self.assertIn("school::person::number_of", describe.inlined)
                self.assertIn(number_of, unit.only_inlined)
                self.assertTrue(any(f.startswith("main::") and f.endswith("::operator()")
                                    for f in main.inlined), main.inlined)

    def test_a_pragma_optimises_only_its_function(self):
        for name, obj, info in self.each(["pragma"]):
            with self.subTest(name):
                unit = own_unit(info, "pragma.cpp")
                fast = one(unit, "fast")
                self.assertTrue(ALL_CALLS & set(fast.marks))
                for other in ("plain", "main"):
                    function = one(unit, other)
                    self.assertFalse(ALL_CALLS & set(function.marks), other)

    def test_md5_is_the_source_files(self):
        checked = 0
        for name, obj, info in self.each(PLAIN + OPTIMISED + ["checksum"]):
            with self.subTest(name):
                source = source_of(name)
                unit = own_unit(info, source)
                # Files count from 1 before version 5, in which file 0 is the unit's own.
                if unit.line_header().version == 5:
                    self.assertEqual(os.path.basename(unit.files[0].path), source)
                else:
                    self.assertEqual(min(unit.files), 1)
                for entry in unit.files.values():
                    path = os.path.join(SOURCES, os.path.basename(entry.path))
                    if entry.md5 and os.path.dirname(entry.path).endswith("dwarf") and \
                            os.path.exists(path):
                        with open(path, "rb") as file:
                            self.assertEqual(entry.md5, hashlib.md5(file.read()).hexdigest())
                        checked += 1
        if COMPILER == "Clang" and "checksum" in FIXTURES:
            self.assertGreater(checked, 0, "Clang gives DWARF 5 files their MD5")

    def test_a_split_unit_names_its_dwo(self):
        for name, obj, info in self.each(["split", "split_dwarf4"]):
            with self.subTest(name):
                units = [u for u in info.units if u.dwo_name is not None]
                self.assertEqual(len(units), 1)
                unit = units[0]
                self.assertTrue(unit.dwo_name.endswith(".dwo"), unit.dwo_name)
                if unit.version >= 5:
                    self.assertEqual(unit.unit_type, A.UT_skeleton)
                self.assertIsNotNone(unit.dwo_id)
                self.assertTrue(unit.has_code)
                self.assertEqual(unit.functions, [])
                files = {os.path.basename(row.file) for row in unit.rows}
                self.assertIn("people.cpp", files)

    def test_compressed_sections_read_as_plain_ones(self):
        _, plain = load("O0")

        def facts(info):
            unit = own_unit(info)
            return ([(f.qualified_name, f.decl_file, f.decl_line, f.ranges, f.marks)
                     for f in unit.functions],
                    [row._replace(file=os.path.basename(row.file)) for row in unit.rows])

        for name, obj, info in self.each(["gz", "gz_gnu"]):
            with self.subTest(name):
                # The sections really are packed in the file: .zdebug_ by name,
                # or gABI's flag.
                self.assertTrue(b".zdebug_info" in open(FIXTURES[name], "rb").read()
                                if name == "gz_gnu" else
                                obj.section(".debug_info").flags & objfile.SHF_COMPRESSED)
                self.assertEqual(facts(info), facts(plain))

    def test_windows_addresses_hold_the_image_base(self):
        for name, obj, info in self.each(PLAIN):
            with self.subTest(name):
                if obj.format != "PE":
                    self.assertIsNone(obj.image_base)
                    continue
                self.assertIsNotNone(obj.image_base)
                text = obj.section(".text")
                self.assertGreater(text.address, obj.image_base)
                main = one(own_unit(info), "main")
                self.assertTrue(text.address <= main.ranges[0][0] < text.address + text.size)

    def test_reading_a_program_is_quick(self):
        obj, _ = load("O0")
        path = FIXTURES["O0"]
        best = None
        for _ in range(3):
            start = time.perf_counter()
            info = dwarf.read(objfile.load(path))
            for function in info.functions + info.only_inlined:
                function.qualified_name, function.decl_file, function.decl_line
            for unit in info.units:
                unit.rows
            took = time.perf_counter() - start
            best = took if best is None else min(best, took)
        # Some 10 ms on Linux, 60 ms with the DWARF of MinGW's runtime: the
        # bound catches a reading gone quadratic, with room for a machine that
        # runs many tests on two cores.
        self.assertLess(best, 2.0 if obj.format == "PE" else 1.0)


# Files made here.

def uleb(value):
    out = bytearray()
    while True:
        byte = value & 0x7f
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def sleb(value):
    out = bytearray()
    while True:
        byte = value & 0x7f
        value >>= 7
        done = (value == 0 and not byte & 0x40) or (value == -1 and byte & 0x40)
        out.append(byte | (0 if done else 0x80))
        if done:
            return bytes(out)


def elf(sections, bits=64, order="<"):
    """An ELF file with sections given as (name, data, flags, address, type)."""
    header = 64 if bits == 64 else 52
    entry = 64 if bits == 64 else 40
    names = b"\0"
    body = b""
    headers = [bytes(entry)]
    field = order + ("IIQQQQIIQQ" if bits == 64 else "IIIIIIIIII")
    for name, data, flags, address, type in sections + [(".shstrtab", None, 0, 0, 3)]:
        at = len(names)
        names += name.encode() + b"\0"
        if data is None:
            data = names
        offset = header + len(body)
        body += data
        headers.append(struct.pack(field, at, type, flags, address, offset, len(data), 0, 0, 1,
                                   0))
    ident = b"\x7fELF" + bytes([2 if bits == 64 else 1, 1 if order == "<" else 2, 1]) + bytes(9)
    layout = order + ("HHIQQQIHHHHHH" if bits == 64 else "HHIIIIIHHHHHH")
    rest = struct.pack(layout, 2, 62, 1, 0, 0, header + len(body), 0, header, 0, 0,
                       entry, len(headers), len(headers) - 1)
    return ident + rest + body + b"".join(headers)


def raw(text):
    """A name's bytes: UTF-8, and any byte that is not as a surrogate."""
    return text.encode("utf-8", "surrogateescape")


CODE = 0x1000
CODE_SIZE = 0x1000
SHF_ALLOC_EXEC = 0x6


class Ref:
    """A reference to the DIE with this label."""

    def __init__(self, label):
        self.label = label


def die(tag, attrs, *children, label=None):
    return (tag, attrs, children, label)


class Debug:
    """Debug sections made by hand, unit by unit; elf() makes a file of them
    with a code section at CODE."""

    def __init__(self, order="<"):
        self.order = order
        self.sections = {}
        self.labels = {}

    def part(self, name):
        return self.sections.setdefault(name, bytearray())

    def number(self, value, size):
        return value.to_bytes(size, "little" if self.order == "<" else "big")

    def string(self, text, section=".debug_str"):
        data = self.part(section)
        at = len(data)
        data += raw(text) + b"\0"
        return at

    def unit(self, root, version=5, offset_size=4, address_size=8):
        """Adds a unit whose DIEs are root and its children; each DIE gets an
        abbreviation of its own."""
        abbrevs = self.part(".debug_abbrev")
        abbrev_at = len(abbrevs)
        flat = []

        def number(node):
            flat.append(node)
            for child in node[2]:
                number(child)
        number(root)
        for code, (tag, attrs, children, _) in enumerate(flat, 1):
            abbrevs += uleb(code) + uleb(tag) + bytes([1 if children else 0])
            for attr, form, value in attrs:
                abbrevs += uleb(attr) + uleb(form)
                if form == A.FORM_implicit_const:
                    abbrevs += sleb(value)
            abbrevs += b"\0\0"
        abbrevs += b"\0"
        info = self.part(".debug_info")
        start = len(info)
        sizes = (offset_size, address_size, version)
        length = (4 if offset_size == 4 else 12)
        if version >= 5:
            head = self.number(version, 2) + bytes([A.UT_compile, address_size]) + \
                self.number(abbrev_at, offset_size)
        else:
            head = self.number(version, 2) + self.number(abbrev_at, offset_size) + \
                bytes([address_size])
        # Lay the DIEs out until the references' own sizes settle.
        labels = dict(self.labels)
        body = None
        for _ in range(4):
            offsets = {}
            new = self.dies(root, start, start + length + len(head), labels, offsets, sizes)
            labels.update(offsets)
            if new == body:
                break
            body = new
        self.labels.update(labels)
        total = len(head) + len(body)
        if offset_size == 4:
            info += self.number(total, 4)
        else:
            info += b"\xff\xff\xff\xff" + self.number(total, 8)
        info += head + body
        return start

    def dies(self, root, unit_start, at, labels, offsets, sizes):
        flat = []

        def walk(node):
            flat.append(node)
            code = len(flat)
            tag, attrs, children, label = node
            if label:
                offsets[label] = at + len(out)
            out.extend(uleb(code))
            for attr, form, value in attrs:
                out.extend(self.encode(form, value, unit_start, labels, sizes))
            if children:
                for child in children:
                    walk(child)
                out.append(0)
        out = bytearray()
        walk(root)
        return bytes(out)

    def encode(self, form, value, unit_start, labels, sizes):
        offset_size, address_size, version = sizes
        if isinstance(value, Ref):
            target = labels.get(value.label)
            if target is None:
                value = 0  # the first layout, before the labels are known
            else:
                value = target if form == A.FORM_ref_addr else target - unit_start
        fixed = {A.FORM_data1: 1, A.FORM_data2: 2, A.FORM_data4: 4,
                 A.FORM_data8: 8, A.FORM_ref1: 1, A.FORM_ref2: 2,
                 A.FORM_ref4: 4, A.FORM_ref8: 8, A.FORM_strx1: 1,
                 A.FORM_strx2: 2, A.FORM_strx3: 3, A.FORM_strx4: 4,
                 A.FORM_addrx1: 1, A.FORM_addrx2: 2, A.FORM_addrx3: 3,
                 A.FORM_addrx4: 4, A.FORM_flag: 1, A.FORM_addr: address_size,
                 A.FORM_strp: offset_size, A.FORM_line_strp: offset_size,
                 A.FORM_sec_offset: offset_size,
                 A.FORM_ref_addr: address_size if version == 2 else offset_size}
        if isinstance(value, bytes):
            return value  # data16, or the bytes of a form that does not exist
        if form in fixed:
            return self.number(value, fixed[form])
        if form in (A.FORM_udata, A.FORM_strx, A.FORM_addrx, A.FORM_rnglistx,
                    A.FORM_ref_udata):
            return uleb(value)
        if form == A.FORM_sdata:
            return sleb(value)
        if form == A.FORM_string:
            return raw(value) + b"\0"
        if form in (A.FORM_flag_present, A.FORM_implicit_const):
            return b""
        if form == A.FORM_exprloc:
            return uleb(len(value)) + value
        if form == A.FORM_indirect:
            actual, inner = value
            return uleb(actual) + self.encode(actual, inner, unit_start, labels, sizes)
        raise AssertionError("no encoding for form 0x%x" % form)

    def file(self):
        sections = [(".text", bytes(16), SHF_ALLOC_EXEC, CODE, 1)]
        for name, data in self.sections.items():
            sections.append((name, bytes(data), 0, 0, 1))
        return elf(sections, order=self.order)

    def read(self):
        # The code section holds CODE_SIZE bytes without taking them in the file.
        obj = objfile.read(self.file())
        obj.section(".text").size = CODE_SIZE
        return dwarf.read(obj)


CU = A.TAG_compile_unit
SUB = A.TAG_subprogram
AT_inline = 0x20


def function(name_form, name, *more, label=None, children=()):
    return die(SUB, [(A.AT_name, name_form, name)] + list(more), *children, label=label)


def code(low, size):
    return [(A.AT_low_pc, A.FORM_addr, low), (A.AT_high_pc, A.FORM_data4, size)]


class FormTest(unittest.TestCase):
    """Each attribute form, in each version, size and byte order, reads back
    as written."""

    def test_every_form_reads_as_written(self):
        cases = [
            # version, offset size, byte order, name form, line form, low and high forms
            (5, 4, "<", A.FORM_string, A.FORM_data1, A.FORM_addr, A.FORM_data4),
            (5, 4, "<", A.FORM_strp, A.FORM_data2, A.FORM_addrx, A.FORM_data8),
            (5, 4, ">", A.FORM_line_strp, A.FORM_data4, A.FORM_addrx1, A.FORM_addrx2),
            (5, 8, "<", A.FORM_strx, A.FORM_data8, A.FORM_addrx3, A.FORM_udata),
            (5, 8, ">", A.FORM_strx1, A.FORM_udata, A.FORM_addrx4, A.FORM_addr),
            (5, 4, "<", A.FORM_strx2, A.FORM_sdata, A.FORM_addr, A.FORM_data1),
            (5, 4, ">", A.FORM_strx3, A.FORM_implicit_const, A.FORM_addr, A.FORM_data2),
            (5, 4, "<", A.FORM_strx4, A.FORM_indirect, A.FORM_addr, A.FORM_data4),
            (4, 8, "<", A.FORM_strp, A.FORM_data2, A.FORM_addr, A.FORM_data4),
            (3, 4, ">", A.FORM_string, A.FORM_data1, A.FORM_addr, A.FORM_addr),
            (2, 4, "<", A.FORM_strp, A.FORM_data4, A.FORM_addr, A.FORM_addr),
        ]
        for case in cases:
            version, offset_size, order, name_form, line_form, low_form, high_form = case
            with self.subTest(case):
                debug = Debug(order)
                address_size = 8 if offset_size == 8 or version == 5 else 4
                low, size, line = CODE + 0x230, 0x40, 200
                strings = ["unit.cpp", "routine"]
                if name_form in (A.FORM_strp, A.FORM_line_strp):
                    section = ".debug_line_str" if name_form == A.FORM_line_strp \
                        else ".debug_str"
                    name = debug.string("routine", section)
                elif name_form == A.FORM_string:
                    name = "routine"
                else:
                    # Indexes into .debug_str_offsets, past its header and two others.
                    offsets = debug.part(".debug_str_offsets")
                    offsets += debug.number(0, 8)
                    for text in ["other", "else"] + strings:
                        offsets += debug.number(debug.string(text), offset_size)
                    name = 3
                addresses = debug.part(".debug_addr")
                addresses += bytes(8) + debug.number(CODE, address_size) + \
                    debug.number(low, address_size) + debug.number(low + size, address_size)
                low_value = low if low_form == A.FORM_addr else 1
                high_value = {A.FORM_addr: low + size, A.FORM_addrx2: 2}.get(high_form, size)
                line_attr = (A.AT_decl_line, line_form, line)
                if line_form == A.FORM_indirect:
                    line_attr = (A.AT_decl_line, A.FORM_indirect, (A.FORM_udata, line))
                routine = function(name_form, name, line_attr,
                                   (A.AT_low_pc, low_form, low_value),
                                   (A.AT_high_pc, high_form, high_value))
                unit = [(A.AT_name, A.FORM_string, "unit.cpp"),
                        (A.AT_str_offsets_base, A.FORM_sec_offset, 8),
                        (A.AT_addr_base, A.FORM_sec_offset, 8)]
                debug.unit(die(CU, unit, routine), version, offset_size, address_size)
                info = debug.read()
                found, = info.functions
                self.assertEqual(info.units[0].offset_size, offset_size)
                self.assertEqual(found.name, "routine")
                self.assertEqual(found.decl_line, line)
                self.assertEqual(found.ranges, [(low, low + size)])

    def test_references_of_every_form_reach_their_die(self):
        cases = [(2, A.FORM_ref_addr), (3, A.FORM_ref_addr), (5, A.FORM_ref1),
                 (5, A.FORM_ref2), (5, A.FORM_ref4), (5, A.FORM_ref8), (4, A.FORM_ref_udata)]
        for version, form in cases:
            with self.subTest(version=version, form=form):
                debug = Debug()
                # A first unit, so that unit-relative and absolute offsets differ.
                debug.unit(die(CU, [(A.AT_name, A.FORM_string, "first.cpp")]), version)
                scope = die(A.TAG_namespace, [(A.AT_name, A.FORM_string, "ns")],
                            function(A.FORM_string, "routine",
                                     (A.AT_decl_line, A.FORM_data1, 7), label="decl"))
                body = die(SUB, [(A.AT_declared_as, form, Ref("decl"))] + code(CODE, 8))
                debug.unit(die(CU, [(A.AT_name, A.FORM_string, "second.cpp")], scope, body),
                           version)
                found, = debug.read().functions
                self.assertEqual(found.qualified_name, "ns::routine")
                self.assertEqual(found.decl_line, 7)


class RangeTest(unittest.TestCase):
    """Range lists: version 5's every kind of entry, and version 4's."""

    def test_rnglists_entries(self):
        debug = Debug()
        addresses = debug.part(".debug_addr")
        addresses += bytes(8)
        for address in (CODE + 0x100, CODE + 0x200, CODE + 0x280):
            addresses += debug.number(address, 8)
        lists = debug.part(".debug_rnglists")
        lists += bytes(12)  # the header this test does not read
        base = len(lists)
        lists += debug.number(8, 4)  # offset table: list 0 is 8 bytes after it
        lists += bytes(4)
        lists += (bytes([1]) + uleb(0)  # base_addressx: CODE + 0x100
                  + bytes([4]) + uleb(0x10) + uleb(0x20)  # offset_pair
                  + bytes([3]) + uleb(1) + uleb(0x30)  # startx_length
                  + bytes([2]) + uleb(1) + uleb(2)  # startx_endx
                  + bytes([5]) + debug.number(CODE + 0x400, 8)  # base_address
                  + bytes([4]) + uleb(0) + uleb(8)  # offset_pair
                  + bytes([6]) + debug.number(CODE + 0x500, 8)
                  + debug.number(CODE + 0x510, 8)  # start_end
                  + bytes([7]) + debug.number(CODE + 0x600, 8) + uleb(4)  # start_length
                  + bytes([6]) + debug.number(0, 8) + debug.number(0x10, 8)  # discarded
                  + bytes([0]))
        direct = len(lists)
        lists += bytes([7]) + debug.number(CODE + 0x700, 8) + uleb(2) + bytes([0])
        unit = [(A.AT_name, A.FORM_string, "unit.cpp"),
                (A.AT_addr_base, A.FORM_sec_offset, 8),
                (A.AT_rnglists_base, A.FORM_sec_offset, base)]
        debug.unit(die(CU, unit,
                       function(A.FORM_string, "indexed", (A.AT_ranges, A.FORM_rnglistx, 0)),
                       function(A.FORM_string, "direct",
                                (A.AT_ranges, A.FORM_sec_offset, direct))))
        indexed, direct = debug.read().functions
        self.assertEqual(indexed.ranges, [
            (CODE + 0x110, CODE + 0x120), (CODE + 0x200, CODE + 0x230),
            (CODE + 0x200, CODE + 0x280), (CODE + 0x400, CODE + 0x408),
            (CODE + 0x500, CODE + 0x510), (CODE + 0x600, CODE + 0x604)])
        self.assertEqual(direct.ranges, [(CODE + 0x700, CODE + 0x702)])

    def test_debug_ranges_with_a_base_address_entry(self):
        for address_size in (4, 8):
            with self.subTest(address_size=address_size):
                debug = Debug(">")
                ranges = debug.part(".debug_ranges")
                ranges += bytes(address_size * 2)  # a list at 0, empty
                at = len(ranges)
                for low, high in [(0x10, 0x20), ((1 << 8 * address_size) - 1, CODE + 0x800),
                                  (0x4, 0x8), (0, 0)]:
                    ranges += debug.number(low, address_size) + \
                        debug.number(high, address_size)
                unit = [(A.AT_name, A.FORM_string, "unit.cpp"),
                        (A.AT_low_pc, A.FORM_addr, CODE)]
                debug.unit(die(CU, unit, function(A.FORM_string, "split",
                                                  (A.AT_ranges, A.FORM_sec_offset, at))),
                           4, 4, address_size)
                found, = debug.read().functions
                self.assertEqual(found.ranges, [(CODE + 0x10, CODE + 0x20),
                                                (CODE + 0x804, CODE + 0x808)])


class TreeTest(unittest.TestCase):
    """Names through scopes, declarations and origins; call sites and
    inlined copies counted where they lie."""

    def test_scopes_origins_and_what_lies_under_a_function(self):
        debug = Debug()
        s = A.FORM_string
        call = die(A.TAG_call_site, [])
        gnu_call = die(A.TAG_GNU_call_site, [])
        inline = [(A.AT_abstract_origin, A.FORM_ref4, Ref("abstract"))]
        tree = die(
            CU, [(A.AT_name, s, "unit.cpp"), (A.AT_low_pc, A.FORM_addr, 0)],
            die(A.TAG_namespace, [(A.AT_name, s, "ns")],
                die(A.TAG_class_type, [(A.AT_name, s, "c")],
                    function(s, "method", (A.AT_decl_line, A.FORM_data1, 5), label="decl")),
                die(A.TAG_namespace, [],
                    function(s, "hidden", *code(CODE + 0x10, 0x10)))),
            die(SUB, [(A.AT_declared_as, A.FORM_ref4, Ref("decl")),
                      (AT_inline, A.FORM_data1, 1)], label="abstract"),
            # The out-of-line copy of method, and a caller that inlines it twice.
            die(SUB, [(A.AT_abstract_origin, A.FORM_ref4, Ref("abstract")),
                      (0x7a, A.FORM_flag_present, True)] + code(CODE + 0x20, 0x10)),
            function(s, "caller", (0x2117, A.FORM_flag_present, True),
                     *code(CODE + 0x40, 0x40), children=[
                         call,
                         die(A.TAG_lexical_block, [], gnu_call,
                             die(A.TAG_inlined_subroutine, inline, call,
                                 die(A.TAG_inlined_subroutine,
                                     [(A.AT_abstract_origin, A.FORM_ref4, Ref("only"))]))),
                         die(A.TAG_inlined_subroutine, inline),
                         # A function inside it: its call site is its own.
                         function(s, "nested", *code(CODE + 0x90, 0x8), children=[call]),
                         die(A.TAG_class_type, [],
                             function(s, "local", (A.AT_artificial, A.FORM_flag, 1),
                                      *code(CODE + 0xa0, 0x8)))]),
            function(s, "only", (AT_inline, A.FORM_data1, 1), label="only"))
        debug.unit(tree)
        info = debug.read()
        by_name = {f.qualified_name: f for f in info.functions}
        self.assertEqual(list(by_name), ["ns::(anonymous namespace)::hidden", "ns::c::method",
                                         "caller", "caller::nested",
                                         "caller::(anonymous class)::local"])
        method, caller = by_name["ns::c::method"], by_name["caller"]
        self.assertEqual((method.name, method.decl_line, method.marks),
                         ("method", 5, ("DW_AT_call_all_calls",)))
        self.assertEqual(caller.marks, ("DW_AT_GNU_all_call_sites",))
        self.assertEqual(caller.inlined, ["ns::c::method", "only"])
        self.assertEqual(method.inlined_into, ["caller"])
        self.assertTrue(by_name["caller::(anonymous class)::local"].artificial)
        self.assertFalse(caller.artificial)
        only, = info.only_inlined
        self.assertEqual((only.qualified_name, only.ranges, only.inlined_into),
                         ("only", [], ["caller"]))
        self.assertEqual(info.functions_named("method"), [method])
        self.assertIs(info.function_at(CODE + 0x7f), caller)
        self.assertIsNone(info.function_at(CODE + 0x80))
        self.assertIs(info.function_at(CODE + 0x90), by_name["caller::nested"])


class LineTest(unittest.TestCase):
    """Line programs: the opcodes, the registers they reset, and the file
    tables of each version."""

    def header(self, debug, version, files, dirs, opcode_base=13, min_length=1, offset_size=4):
        """A line table header, without its length."""
        d = debug.number
        lengths = bytes([0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 1, 1])[:opcode_base - 1]
        if version >= 5:
            dir_formats = bytes([1]) + uleb(1) + uleb(A.FORM_line_strp)
            entries = b"".join(d(debug.string(x, ".debug_line_str"), offset_size)
                               for x in dirs)
            tables = dir_formats + uleb(len(dirs)) + entries
            tables += bytes([3]) + uleb(1) + uleb(A.FORM_string) + uleb(2) + \
                uleb(A.FORM_udata) + uleb(5) + uleb(A.FORM_data16)
            tables += uleb(len(files))
            for name, index, md5 in files:
                tables += raw(name) + b"\0" + uleb(index) + md5
        else:
            tables = b"".join(raw(x) + b"\0" for x in dirs) + b"\0"
            tables += b"".join(raw(name) + b"\0" + uleb(index) + uleb(0) + uleb(0)
                               for name, index, _ in files) + b"\0"
        rest = bytes([min_length]) + (bytes([1]) if version >= 4 else b"") + \
            bytes([1, (-3) & 0xff, 12, opcode_base]) + lengths + tables
        middle = (bytes([8, 0]) if version >= 5 else b"") + d(len(rest), offset_size)
        return d(version, 2) + middle + rest

    def table(self, debug, version, files, dirs, program, offset_size=4, **options):
        head = self.header(debug, version, files, dirs, offset_size=offset_size, **options)
        lines = debug.part(".debug_line")
        at = len(lines)
        if offset_size == 8:
            lines += b"\xff\xff\xff\xff" + debug.number(len(head) + len(program), 8)
        else:
            lines += debug.number(len(head) + len(program), 4)
        lines += head + program
        return at

    def read(self, debug, version, at, comp_dir="/work"):
        unit = [(A.AT_name, A.FORM_string, "a.c"), (A.AT_comp_dir, A.FORM_string, comp_dir),
                (A.AT_stmt_list, A.FORM_sec_offset, at)]
        debug.unit(die(CU, unit), version)
        return debug.read().units[0]

    def test_opcodes(self):
        for opcode_base in (13, 10):
            with self.subTest(opcode_base=opcode_base):
                debug = Debug()
                program = bytes([0, 9, 2]) + debug.number(CODE, 8)  # set_address
                if opcode_base > 10:
                    program += bytes([3]) + sleb(9)  # advance_line to 10
                    program += bytes([5]) + uleb(7)  # set_column
                    program += bytes([10, 1])  # prologue_end, copy
                else:
                    # 12 is a special opcode then: line += -1, and a row.
                    program += bytes([3]) + sleb(10) + bytes([5]) + uleb(7) + bytes([12])
                program += bytes([2]) + uleb(3)  # advance_pc: 3 * min_length
                program += bytes([6])  # negate_stmt
                program += bytes([0, 2, 4]) + uleb(5)  # set_discriminator
                program += bytes([opcode_base + 3 + 12 * 2])  # address += 2 * 4, line += 0
                if opcode_base > 10:
                    program += bytes([11, 12]) + uleb(1) + bytes([1])  # epilogue, isa, copy
                program += bytes([8])  # const_add_pc: (255 - base) // 12 * 4
                program += bytes([9]) + debug.number(0x100, 2)  # fixed_advance_pc
                program += bytes([4]) + uleb(2) + bytes([1])  # set_file, copy
                program += bytes([0, 1, 1])  # end_sequence
                # Code the linker discarded, its address a tombstone.
                program += bytes([0, 9, 2]) + debug.number(0, 8) + bytes([1, 0, 1, 1])
                # A sequence of fresh registers, which ends without its end_sequence.
                program += bytes([0, 9, 2]) + debug.number(CODE + 0x800, 8) + bytes([1])
                files = [("a.c", 0, b""), ("b.h", 1, b"")]
                at = self.table(debug, 4, files, ["include"], program,
                                opcode_base=opcode_base, min_length=4)
                rows = self.read(debug, 4, at).rows
                step = (255 - opcode_base) // 12 * 4
                after = CODE + 12 + 8 + step + 0x100
                # The opcodes that mark rows (negate_stmt, set_discriminator,
                # prologue_end, epilogue_begin) are read past: nothing uses them.
                expected = [(CODE, "/work/a.c", 10, 7, False),
                            (CODE + 20, "/work/a.c", 10, 7, False)]
                if opcode_base > 10:
                    expected.append((CODE + 20, "/work/a.c", 10, 7, False))
                expected += [(after, "/work/include/b.h", 10, 7, False),
                             (after, "/work/include/b.h", 10, 7, True),
                             (CODE + 0x800, "/work/a.c", 1, 0, False)]
                self.assertEqual([tuple(row) for row in rows], expected)

    def test_file_tables_of_each_version(self):
        md5 = hashlib.md5(b"int x;\n").digest()
        cases = [
            # version, offset size, directories, files (name, directory, md5),
            # and the files expected by number
            (2, 4, ["inc", "/usr/include"],
             [("a.c", 0, b""), ("b.h", 1, b""), ("c.h", 2, b""), ("/abs/d.h", 1, b""),
              ("s\udce9.h", 1, b"")],
             {1: ("/work/a.c", None), 2: ("/work/inc/b.h", None),
              3: ("/usr/include/c.h", None), 4: ("/abs/d.h", None),
              5: ("/work/inc/s\udce9.h", None)}),
            (5, 8, ["/work", "sub", "/usr/include"],
             [("a.c", 0, md5), ("a.c", 0, md5), ("b.h", 1, bytes(16)), ("c.h", 2, md5),
              ("\u00e9\udce9.h", 1, md5)],
             {0: ("/work/a.c", md5.hex()), 1: ("/work/a.c", md5.hex()),
              2: ("/work/sub/b.h", "0" * 32), 3: ("/usr/include/c.h", md5.hex()),
              4: ("/work/sub/\u00e9\udce9.h", md5.hex())}),
        ]
        for version, offset_size, dirs, files, expected in cases:
            with self.subTest(version=version):
                debug = Debug()
                program = bytes([0, 9, 2]) + debug.number(CODE, 8) + bytes([1, 0, 1, 1])
                at = self.table(debug, version, files, dirs, program, offset_size)
                unit = self.read(debug, version, at)
                self.assertEqual({n: tuple(f) for n, f in unit.files.items()}, expected)
                self.assertEqual(unit.rows[0].file, "/work/a.c")


def malformed():
    """Files with one fault each, by name: functions that return the file."""
    def good(change=None):
        debug = Debug()
        name = debug.string("routine")
        routine = function(A.FORM_strp, name, *code(CODE, 4))
        tree = die(CU, [(A.AT_name, A.FORM_string, "a.c")], routine)
        if change:
            tree = change(debug, tree) or tree
        debug.unit(tree)
        return debug

    def truncated():
        debug = good()
        del debug.sections[".debug_info"][-3:]
        return debug

    def bad_code():
        debug = good()
        # The routine's code, before its 16 bytes of attributes and the end.
        debug.sections[".debug_info"][-18] = 0x7f
        return debug

    def abbrevs_outside():
        debug = good()
        info = debug.sections[".debug_info"]
        info[8:12] = debug.number(0x10000, 4)
        return debug

    def strp_outside(debug, tree):
        tree[1].append((A.AT_producer, A.FORM_strp, 0x5000))

    def line_outside(debug, tree):
        tree[1].append((A.AT_stmt_list, A.FORM_sec_offset, 0x40))
        debug.part(".debug_line").extend(bytes(8))

    def ranges_outside(debug, tree):
        tree[1].append((A.AT_ranges, A.FORM_sec_offset, 0x40))
        debug.part(".debug_rnglists").extend(bytes(8))

    def sibling_back(debug, tree):
        # A reader that followed it would go round for ever.
        enumerator = die(0x28, [])
        looping = die(A.TAG_enumeration_type, [(A.AT_sibling, A.FORM_ref4, Ref("self"))],
                      enumerator, label="self")
        return (tree[0], tree[1], (looping,) + tree[2], None)

    def declaration_loop(debug, tree):
        return (tree[0], tree[1], (
            die(SUB, [(A.AT_declared_as, A.FORM_ref4, Ref("b"))] + code(CODE, 4),
                label="a"),
            die(SUB, [(A.AT_declared_as, A.FORM_ref4, Ref("a"))], label="b")), None)

    def scope_loop(debug, tree):
        # A function whose declaration lies inside the function itself.
        inner = die(A.TAG_class_type, [], die(SUB, [(A.AT_name, A.FORM_string, "m")],
                                              label="m"))
        return (tree[0], tree[1], (die(SUB, [(A.AT_declared_as, A.FORM_ref4, Ref("m"))] +
                                       code(CODE, 4), inner),), None)

    def unknown_form(debug, tree):
        tree[2][0][1].append((A.AT_decl_line, 0x7e, b""))

    def version_6():
        debug = good()
        debug.sections[".debug_info"][4:6] = debug.number(6, 2)
        return debug

    return {
        "a unit cut short": truncated,
        "an abbreviation code its table lacks": bad_code,
        "abbreviations outside .debug_abbrev": abbrevs_outside,
        "a string outside .debug_str": lambda: good(strp_outside),
        "a line table outside .debug_line": lambda: good(line_outside),
        "a range list outside .debug_rnglists": lambda: good(ranges_outside),
        "a sibling before its DIE": lambda: good(sibling_back),
        "declarations in a loop": lambda: good(declaration_loop),
        "a function within its own scope": lambda: good(scope_loop),
        "an unknown form": lambda: good(unknown_form),
        "DWARF version 6": version_6,
    }


class MalformedTest(unittest.TestCase):
    """Faults in the file come out as DwarfError or BadObject, both
    ValueErrors, never as IndexError, struct.error or a hang."""

    def read_everything(self, data):
        info = dwarf.read(objfile.read(data))
        for function in info.functions + info.only_inlined:
            function.qualified_name, function.decl_file, function.decl_line
        for unit in info.units:
            unit.rows

    def test_malformed_dwarf(self):
        self.assertTrue(issubclass(DwarfError, ValueError))
        for title, make in malformed().items():
            with self.subTest(title):
                with self.assertRaises(DwarfError):
                    self.read_everything(make().file())

    def test_sections_cut_anywhere(self):
        made = LineTest()
        for section in (".debug_info", ".debug_abbrev", ".debug_str", ".debug_line"):
            debug = Debug()
            program = bytes([0, 9, 2]) + debug.number(CODE, 8) + bytes([5, 3, 1, 0, 1, 1])
            at = made.table(debug, 5, [("a.c", 0, bytes(16))], ["/work"], program)
            unit = [(A.AT_name, A.FORM_strp, debug.string("a.c")),
                    (A.AT_stmt_list, A.FORM_sec_offset, at)]
            routine = function(A.FORM_strp, debug.string("routine"),
                               (A.AT_decl_file, A.FORM_data1, 0), *code(CODE, 4))
            debug.unit(die(CU, unit, routine))
            whole = bytes(debug.sections[section])
            # No .debug_info at all is no fault.
            for size in range(1 if section == ".debug_info" else 0, len(whole)):
                with self.subTest(section=section, size=size):
                    debug.sections[section] = whole[:size]
                    with self.assertRaises(DwarfError):
                        self.read_everything(debug.file())

    def test_malformed_object_files(self):
        good = elf([(".debug_info", b"x" * 16, 0, 0, 1)])
        # The sh_size of the first section header after the null one.
        too_big = bytearray(good)
        too_big[len(good) - 2 * 64 + 32:len(good) - 2 * 64 + 40] = struct.pack("<Q", 1 << 20)
        cases = {
            "cut inside the section headers": good[:-10],
            "section data outside the file": bytes(too_big),
            "an unknown ELF class": good[:4] + b"\x03" + good[5:],
            "a COFF header cut short": b"MZ" + bytes(0x3a) + struct.pack("<I", 0x40) +
            b"PE\0\0" + bytes(4),
            "a DOS program": b"MZ" + bytes(0x3a) + struct.pack("<I", 0x40) + bytes(64),
            "neither ELF nor PE": b"\0asm",
        }
        for title, data in cases.items():
            with self.subTest(title):
                with self.assertRaises(BadObject):
                    objfile.read(data)
        broken = elf([(".zdebug_info", b"ZLIB" + bytes(7) + b"\x09" + b"nonsense", 0, 0, 1)])
        with self.assertRaises(BadObject):
            objfile.read(broken).section(".debug_info").data


class ObjFileTest(unittest.TestCase):
    """Compressed sections, and PE's long names and addresses."""

    def test_compressed_sections_come_back_whole(self):
        text = b"the debug information " * 40
        packed = zlib.compress(text)
        for bits, order in ((64, "<"), (32, ">"), (32, "<")):
            with self.subTest(bits=bits, order=order):
                if bits == 64:
                    header = struct.pack(order + "IIQQ", 1, 0, len(text), 1)
                else:
                    header = struct.pack(order + "III", 1, len(text), 1)
                obj = objfile.read(elf([
                    (".debug_info", header + packed, 0x800, 0, 1),
                    (".zdebug_str", b"ZLIB" + struct.pack(">Q", len(text)) + packed, 0, 0, 1),
                    (".debug_line", text, 0, 0, 1)], bits=bits, order=order))
                self.assertEqual((obj.bits, obj.endian), (bits, "little" if order == "<"
                                                          else "big"))
                for name in (".debug_info", ".debug_str", ".debug_line"):
                    self.assertEqual(obj.section(name).data, text, name)
                    self.assertEqual(obj.section(name).size, len(text), name)
                self.assertNotIn(".zdebug_str", obj.sections)

    def test_pe_long_names_and_image_base(self):
        for magic, base in ((0x10b, 0x400000), (0x20b, 0x140000000)):
            with self.subTest(magic=hex(magic)):
                obj = objfile.read(pe(magic, base))
                self.assertEqual((obj.format, obj.machine, obj.image_base, obj.bits),
                                 ("PE", 0x14c, base, 32 if magic == 0x10b else 64))
                info = obj.section(".debug_info")
                self.assertEqual(info.data, b"DWARF!")
                self.assertEqual(info.address, base + 0x3000)
                self.assertTrue(obj.section(".text").code)
                self.assertFalse(info.code)
                self.assertTrue(obj.has_symbols)


def pe(magic, base):
    """A PE image with .text and a .debug_info whose name is in the string
    table, as MinGW writes it."""
    optional = struct.pack("<H", magic) + bytes(22)
    optional += struct.pack("<Q", base) if magic == 0x20b else bytes(4) + struct.pack("<I", base)
    optional = optional.ljust(96, b"\0")
    at = 0x40
    table = at + 24 + len(optional)
    data_at = table + 2 * 40
    sections = (b".text".ljust(8, b"\0") + struct.pack("<IIIIIIHHI", 4, 0x1000, 4, data_at, 0,
                                                       0, 0, 0, 0x60000020)
                + b"/4".ljust(8, b"\0") + struct.pack("<IIIIIIHHI", 6, 0x3000, 16, data_at + 4,
                                                      0, 0, 0, 0, 0x42000040))
    contents = b"\xc3" * 4 + b"DWARF!".ljust(16, b"\0")
    symbols = data_at + len(contents)
    coff = struct.pack("<HHIIIHH", 0x14c, 2, 0, symbols, 0, len(optional), 0)
    strings = b".debug_info\0"
    head = b"MZ" + bytes(0x3a) + struct.pack("<I", at)
    return (head + b"PE\0\0" + coff + optional + sections + contents +
            struct.pack("<I", 4 + len(strings)) + strings)


if __name__ == "__main__":
    unittest.main()
