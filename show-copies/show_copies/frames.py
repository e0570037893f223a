"""The stack at one moment, as frames: for the routine and its caller, the
stretch of memory each frame holds and what lies where in it, each slot
named only from what says so:
  the call frame information (cfi.py): the frame's CFA, the return address
      and each register the prologue saved, where it saved it;
  the debug information: each variable in scope, at its address;
  the routine's own prologue, as gdb prints it: where it stored the stack
      protector's canary, and the hidden pointer to the result;
and the return address is checked against the run: it must be the address
right after the call instruction. What nothing names stays unnamed.

Pure: reader.py gathers the facts inside gdb (FACTS below), frames() makes
the FRAMES that the recording keeps and the renderers draw.

FACTS, one a frame, the innermost first:
  {"function": its name, "pc", "registers": {gdb's name: value},
   "rule": {"cfa": [DWARF register, offset] or null, "saved": {number: offset}},
   "return_column": the DWARF number of the return address's column,
   "returns_to": {"address", "function", "line"} or null: where its return
                 address must point (right after the call that made it), and
                 the line of that call,
   "variables": [[words, address, size], ...],
   "prologue": [[address, gdb's text], ...] from its entry to its first line,
   "hidden_register": the register that brought the hidden result pointer,
                      or null}
FRAMES: [{"function", "low", "high": the frame's memory [low, high), from its
          stack pointer to its CFA,
          "slots": [{"address", "size", "what", "words", "of": the function
                     whose frame information or variables name it, and for a
                     saved register or the return address "register": its
                     name}]}]
  what: "return address" | "saved register" | "variable" | "canary" |
        "result pointer"
"""

import re

from .arches import ARCHES

# DWARF's numbers of the registers, as gdb names them.
X86_64 = ["rax", "rdx", "rcx", "rbx", "rsi", "rdi", "rbp", "rsp"] + \
    ["r%d" % n for n in range(8, 16)] + ["rip"]
I386 = ["eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi", "eip"]
REGISTERS = {
    "x86-64": X86_64, "i386": I386, "windows-x86": I386,
    "aarch64": ["x%d" % n for n in range(31)] + ["sp"],
    "armhf": ["r%d" % n for n in range(13)] + ["sp", "lr", "pc"],
    "s390x": ["r%d" % n for n in range(16)],
}
# The registers that hold a frame pointer in unoptimised code.
FRAME_POINTERS = {"x86-64": {"rbp"}, "i386": {"ebp"}, "windows-x86": {"ebp"},
                  "aarch64": {"x29"}, "armhf": {"r7", "r11"}, "s390x": {"r11"}}
# How the stack protector's guard is loaded on x86: from the thread's block,
# or from the C library's __stack_chk_guard.
GUARD = re.compile(r"mov\w*\s+(%fs:0x28|%gs:0x14|.*__stack_chk_guard.*),\s*(%\w+)")
STORE = re.compile(r"mov\w*\s+(%\w+),\s*(-?0x[0-9a-f]+)?\((%[er]bp)\)")


def register_name(arch, number):
    names = REGISTERS.get(arch, [])
    return names[number] if 0 <= number < len(names) else "register %d" % number


def cfa_of(arch, facts, word_at=None):
    """The frame's CFA from its rule and registers (and, for a rule that
    reads it from memory, word_at(address)); or None. A CFA the reader
    worked out already is in facts["cfa"]."""
    if facts.get("cfa") is not None:
        return facts["cfa"]
    rule = facts.get("rule") or {}
    cfa = rule.get("cfa")
    if not cfa:
        return None
    value = facts["registers"].get(register_name(arch, cfa[0]))
    if value is None:
        return None
    if len(cfa) == 3:
        return word_at(value + cfa[1]) if word_at is not None else None
    return value + cfa[1]


