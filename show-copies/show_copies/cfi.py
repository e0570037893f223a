"""A program's call frame information (.debug_frame or .eh_frame): for an
address in a function, where its frame's CFA is (a register plus an offset)
and where each register its prologue saved lies (the CFA plus an offset).

This is what unwinders and gdb go by, read from the file itself, so that a
frame's return address and saved registers are named from what the compiler
wrote and not guessed from the stack's bytes. Only the standard library."""

import struct

from .dwarf import sleb, uleb

# DW_EH_PE_* pointer encodings of .eh_frame.
ABSPTR, ULEB, UDATA2, UDATA4, UDATA8 = 0x00, 0x01, 0x02, 0x03, 0x04
SLEB, SDATA2, SDATA4, SDATA8 = 0x09, 0x0a, 0x0b, 0x0c
PCREL, DATAREL, INDIRECT, OMIT = 0x10, 0x30, 0x80, 0xff


class CfiError(ValueError):
    """The frame information is not what it must be; the message says where."""


class Rule:
    """Where the frame's CFA is, and where each saved register lies, at one
    address: cfa is (register, offset), (register, offset, "deref") where the
    CFA is the word at register plus offset, or None where another
    expression gives it;
    saved maps a register's DWARF number to its offset from the CFA."""

    def __init__(self, cfa, saved):
        self.cfa = cfa
        self.saved = saved

    def __repr__(self):
        return "Rule(%r, %r)" % (self.cfa, self.saved)


class Entry:
    """One FDE with its CIE: the code [low, high) it covers, and its rows."""

    def __init__(self, low, high, cie, instructions):
        self.low, self.high, self.cie, self.instructions = low, high, cie, instructions

    def rule_at(self, address, word):
        """The Rule in force at address."""
        return run(self.cie, self.instructions, self.low, address, word)


class Cie:
    def __init__(self, code_align, data_align, return_column, instructions, encoding,
                 endian):
        self.code_align, self.data_align = code_align, data_align
        self.return_column = return_column
        self.instructions = instructions
        self.encoding = encoding
        self.endian = endian


