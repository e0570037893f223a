"""Reads an object file, ELF or PE, from its bytes: its format, machine and
sections, with compressed debug sections given decompressed under their plain
names. Only the standard library: the tool must run wherever gdb does."""

import struct
import zlib

ELF_MAGIC = b"\x7fELF"
SHT_NOBITS = 8
SHT_SYMTAB = 2
SHF_ALLOC = 0x2
SHF_EXECINSTR = 0x4
SHF_COMPRESSED = 0x800
ELFCOMPRESS_ZLIB = 1
ELFCOMPRESS_ZSTD = 2
ET_REL = 1
SHN_XINDEX = 0xffff

IMAGE_SCN_CNT_CODE = 0x20
IMAGE_SCN_CNT_UNINITIALIZED_DATA = 0x80
IMAGE_SCN_MEM_EXECUTE = 0x20000000


class BadObject(ValueError):
    """The bytes are not a well-formed object file; the message says where."""


class DosProgram(BadObject):
    """An MZ file with no PE header after it: a program for DOS."""


class Section:
    """One section: its name, address (for PE with the image base), size in
    memory, flags (ELF sh_flags or PE Characteristics), code (True for a
    section of instructions) and, through data, its contents, decompressed
    where the file compresses them."""

    def __init__(self, name, address, size, flags, code, file, at, length, packing=None):
        self.name = name
        self.address = address
        self.size = size
        self.flags = flags
        self.code = code
        self._file = file
        self._at = at
        self._length = length
        self._packing = packing
        self._data = None

    @property
    def data(self):
        """The section's bytes, decompressed (b"" for one that takes no room
        in the file). They are read from the file when first asked for."""
        if self._data is None:
            raw = self._file[self._at:self._at + self._length]
            self._data = raw if self._packing is None else self._packing(raw)
        return self._data

    def __repr__(self):
        return "Section(%r, 0x%x, %d)" % (self.name, self.address, self.size)


class ObjFile:
    """What an object file says of itself.

    format is "ELF" or "PE"; machine is e_machine or the COFF Machine; bits
    (32 or 64) and endian ("little" or "big") are the ELF class and data, or
    PE32 and PE32+; flags is e_flags (0 for PE); image_base is the PE
    ImageBase (None for ELF); relocatable is True for an ELF ET_REL file;
    has_symbols tells whether a symbol table is there (ELF .symtab, PE COFF
    symbols); sections maps each name to its Section, the first of a name
    where there are more, with .zdebug_* given as .debug_*."""

    def __init__(self, format, machine, bits, endian, flags=0, image_base=None,
                 relocatable=False):
        self.format = format
        self.machine = machine
        self.bits = bits
        self.endian = endian
        self.flags = flags
        self.image_base = image_base
        self.relocatable = relocatable
        self.has_symbols = False
        self.sections = {}

    def section(self, name):
        """The Section called name, or None."""
        return self.sections.get(name)

    def data(self, name):
        """The bytes of the section called name, or b"" when there is none."""
        section = self.sections.get(name)
        return section.data if section is not None else b""

    def _add(self, section):
        self.sections.setdefault(section.name, section)


def load(path):
    """The ObjFile in the file at path (OSError if it cannot be read)."""
    with open(path, "rb") as file:
        return read(file.read())


def read(data):
    """The ObjFile that data holds, or BadObject with what is wrong."""
    data = bytes(data)
    if data.startswith(ELF_MAGIC):
        return read_elf(data)
    if data.startswith(b"MZ"):
        return read_pe(data)
    raise BadObject("neither an ELF nor a PE file")


def unpack(layout, data, at, what):
    """struct.unpack_from that says what it could not read."""
    try:
        return layout.unpack_from(data, at)
    except struct.error:
        raise BadObject("the file ends inside its %s (at 0x%x)" % (what, at)) from None


def check(data, at, size, what):
    if at < 0 or size < 0 or at + size > len(data):
        raise BadObject("%s lies outside the file (0x%x bytes at 0x%x of 0x%x)"
                        % (what, size, at, len(data)))