def frames(arch, word, endian, facts, stack_low, stack):
    """The FRAMES of the FACTS, the stack's bytes from stack_low on giving
    the saved values; a frame whose return address is not where it must
    point names none of its slots from the CFI (it shows its extent and
    variables only)."""
    out = []
    fps = FRAME_POINTERS.get(arch, set())
    for one in facts:
        sp = one["registers"].get(sp_name(arch))
        cfa = cfa_of(arch, one)
        slots = []
        rule = one.get("rule") or {}
        saved = {int(number): offset for number, offset in (rule.get("saved") or {}).items()}
        trusted = cfa is not None
        signed = False
        if trusted and one.get("returns_to") is not None:
            offset = saved.get(one.get("return_column"))
            found = word_at(stack, stack_low, cfa + offset, word, endian) \
                if offset is not None else None
            trusted = found is not None and \
                plain_address(arch, found) == plain_address(arch, one["returns_to"]["address"])
            signed = trusted and arch == "aarch64" and found != one["returns_to"]["address"]
        if trusted:
            for number, offset in sorted(saved.items(), key=lambda item: item[1]):
                name = register_name(arch, number)
                if number == one.get("return_column"):
                    to = one.get("returns_to")
                    words = "return address" + (
                        ", back into %s after the call at line %s" % (to["function"], to["line"])
                        if to and to.get("line") and to.get("function") else
                        ", back into %s" % to["function"] if to and to.get("function") else "")
                    if signed:
                        words += ", signed by pointer authentication"
                    slots.append(dict(slot(cfa + offset, word, "return address", words),
                                      register=name))
                else:
                    words = "saved %s%s" % (name, ", the caller's frame pointer"
                                            if name in fps else ", the caller's stack pointer"
                                            if name == sp_name(arch) else "")
                    slots.append(dict(slot(cfa + offset, word, "saved register", words),
                                      register=name))
        for words, address, size in one.get("variables") or []:
            slots.append(slot(address, size, "variable", words))
        slots += prologue_slots(arch, word, one)
        ends = [one_slot["address"] + one_slot["size"] for one_slot in slots]
        low = sp if sp is not None else min([s["address"] for s in slots] or [0])
        high = cfa if cfa is not None else max(ends or [low])
        for one_slot in slots:
            one_slot["of"] = one["function"]
        out.append({"function": one["function"], "low": low, "high": high,
                    "slots": sorted(unique(slots), key=lambda s: s["address"])})
    # A frame ends where its caller's begins (on s390x the CFA lies 160
    # bytes into the caller's frame: its register save area, which the
    # routine saves its registers into).
    for inner, outer in zip(out, out[1:]):
        if inner["low"] < outer["low"] < inner["high"]:
            inner["high"] = outer["low"]
    return out


def prologue_slots(arch, word, one):
    """The canary and the hidden result pointer, where the prologue stores
    them (x86, whose code gdb prints in one form): the register the guard
    was loaded into, or that carries the hidden pointer, stored at an
    offset from the frame pointer, which stays put once the prologue set it."""
    if arch not in ("x86-64", "i386", "windows-x86"):
        return []
    found = []
    guard = None
    hidden = one.get("hidden_register")
    for _, text in one.get("prologue") or []:
        loaded = GUARD.search(text)
        if loaded:
            guard = loaded.group(2)
            continue
        stored = STORE.search(text)
        frame = one["registers"].get(stored.group(3).lstrip("%")) if stored else None
        if frame is None:
            continue
        source, offset = stored.group(1), stored.group(2)
        address = frame + (int(offset, 16) if offset else 0)
        if guard and source == guard:
            found.append(slot(address, word, "canary", "the stack protector's canary"))
        elif hidden and source.lstrip("%") == hidden:
            found.append(slot(address, word, "result pointer",
                              "the hidden pointer to where the result goes"))
    return found


def plain_address(arch, address):
    """A code address without what the target keeps in its spare bits: a
    32-bit Arm one's Thumb state in bit 0, a 64-bit Arm one's pointer
    authentication code above its 48 bits of address."""
    if arch == "armhf":
        return address & ~1
    if arch == "aarch64":
        return address & ((1 << 48) - 1)
    return address


def sp_name(arch):
    return ARCHES[arch].sp if arch in ARCHES else "sp"


def slot(address, size, what, words):
    return {"address": address, "size": size, "what": what, "words": words}


def unique(slots):
    seen = {}
    for one in slots:
        seen.setdefault((one["address"], one["what"]), one)
    return list(seen.values())


def word_at(stack, low, address, word, endian):
    at = address - low
    if at < 0 or at + word > len(stack):
        return None
    return int.from_bytes(stack[at:at + word], endian)