def run(cie, instructions, low, address, word):
    """The CIE's initial instructions, then the FDE's up to address."""
    state = {"cfa": None, "saved": {}}
    initial = {}
    stack = []
    for program, limit in ((cie.instructions, None), (instructions, address)):
        location = low
        pos = 0
        while pos < len(program):
            op = program[pos]
            pos += 1
            high, low6 = op & 0xc0, op & 0x3f
            if high == 0x40:                        # advance_loc
                location += low6 * cie.code_align
                if limit is not None and location > limit:
                    break
                continue
            if high == 0x80:                        # offset
                offset, pos = uleb(program, pos)
                state["saved"][low6] = offset * cie.data_align
                continue
            if high == 0xc0:                        # restore
                restore(state, initial, low6)
                continue
            if op in (0x02, 0x03, 0x04):            # advance_loc1, 2, 4
                size = {0x02: 1, 0x03: 2, 0x04: 4}[op]
                delta = int.from_bytes(program[pos:pos + size], cie.endian)
                pos += size
                location += delta * cie.code_align
                if limit is not None and location > limit:
                    break
            elif op == 0x01:                        # set_loc
                location = int.from_bytes(program[pos:pos + word], cie.endian)
                pos += word
                if limit is not None and location > limit:
                    break
            elif op == 0x00:                        # nop
                pass
            elif op in (0x05, 0x11, 0x2f):          # offset_extended(_sf), GNU negative
                register, pos = uleb(program, pos)
                if op == 0x05:
                    offset, pos = uleb(program, pos)
                    offset *= cie.data_align
                elif op == 0x11:
                    offset, pos = sleb(program, pos)
                    offset *= cie.data_align
                else:
                    offset, pos = uleb(program, pos)
                    offset = -offset * cie.data_align
                state["saved"][register] = offset
            elif op == 0x06:                        # restore_extended
                register, pos = uleb(program, pos)
                restore(state, initial, register)
            elif op in (0x07, 0x08):                # undefined, same_value
                register, pos = uleb(program, pos)
                state["saved"].pop(register, None)
            elif op == 0x09:                        # register: kept in another register
                register, pos = uleb(program, pos)
                _, pos = uleb(program, pos)
                state["saved"].pop(register, None)
            elif op == 0x0a:                        # remember_state
                stack.append((state["cfa"], dict(state["saved"])))
            elif op == 0x0b:                        # restore_state
                if not stack:
                    raise CfiError("a restore_state with no state remembered")
                state["cfa"], state["saved"] = stack.pop()
            elif op in (0x0c, 0x12):                # def_cfa(_sf)
                register, pos = uleb(program, pos)
                if op == 0x0c:
                    offset, pos = uleb(program, pos)
                else:
                    offset, pos = sleb(program, pos)
                    offset *= cie.data_align
                state["cfa"] = (register, offset)
            elif op == 0x0d:                        # def_cfa_register
                register, pos = uleb(program, pos)
                state["cfa"] = (register, state["cfa"][1] if state["cfa"] else 0)
            elif op in (0x0e, 0x13):                # def_cfa_offset(_sf)
                if op == 0x0e:
                    offset, pos = uleb(program, pos)
                else:
                    offset, pos = sleb(program, pos)
                    offset *= cie.data_align
                if state["cfa"] is None:
                    raise CfiError("a CFA offset before any CFA register")
                state["cfa"] = (state["cfa"][0], offset)
            elif op == 0x0f:                        # def_cfa_expression
                length, pos = uleb(program, pos)
                state["cfa"] = register_expression(program[pos:pos + length])
                pos += length
            elif op in (0x10, 0x16):                # expression, val_expression
                register, pos = uleb(program, pos)
                length, pos = uleb(program, pos)
                pos += length
                state["saved"].pop(register, None)
            elif op in (0x14, 0x15):                # val_offset(_sf): a value, not a place
                register, pos = uleb(program, pos)
                _, pos = (uleb if op == 0x14 else sleb)(program, pos)
                state["saved"].pop(register, None)
            elif op == 0x2e:                        # GNU_args_size
                _, pos = uleb(program, pos)
            elif op == 0x2d:                        # AArch64 negate_ra_state, SPARC window_save
                pass
            else:
                raise CfiError("call frame instruction 0x%x, which show-copies does not know"
                               % op)
        else:
            if limit is None:
                initial = dict(state["saved"])
            continue
        break
    return Rule(state["cfa"], state["saved"])


def register_expression(expression):
    """A CFA that an expression gives as a register plus an offset, read
    from memory there or not (what a realigned stack's main has): (register,
    offset, "deref") or (register, offset); None for any other expression."""
    if not expression or not 0x70 <= expression[0] <= 0x8f:
        return None
    offset, pos = sleb(expression, 1)
    rest = expression[pos:]
    if rest == b"\x06":
        return (expression[0] - 0x70, offset, "deref")
    return (expression[0] - 0x70, offset) if not rest else None


def restore(state, initial, register):
    if register in initial:
        state["saved"][register] = initial[register]
    else:
        state["saved"].pop(register, None)


class Frames:
    """All the FDEs of a program, found by address."""

    def __init__(self, entries, word):
        self.entries = sorted(entries, key=lambda entry: entry.low)
        self.word = word

    def rule_at(self, address):
        """The Rule at address, or None where no FDE covers it."""
        for entry in self.entries:
            if entry.low <= address < entry.high:
                return entry.rule_at(address, self.word)
        return None

    def return_column(self, address):
        for entry in self.entries:
            if entry.low <= address < entry.high:
                return entry.cie.return_column
        return None


def read(obj):
    """The Frames of an objfile.ObjFile: its .debug_frame, and its .eh_frame
    for what .debug_frame does not cover."""
    word = obj.bits // 8
    entries = []
    debug = obj.section(".debug_frame")
    if debug is not None and debug.data:
        entries += parse(debug.data, 0, word, obj.endian, eh=False)
    eh = obj.section(".eh_frame")
    if eh is not None and eh.data:
        covered = [(entry.low, entry.high) for entry in entries]
        entries += [entry for entry in parse(eh.data, eh.address, word, obj.endian, eh=True)
                    if not any(low <= entry.low < high for low, high in covered)]
    return Frames(entries, word)