def c_string(table, at, what):
    end = table.find(b"\0", at)
    if at >= len(table) or end < 0:
        raise BadObject("%s's name at %d is outside its string table" % (what, at))
    return table[at:end].decode("ascii", "replace")


def inflate(raw, size, name):
    # No more than the header says, and one byte to tell that there is more.
    try:
        data = zlib.decompressobj().decompress(raw, size + 1)
    except zlib.error as error:
        raise BadObject("section %s does not decompress: %s" % (name, error)) from None
    if len(data) != size:
        raise BadObject("section %s decompresses to %s bytes, not the %d its header says"
                        % (name, "more" if len(data) > size else len(data), size))
    return data


# ELF

def read_elf(data):
    if len(data) < 16:
        raise BadObject("the file ends inside its ELF identification")
    bits = {1: 32, 2: 64}.get(data[4])
    endian = {1: "little", 2: "big"}.get(data[5])
    if bits is None:
        raise BadObject("ELF class %d is neither 32- nor 64-bit" % data[4])
    if endian is None:
        raise BadObject("ELF data encoding %d is neither little- nor big-endian" % data[5])
    order = "<" if endian == "little" else ">"
    if bits == 64:
        header = struct.Struct(order + "HHIQQQIHHHHHH")
        field = struct.Struct(order + "IIQQQQIIQQ")
        chdr = struct.Struct(order + "IIQQ")
    else:
        header = struct.Struct(order + "HHIIIIIHHHHHH")
        field = struct.Struct(order + "IIIIIIIIII")
        chdr = struct.Struct(order + "III")
    (kind, machine, _, _, _, shoff, flags, _, _, _, shentsize, shnum,
     shstrndx) = unpack(header, data, 16, "ELF header")
    obj = ObjFile("ELF", machine, bits, endian, flags, relocatable=kind == ET_REL)
    if shoff == 0:
        return obj
    if shentsize < field.size:
        raise BadObject("section headers of %d bytes are too small" % shentsize)

    def section_header(index):
        return unpack(field, data, shoff + index * shentsize, "section headers")

    first = section_header(0)
    if shnum == 0:
        shnum = first[5]
    if shstrndx == SHN_XINDEX:
        shstrndx = first[6]
    if shnum * shentsize > len(data) - shoff:
        raise BadObject("%d section headers do not fit in the file" % shnum)
    headers = [first] + [section_header(i) for i in range(1, shnum)]
    if shstrndx >= shnum:
        raise BadObject("the section name table is section %d of %d" % (shstrndx, shnum))
    names = b""
    if shstrndx:
        _, _, _, _, names_at, names_size, _, _, _, _ = headers[shstrndx]
        check(data, names_at, names_size, "the section name table")
        names = data[names_at:names_at + names_size]

    for index, (name_at, kind, sflags, address, offset, size, _, _, _, _) in \
            enumerate(headers):
        if index == 0:
            continue
        name = c_string(names, name_at, "section %d" % index) if names else ""
        length = 0 if kind == SHT_NOBITS else size
        check(data, offset, length, "section %s" % name)
        if kind == SHT_SYMTAB or name == ".symtab":
            obj.has_symbols = True
        code = bool(sflags & SHF_EXECINSTR) and bool(sflags & SHF_ALLOC)
        packing = None
        if sflags & SHF_COMPRESSED and length:
            size, packing = elf_chdr(chdr, data[offset:offset + min(length, chdr.size)], name)
        elif name.startswith(".zdebug") and data.startswith(b"ZLIB", offset, offset + length):
            size, packing = zdebug(data[offset:offset + ZDEBUG.size], name)
            name = "." + name[2:]
        obj._add(Section(name, address, size, sflags, code, data, offset, length, packing))
    return obj


def elf_chdr(chdr, head, name):
    """The size and decompressor of an SHF_COMPRESSED section, from its
    Elf32/64_Chdr: zlib follows it."""
    fields = unpack(chdr, head, 0, "compression header of %s" % name)
    kind, size = fields[0], fields[1] if len(fields) == 3 else fields[2]
    if kind not in (ELFCOMPRESS_ZLIB, ELFCOMPRESS_ZSTD):
        raise BadObject("section %s has unknown compression %d" % (name, kind))

    def packing(raw):
        if kind == ELFCOMPRESS_ZSTD:
            raise BadObject("section %s is compressed with zstd, which Python cannot read "
                            "(build with -gz=zlib)" % name)
        return inflate(raw[chdr.size:], size, name)
    return size, packing


ZDEBUG = struct.Struct(">4sQ")


def zdebug(head, name):
    """The size and decompressor of the GNU form: "ZLIB", the size as 8 bytes
    big-endian, then zlib."""
    _, size = unpack(ZDEBUG, head, 0, "compression header of %s" % name)
    return size, lambda raw: inflate(raw[ZDEBUG.size:], size, name)


# PE

COFF = struct.Struct("<HHIIIHH")
SECTION = struct.Struct("<8sIIIIIIHHI")
PE_MAGICS = {0x10b: 32, 0x20b: 64}


def read_pe(data):
    if len(data) < 0x40:
        raise BadObject("the file ends inside its MZ header")
    at, = struct.unpack_from("<I", data, 0x3c)
    if data[at:at + 4] != b"PE\0\0":
        raise DosProgram("there is no PE header after the MZ header")
    (machine, count, _, symbols, symbol_count, optional_size,
     _) = unpack(COFF, data, at + 4, "COFF header")
    optional = at + 4 + COFF.size
    bits, image_base = 32, None
    if optional_size >= 2:
        magic, = unpack(struct.Struct("<H"), data, optional, "optional header")
        bits = PE_MAGICS.get(magic)
        if bits is None:
            raise BadObject("optional header magic 0x%x is neither PE32 nor PE32+" % magic)
        if bits == 64 and optional_size >= 32:
            image_base, = unpack(struct.Struct("<Q"), data, optional + 24, "optional header")
        elif bits == 32 and optional_size >= 32:
            image_base, = unpack(struct.Struct("<I"), data, optional + 28, "optional header")
    obj = ObjFile("PE", machine, bits, "little", image_base=image_base)
    obj.has_symbols = symbols != 0
    strings = None
    if symbols:
        # The string table follows the symbols, its size (itself included) first.
        start = symbols + symbol_count * 18
        size = struct.unpack_from("<I", data, start)[0] if start + 4 <= len(data) else 0
        if 4 <= size <= len(data) - start:
            strings = data[start:start + size]
    table = optional + optional_size
    base = image_base or 0
    for index in range(count):
        (raw_name, virtual_size, address, raw_size, raw_at, _, _, _, _,
         flags) = unpack(SECTION, data, table + index * SECTION.size, "section table")
        name = pe_name(raw_name, symbols, strings, index)
        # The raw size is rounded up to the file alignment; the virtual size
        # is the section's own (0 in object files).
        size = virtual_size or raw_size
        length = 0
        if not flags & IMAGE_SCN_CNT_UNINITIALIZED_DATA and raw_at:
            check(data, raw_at, raw_size, "section %s" % name)
            length = min(size, raw_size)
        code = bool(flags & (IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE))
        packing = None
        if name.startswith(".zdebug") and data.startswith(b"ZLIB", raw_at, raw_at + length):
            size, packing = zdebug(data[raw_at:raw_at + ZDEBUG.size], name)
            name = "." + name[2:]
        obj._add(Section(name, base + address, size, flags, code, data, raw_at, length,
                         packing))
    return obj


BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def pe_name(raw, symbols, strings, index):
    """A section's name: eight bytes in its header, or "/N" (or "//" and base
    64) giving the offset of a longer one in the COFF string table."""
    name = raw.rstrip(b"\0")
    if not name.startswith(b"/") or not symbols:
        return name.decode("ascii", "replace")
    if strings is None:
        raise BadObject("section %d's long name is in a string table the file lacks" % index)
    text = name.decode("ascii", "replace")
    try:
        if text.startswith("//"):
            at = 0
            for digit in text[2:]:
                at = at * 64 + BASE64.index(digit)
        else:
            at = int(text[1:])
    except ValueError:
        raise BadObject("section %d's long name %r is no string table offset"
                        % (index, text)) from None
    return c_string(strings, at, "section %d" % index)