def parse(data, address, word, endian, eh):
    """The Entries of one section: data at address (for .eh_frame's
    pc-relative pointers)."""
    order = "<" if endian == "little" else ">"
    cies = {}
    entries = []
    pos = 0
    while pos + 4 <= len(data):
        start = pos
        length = struct.unpack_from(order + "I", data, pos)[0]
        pos += 4
        if length == 0:
            if eh:
                break           # the terminator of .eh_frame
            continue
        offset_size = 4
        if length == 0xffffffff:
            length = struct.unpack_from(order + "Q", data, pos)[0]
            pos += 8
            offset_size = 8
        end = pos + length
        if end > len(data):
            raise CfiError("an entry at 0x%x runs past the end of its section" % start)
        id_at = pos
        ident = int.from_bytes(data[pos:pos + offset_size], endian)
        pos += offset_size
        is_cie = ident == 0 if eh else ident == (1 << (8 * offset_size)) - 1
        if is_cie:
            cies[start] = read_cie(data, pos, end, word, endian, eh)
        else:
            cie_at = id_at - ident if eh else ident
            cie = cies.get(cie_at)
            if cie is None:
                cie = cies[cie_at] = read_cie_at(data, cie_at, word, endian, eh)
            encoding = cie.encoding if eh else ABSPTR
            low, pos = pointer(data, pos, encoding, address, word, endian)
            size, pos = pointer(data, pos, encoding & 0x0f, address, word, endian)
            if eh and cie.augmented:
                length_aug, pos = uleb(data, pos)
                pos += length_aug
            if low or size:
                entries.append(Entry(low, low + size, cie, data[pos:end]))
        pos = end
    return entries


def read_cie_at(data, at, word, endian, eh):
    order = "<" if endian == "little" else ">"
    length = struct.unpack_from(order + "I", data, at)[0]
    pos = at + 4
    offset_size = 4
    if length == 0xffffffff:
        length = struct.unpack_from(order + "Q", data, pos)[0]
        pos += 8
        offset_size = 8
    return read_cie(data, pos + offset_size, pos + length, word, endian, eh)


def read_cie(data, pos, end, word, endian, eh):
    version = data[pos]
    pos += 1
    nul = data.index(b"\0", pos)
    augmentation = data[pos:nul].decode("latin-1")
    pos = nul + 1
    if "eh" in augmentation:
        pos += word
    if not eh and version >= 4:
        pos += 2                # address size and segment selector size
    code_align, pos = uleb(data, pos)
    data_align, pos = sleb(data, pos)
    if version == 1:
        return_column = data[pos]
        pos += 1
    else:
        return_column, pos = uleb(data, pos)
    encoding = ABSPTR
    augmented = augmentation.startswith("z")
    if augmented:
        length, pos = uleb(data, pos)
        after = pos + length
        for letter in augmentation[1:]:
            if letter == "R":
                encoding = data[pos]
                pos += 1
            elif letter == "P":
                handler = data[pos]
                pos += 1
                _, pos = pointer(data, pos, handler, 0, word, endian)
            elif letter == "L":
                pos += 1
        pos = after
    cie = Cie(code_align, data_align, return_column, data[pos:end], encoding, endian)
    cie.augmented = augmented
    return cie


def pointer(data, pos, encoding, section_address, word, endian):
    """A pointer in .eh_frame's encoding, and the position after it."""
    if encoding == OMIT:
        return 0, pos
    form, apply = encoding & 0x0f, encoding & 0x70
    at = pos
    if form == ABSPTR:
        value, pos = int.from_bytes(data[pos:pos + word], endian), pos + word
    elif form == ULEB:
        value, pos = uleb(data, pos)
    elif form == SLEB:
        value, pos = sleb(data, pos)
    elif form in (UDATA2, UDATA4, UDATA8, SDATA2, SDATA4, SDATA8):
        size = {UDATA2: 2, UDATA4: 4, UDATA8: 8, SDATA2: 2, SDATA4: 4, SDATA8: 8}[form]
        value = int.from_bytes(data[pos:pos + size], endian, signed=form >= SDATA2)
        pos += size
    else:
        raise CfiError("a pointer encoding 0x%x, which show-copies does not know" % encoding)
    if apply == PCREL:
        value += section_address + at
    elif apply not in (0, DATAREL):
        raise CfiError("a pointer encoding 0x%x, which show-copies does not know" % encoding)
    return value & ((1 << (8 * word)) - 1), pos
