"""What one instruction, as gdb prints it, does with memory: for each operand
that names memory, whether the instruction reads it, writes it, does both, or
only computes its address, and what that address is made of. It reads gdb's
text alone; the caller evaluates the registers in the frame.

An Access's address is absolute when that is not None, else
base + index * scale + displacement, with a missing register counting as 0.
When neither base, index nor absolute is given, the text names memory whose
address cannot be said that way (it is still reported, so that nothing the
instruction touches goes unseen)."""

import re
from collections import namedtuple

Access = namedtuple("Access", "kind base index scale displacement absolute size",
                    defaults=(None, None, 1, 0, None, None))

READ = "read"
WRITE = "write"
READ_WRITE = "read-write"
ADDRESS = "address"


class NotACall(ValueError):
    """call_target was asked about an instruction that is not a call."""


def accesses(arch_key, text):
    """The Accesses of the instruction gdb prints as text (mnemonic first)."""
    return _target(arch_key).accesses(text)


def is_call(arch_key, text):
    return _target(arch_key).call(text)[0]


# What every call's mnemonic holds on each target, for a look at the text
# that is far quicker than parsing it: most instructions are no call.
CALL_MARKS = {"x86-64": ("call",), "i386": ("call",), "windows-x86": ("call",),
              "aarch64": ("bl",), "armhf": ("bl",), "s390x": ("bras", "jas", "bas", "bal")}


def may_call(arch_key, text):
    """False where gdb's text of an instruction cannot be a call; True where
    it may be (is_call tells, and says what is not an instruction at all)."""
    marks = CALL_MARKS.get(arch_key)
    return marks is None or not isinstance(text, str) or any(mark in text for mark in marks)


def call_target(arch_key, text):
    """Where a direct call goes; None for a call through a register or memory.
    NotACall (a ValueError) for an instruction that calls nothing."""
    calls, target = _target(arch_key).call(text)
    if not calls:
        raise NotACall("%r is not a call" % text)
    return target


# ---- gdb's text --------------------------------------------------------------

Instruction = namedtuple("Instruction", "prefixes mnemonic operands comment")

MNEMONIC = re.compile(r"[a-z][a-z0-9_.]*$")
# gdb follows an address with <symbol+offset>, always last in the text. The
# symbol may hold spaces, commas, brackets and @, so it goes before anything
# else is looked at.
SYMBOL = re.compile(r"(0x[0-9a-f]+)\s*<.*", re.S)
HEX = re.compile(r"-?0x[0-9a-f]+")
NUMBER = re.compile(r"-?(?:0x[0-9a-f]+|\d+)$")


def parse(text, comment_marks, prefixes=()):
    """text split into prefixes, mnemonic, operands and gdb's comment."""
    if not isinstance(text, str) or not text.strip():
        raise ValueError("not an instruction: %r" % (text,))
    code = SYMBOL.sub(r"\1", text.lower(), count=1)
    comment = ""
    cuts = [code.find(mark) for mark in comment_marks if mark in code]
    if cuts:
        code, comment = code[:min(cuts)], code[min(cuts):].lstrip("#@;/ \t")
    words = code.split(None, 1)
    seen = []
    while words and prefixes and (words[0] in prefixes or words[0].startswith("{")
                                  or words[0] == "rex" or words[0].startswith("rex.")):
        seen.append(words[0])
        words = words[1].split(None, 1) if len(words) > 1 else []
    if not words:
        if seen:
            return Instruction(seen, None, [], comment)
        raise ValueError("not an instruction: %r" % text)
    if not MNEMONIC.match(words[0]):
        raise ValueError("not an instruction: %r" % text)
    operands = split_operands(words[1]) if len(words) > 1 else []
    return Instruction(seen, words[0], operands, comment)


def split_operands(text):
    """Commas outside brackets, braces and parentheses separate operands."""
    operands, depth, start = [], 0, 0
    for at, char in enumerate(text):
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
            if depth < 0:
                raise ValueError("not an instruction: unbalanced %r" % text)
        elif char == "," and depth == 0:
            operands.append(text[start:at].strip())
            start = at + 1
    if depth != 0:
        raise ValueError("not an instruction: unbalanced %r" % text)
    last = text[start:].strip()
    if last or operands:
        operands.append(last)
    return operands


def number(text):
    """The int that text spells (hex or decimal, maybe signed, maybe after #), or None."""
    text = text.strip().lstrip("#").strip()
    if not NUMBER.match(text):
        return None
    return int(text, 16 if "0x" in text else 10)


def by_name(groups):
    """{name: value} from pairs of (names separated by spaces, value)."""
    return {name: value for names, value in groups for name in names.split()}


def comment_address(comment):
    """The first address in gdb's comment, which resolves a PC-relative operand."""
    found = HEX.search(comment)
    return int(found.group(0), 16) if found else None


# ---- x86 (AT&T syntax) -------------------------------------------------------

X86_PREFIXES = {"lock", "rep", "repz", "repe", "repnz", "repne", "data16", "data32",
                "addr16", "addr32", "cs", "ds", "es", "ss", "fs", "gs", "notrack", "bnd",
                "xacquire", "xrelease"}
REPEATS = {"rep", "repz", "repe", "repnz", "repne"}
SUFFIX_SIZES = {"b": 1, "w": 2, "l": 4, "q": 8}

# The memory operand last in AT&T order is the destination: read and written.
X86_UPDATE = {"add", "adc", "sub", "sbb", "and", "or", "xor", "inc", "dec", "neg", "not",
              "shl", "shr", "sal", "sar", "rol", "ror", "rcl", "rcr", "shld", "shrd",
              "xchg", "xadd", "cmpxchg", "cmpxchg8b", "cmpxchg16b", "bts", "btr", "btc"}
# ... only read, wherever it stands.
X86_READ = {"cmp", "test", "bt", "push", "call", "jmp", "ljmp", "lcall", "mul", "imul", "div",
            "idiv", "ldmxcsr", "vldmxcsr", "fldcw", "fldenv", "frstor", "fbld", "fxrstor",
            "lgdt", "lidt", "lldt", "ltr", "lmsw", "verr", "verw", "xlat", "xlatb"}
# ... only written.
X86_STORE = {"pop", "stmxcsr", "vstmxcsr", "fnstcw", "fstcw", "fnstsw", "fstsw", "fnstenv",
             "fstenv", "fnsave", "fsave", "fbstp", "fxsave", "sgdt", "sidt", "sldt", "str",
             "smsw"}
# Mnemonics that take a size suffix when no register tells the width.
X86_SUFFIXED = X86_UPDATE | {"mov", "cmp", "test", "bt", "push", "pop", "mul", "imul", "div",
                             "idiv", "call", "jmp", "ret", "lret", "nop", "crc32", "movbe",
                             "movnti", "lea"}
X86_HAS_SUFFIX = X86_SUFFIXED | X86_READ | X86_STORE
X86_ADDRESS_ONLY = {"lea", "invlpg", "clflush", "clflushopt", "clwb", "cldemote"}
X86_FIXED_SIZES = {"movd": 4, "vmovd": 4, "movhps": 8, "movlps": 8, "movhpd": 8, "movlpd": 8,
                   "vmovhps": 8, "vmovlps": 8, "vmovhpd": 8, "vmovlpd": 8, "ldmxcsr": 4,
                   "stmxcsr": 4, "vldmxcsr": 4, "vstmxcsr": 4, "fldcw": 2, "fnstcw": 2,
                   "fstcw": 2, "fnstsw": 2, "fstsw": 2, "fbld": 10, "fbstp": 10, "fxsave": 512,
                   "fxrstor": 512, "cmpxchg8b": 8, "cmpxchg16b": 16, "xlat": 1, "xlatb": 1,
                   "insertps": 4, "vinsertps": 4, "extractps": 4, "vextractps": 4}
X86_SIZE_RULES = [
    # x87: s, l, t are 4, 8 and 10 bytes of float; s, l, ll 2, 4 and 8 of integer.
    (re.compile(r"f(ld|st|stp|add|sub|subr|mul|div|divr|com|comp)([slt])$"),
     lambda m: {"s": 4, "l": 8, "t": 10}[m.group(2)]),
    (re.compile(r"fi(ld|st|stp|sttp|add|sub|subr|mul|div|divr|com|comp)(s|l|ll|q)$"),
     lambda m: {"s": 2, "l": 4, "ll": 8, "q": 8}[m.group(2)]),
    # Sign and zero extension name the source's width first.
    (re.compile(r"mov[sz]([bwl])[wlq]$"), lambda m: SUFFIX_SIZES[m.group(1)]),
    (re.compile(r"v?(add|sub|mul|div|min|max|sqrt|rcp|rsqrt|round|u?comi|mov|cmp[a-z]*"
                r"|fn?m(add|sub)(132|213|231)|getexp|scalef|rndscale)(ss|sd|sh)$"),
     lambda m: {"ss": 4, "sd": 8, "sh": 2}[m.group(4)]),
    (re.compile(r"v?cvtt?(ss|sd|sh)2"), lambda m: {"ss": 4, "sd": 8, "sh": 2}[m.group(1)]),
    (re.compile(r"v?cvtu?si2(ss|sd|sh)([lq])$"), lambda m: SUFFIX_SIZES[m.group(2)]),
    (re.compile(r"v?p(insr|extr)([bwdq])$"), lambda m: "bw-d---q".index(m.group(2)) + 1),
    (re.compile(r"v?p?broadcast(b|w|d|q|ss|sd|f128|i128)$"),
     lambda m: {"b": 1, "w": 2, "d": 4, "q": 8, "ss": 4, "sd": 8}.get(m.group(1), 16)),
    (re.compile(r"v(insert|extract)[fi](128|32x4|64x2)$"), lambda m: 16),
    (re.compile(r"v(insert|extract)[fi](32x8|64x4)$"), lambda m: 32),
]
X86_STRING = re.compile(r"(movs|cmps|lods|stos|scas|ins|outs)([bwlq]?)$")
X86_MEMORY = re.compile(r"(?:%(?P<segment>[c-gs]s):)?(?P<displacement>-?(?:0x[0-9a-f]+|\d+))?"
                        r"(?:\((?P<base>%\w+)?(?:,(?P<index>%\w+)?(?:,(?P<scale>\d+))?)?\))?$")
X86_REGISTER = re.compile(r"%(\w+)(?:\(\d\))?$")
X86_GPR_WIDTHS = by_name([
    ("rax rbx rcx rdx rsi rdi rbp rsp rip" + "".join(" r%d" % n for n in range(8, 16)), 8),
    ("eax ebx ecx edx esi edi ebp esp eip" + "".join(" r%dd" % n for n in range(8, 16)), 4),
    ("ax bx cx dx si di bp sp" + "".join(" r%dw" % n for n in range(8, 16)), 2),
    ("al bl cl dl ah bh ch dh sil dil bpl spl"
     + "".join(" r%db r%dl" % (n, n) for n in range(8, 16)), 1)])
X86_VECTOR_WIDTHS = {"mm": 8, "xmm": 16, "ymm": 32, "zmm": 64}
# Widths that a register operand does not tell.
X86_NOT_THE_WIDTH = {"lar", "lsl", "lds", "les", "lfs", "lgs", "lss", "bound", "invpcid"}
X86_WHOLE_MOVES = {"movaps", "movups", "movapd", "movupd", "movntps", "movntpd", "movntdq",
                   "movntdqa", "lddqu", "movshdup", "movsldup"}


class X86:
    def __init__(self, word, string_registers):
        self.word = word
        self.string_registers = string_registers

    def parse(self, text):
        return parse(text, ("#",), X86_PREFIXES)

    def accesses(self, text):
        ins = self.parse(text)
        name = ins.mnemonic
        if name is None:
            return []
        string = X86_STRING.match(name)
        if string:
            return self.string(ins, string.group(1), string.group(2))
        base = x86_base(name)
        if base == "nop":
            return []
        operands = [self.operand(ins, name, op) for op in ins.operands]
        if base in ("xlat", "xlatb"):
            # al indexes a table of bytes at rbx or ebx.
            table = [op[1].base for op in operands if op[0] == "memory"]
            default = "rbx" if self.word == 8 else "ebx"
            return [Access(READ, table[0] if table else default, "al", 1, 0, None, 1)]
        found = []
        # push and pop also name the stack slot they move, where i386 passes arguments.
        if base == "pop":
            found.append(self.stack(READ, 0, self.push_size(name, operands)))
        for at, operand in enumerate(operands):
            if operand[0] != "memory":
                continue
            if base in X86_ADDRESS_ONLY or name.startswith("prefetch"):
                found.append(operand[1]._replace(kind=ADDRESS))
                continue
            last = at == len(operands) - 1
            kind = self.kind(name, base, last)
            found.append(operand[1]._replace(kind=kind, size=self.size(name, base, operands)))
        if base == "push" or name.startswith("pushf"):
            size = self.push_size(name, operands)
            found.append(self.stack(WRITE, -size, size))
        elif name.startswith("popf"):
            found.append(self.stack(READ, 0, self.push_size(name, operands)))
        return found

    @staticmethod
    def kind(name, base, last):
        if base in X86_READ or name.startswith(("j", "fld", "fild", "fcom", "ficom", "fucom")):
            return READ
        if re.match(r"fi?(add|sub|subr|mul|div|divr)[a-z]*$", name):
            return READ
        if not last:
            return READ
        if base in X86_UPDATE:
            return READ_WRITE
        if (base in X86_STORE or name.startswith(("set", "fst", "fist"))
                or name.lstrip("v").startswith(("mov", "extract", "pextr", "maskmov"))
                or re.match(r"v?(extract|cvtps2ph|pmov|compress|pcompress|scatter|pscatter)",
                            name)):
            return WRITE
        # Nothing says whether the destination is also read.
        return READ_WRITE

    def size(self, name, base, operands):
        if name in X86_FIXED_SIZES:
            return X86_FIXED_SIZES[name]
        if name.startswith("set") and base not in X86_SUFFIXED:
            return 1
        for pattern, size in X86_SIZE_RULES:
            found = pattern.match(name)
            if found:
                return size(found)
        if base in X86_SUFFIXED and name != base and name[-1] in SUFFIX_SIZES:
            return SUFFIX_SIZES[name[-1]]
        if base in ("push", "pop", "call", "jmp"):
            return self.word
        if base in ("ljmp", "lcall") or name.startswith("f") or base in X86_NOT_THE_WIDTH:
            return None
        registers = [op[1] for op in operands if op[0] == "register"]
        for register in registers:
            if register in X86_GPR_WIDTHS:
                return X86_GPR_WIDTHS[register]
        vector = [r for r in registers if r.rstrip("0123456789") in X86_VECTOR_WIDTHS]
        if vector and full_width_vector(name):
            return X86_VECTOR_WIDTHS[vector[0].rstrip("0123456789")]
        return None

    def push_size(self, name, operands):
        if name[-1] in SUFFIX_SIZES and x86_base(name) != name:
            return SUFFIX_SIZES[name[-1]]
        for operand in operands:
            if operand[0] == "register" and operand[1] in X86_GPR_WIDTHS:
                return X86_GPR_WIDTHS[operand[1]]
        return self.word

    @property
    def stack_pointer(self):
        return "rsp" if self.word == 8 else "esp"

    def stack(self, kind, displacement, size):
        return Access(kind, self.stack_pointer, None, 1, displacement, None, size)

    def string(self, ins, name, suffix):
        """movs, cmps and the rest: memory at the string registers, named or not."""
        named = [op for op in ins.operands if "(" in op and op != "(%dx)"]
        registers = []
        for operand in named:
            found = X86_MEMORY.match(operand)
            registers.append(found.group("base")[1:] if found and found.group("base") else None)
        if not registers:
            source, destination = self.string_registers
            registers = {"movs": [source, destination], "cmps": [source, destination],
                         "lods": [source], "outs": [source]}.get(name, [destination])
        if REPEATS & set(ins.prefixes):
            size = None  # the count is in rcx or ecx
        elif suffix:
            size = SUFFIX_SIZES[suffix]
        else:
            widths = [X86_GPR_WIDTHS[op[1:]] for op in ins.operands
                      if op[1:] in X86_GPR_WIDTHS and op != "(%dx)"]
            size = widths[0] if widths else None
        found = []
        for register in registers:
            if register is not None and register.endswith("si"):
                kind = READ
            else:
                kind = WRITE if name in ("movs", "stos", "ins") else READ
            found.append(Access(kind, register, None, 1, 0, None, size))
        return found

    def operand(self, ins, name, operand):
        """("memory", Access), ("register", name), ("target", address) for a direct
        branch, or ("immediate",), ("port",) or ("other",)."""
        operand = re.sub(r"\{[^}]*\}", "", operand)
        indirect = operand.startswith("*")
        operand = operand.lstrip("*")
        if operand.startswith("$"):
            return ("immediate",)
        register = X86_REGISTER.match(operand)
        if register:
            return ("register", register.group(1))
        if operand == "(%dx)":
            return ("port",)
        found = X86_MEMORY.match(operand)
        if not found or not (found.group("displacement") or "(" in operand):
            return ("other",)
        if ("(" not in operand and not indirect and not found.group("segment")
                and (name.startswith("j") or x86_base(name) in
                     ("call", "jmp", "loop", "loope", "loopne", "jecxz", "jrcxz", "xbegin"))):
            return ("target", number(found.group("displacement")))
        displacement = number(found.group("displacement") or "0")
        base = found.group("base") and found.group("base")[1:]
        index = found.group("index") and found.group("index")[1:]
        if index in ("eiz", "riz"):
            index = None
        scale = int(found.group("scale") or 1)
        segment = found.group("segment")
        if base in ("rip", "eip"):
            # Else rip stays the base, and counts from the next instruction.
            resolved = comment_address(ins.comment)
            if resolved is not None:
                return ("memory", Access(None, None, None, 1, 0, resolved, None))
        if segment in ("fs", "gs"):
            # The segment's base is the one part of the address not in a general register.
            if base and index:
                return ("memory", Access(None, None, None, 1, 0, None, None))
            index, scale = (base, 1) if base else (index, scale)
            base = segment + "_base"
        if base is None and index is None:
            return ("memory", Access(None, None, None, 1, 0, displacement, None))
        return ("memory", Access(None, base, index, scale, displacement, None, None))

    def call(self, text):
        ins = self.parse(text)
        if ins.mnemonic is None or x86_base(ins.mnemonic) not in ("call", "lcall"):
            return False, None
        if x86_base(ins.mnemonic) == "call" and len(ins.operands) == 1:
            operand = self.operand(ins, ins.mnemonic, ins.operands[0])
            if operand[0] == "target":
                return True, operand[1]
        return True, None


def x86_base(name):
    """name without its size suffix, when it has one."""
    if name[-1:] in SUFFIX_SIZES and name[:-1] in X86_HAS_SUFFIX:
        return name[:-1]
    return name


def full_width_vector(name):
    """Whether an SSE or AVX instruction reads as many bytes as its vector register holds."""
    bare = name[1:] if name.startswith("v") else name
    if bare.startswith("movdq") or bare in X86_WHOLE_MOVES:
        return True
    if bare.startswith(("cvt", "broadcast", "insert", "extract", "maskmov", "movl", "movh",
                        "gather", "scatter", "compress", "expand", "movmsk", "pinsr", "pextr",
                        "pmov", "pbroadcast", "pgather", "pscatter", "pcompress", "pexpand",
                        "pmaskmov", "prefetch", "pop", "push", "pause", "pdep", "pext")):
        return False
    return bare.endswith(("ps", "pd")) or bare.startswith("p")


# ---- AArch64 -----------------------------------------------------------------

A64_WIDTHS = {"x": 8, "w": 4, "b": 1, "h": 2, "s": 4, "d": 8, "q": 16}
A64_ATOMIC = re.compile(r"(?:ld(?:add|clr|eor|set|smax|smin|umax|umin)|swp|casp?)(?:a|al|l)?"
                        r"(b|h)?$|st(?:add|clr|eor|set|smax|smin|umax|umin)l?(b|h)?$")
A64_SINGLE = re.compile(r"(?:ld|st)[a-z]*?r(s?[bhw])?$")
A64_PAIR = {"ldp", "stp", "ldnp", "stnp", "ldxp", "stxp", "ldaxp", "stlxp", "ldpsw"}
A64_STRUCTURE = re.compile(r"(ld|st)[1-4]r?$")
A64_ARRANGEMENTS = {"16b": 16, "8b": 8, "8h": 16, "4h": 8, "4s": 16, "2s": 8, "2d": 16,
                    "1d": 8, "1q": 16}
A64_ELEMENTS = {"b": 1, "h": 2, "s": 4, "d": 8, "q": 16}
A64_CALLS = {"bl", "blr", "blraa", "blrab", "blraaz", "blrabz"}


class AArch64:
    def parse(self, text):
        return parse(text, ("//", ";"))

    def accesses(self, text):
        ins = self.parse(text)
        name, ops = ins.mnemonic, ins.operands
        if name in ("adr", "adrp") and len(ops) == 2:
            return [Access(ADDRESS, absolute=number(ops[1]))]
        if name == "dc" and ops and ops[0] in ("zva", "gva", "gzva") and len(ops) == 2:
            return [Access(WRITE, base=ops[1])]
        brackets = [at for at, op in enumerate(ops) if op.startswith("[")]
        if brackets:
            where = self.address(ops[brackets[0]])
        elif (name.startswith(("ldr", "prfm")) and len(ops) == 2
              and number(ops[1]) is not None and not ops[1].startswith("#")):
            where = Access(None, absolute=number(ops[1]))  # a literal, PC-relative
        else:
            return []
        data = ops[:brackets[0]] if brackets else ops[:-1]
        return [where._replace(kind=self.kind(name), size=self.size(name, data))]

    @staticmethod
    def address(operand):
        inside = operand[1:operand.index("]")]
        parts = [part.strip() for part in inside.split(",")]
        base, index, scale, displacement = parts[0], None, 1, 0
        for words in (part.split() for part in parts[1:]):
            if not words:
                return Access(None)
            if words[0].startswith("#"):
                displacement = number(words[0])
                if displacement is None or len(words) > 1:
                    return Access(None)
            elif words[0] in ("lsl", "uxtw", "sxtw", "sxtx", "uxtx"):
                amount = number(words[1]) if len(words) > 1 else 0
                if amount is None:
                    return Access(None)
                scale = 1 << amount
            else:
                index = words[0]
        return Access(None, base, index, scale, displacement, None, None)

    @staticmethod
    def kind(name):
        if A64_ATOMIC.match(name):
            return READ_WRITE
        if name.startswith("prf"):
            return ADDRESS
        if name.startswith("ld"):
            return READ
        if name.startswith("st"):
            return WRITE
        return READ_WRITE

    @staticmethod
    def size(name, data):
        if name.startswith("prf"):
            return None
        if name.startswith("st") and re.match(r"st(l)?x[rp]", name):
            data = data[1:]  # the first register receives the status
        widths = [A64_WIDTHS.get(op[:1]) for op in data
                  if re.match(r"[xwbhsdq](\d+|zr)$", op)]
        atomic = A64_ATOMIC.match(name)
        if atomic:
            letter = atomic.group(1) or atomic.group(2)
            if letter:
                return {"b": 1, "h": 2}[letter]
            return widths[0] * (2 if name.startswith("casp") else 1) if widths else None
        structure = A64_STRUCTURE.match(name)
        if structure and data:
            return a64_list_size(data[0], name.endswith("r"))
        if name == "ldpsw":
            return 8
        if name in A64_PAIR:
            return widths[0] * 2 if widths else None
        if name in ("ldraa", "ldrab"):
            return 8
        single = A64_SINGLE.match(name)
        if single:
            if single.group(1):
                return {"b": 1, "h": 2, "w": 4}[single.group(1)[-1]]
            return widths[0] if widths else None
        return None

    def call(self, text):
        ins = self.parse(text)
        if ins.mnemonic not in A64_CALLS:
            return False, None
        return True, (number(ins.operands[0]) if ins.mnemonic == "bl" and ins.operands
                      else None)


def a64_list_size(registers, replicate):
    """Bytes that ld1..ld4 and st1..st4 move for a list such as {v0.4s, v1.4s}."""
    lane = registers.endswith("]")
    inside = registers[1:registers.index("}")]
    names = [part.strip() for part in inside.split(",")]
    if len(names) == 1 and "-" in names[0]:
        first, last = (int(name.strip()[1:].split(".")[0]) for name in names[0].split("-"))
        names = [names[0].split("-")[0].strip()] * ((last - first) % 32 + 1)
    if not names or not names[0].startswith("v") or "." not in names[0]:
        return None
    arrangement = names[0].split(".")[1]
    if lane or replicate:
        element = A64_ELEMENTS.get(arrangement[-1])
        return element * len(names) if element else None
    per = A64_ARRANGEMENTS.get(arrangement)
    return per * len(names) if per else None


# ---- 32-bit Arm (ARM and Thumb-2) ---------------------------------------------

ARM_CONDITIONS = {"eq", "ne", "cs", "hs", "cc", "lo", "mi", "pl", "vs", "vc", "hi", "ls",
                  "ge", "lt", "gt", "le", "al"}
ARM_NAMES = {"fp": "r11", "ip": "r12", "sb": "r9", "sl": "r10", "r13": "sp", "r14": "lr",
             "r15": "pc"}
ARM_SIZES = {"ldr": 4, "str": 4, "ldrt": 4, "strt": 4, "ldrex": 4, "strex": 4, "lda": 4,
             "stl": 4, "ldaex": 4, "stlex": 4,
             "ldrb": 1, "strb": 1, "ldrsb": 1, "ldrbt": 1, "strbt": 1, "ldrsbt": 1,
             "ldrexb": 1, "strexb": 1, "ldab": 1, "stlb": 1, "ldaexb": 1, "stlexb": 1,
             "ldrh": 2, "strh": 2, "ldrsh": 2, "ldrht": 2, "strht": 2, "ldrsht": 2,
             "ldrexh": 2, "strexh": 2, "ldah": 2, "stlh": 2, "ldaexh": 2, "stlexh": 2,
             "ldrd": 8, "strd": 8, "ldrexd": 8, "strexd": 8, "ldaexd": 8, "stlexd": 8,
             "tbb": 1, "tbh": 2, "swp": 4, "swpb": 1}
# The first address of ldm and stm, in words from the base, for n registers.
ARM_MULTIPLE = {"ia": lambda n: 0, "ib": lambda n: 1, "da": lambda n: 1 - n,
                "db": lambda n: -n}
ARM_STACK_MODES = {"ldmfd": "ia", "ldmed": "ib", "ldmfa": "da", "ldmea": "db",
                   "stmfd": "db", "stmfa": "ib", "stmed": "da", "stmea": "ia"}
ARM_KNOWN = set(ARM_SIZES) | set(ARM_STACK_MODES) | {
    "ldm", "stm", "push", "pop", "vpush", "vpop", "vldr", "vstr", "vldm", "vstm",
    "pld", "pldw", "pli", "bl", "blx", "bx", "b", "mov", "adr", "add"} | {
    op + mode for op in ("ldm", "stm", "vldm", "vstm") for mode in ARM_MULTIPLE} | {
    "v%s%d" % (op, n) for op in ("ld", "st") for n in range(1, 5)}


class Arm:
    def parse(self, text):
        return parse(text, ("@", ";"))

    def accesses(self, text):
        ins = self.parse(text)
        name = arm_name(ins.mnemonic)
        ops = [op.rstrip("^").strip() for op in ins.operands]
        if name == "adr" and len(ops) == 2 and number(ops[1]) is not None:
            return [Access(ADDRESS, absolute=number(ops[1]))]
        adr = re.match(r"\(adr\s+\w+,\s*(0x[0-9a-f]+)", ins.comment)
        if adr:
            return [Access(ADDRESS, absolute=int(adr.group(1), 16))]
        multiple = self.multiple(name, ops)
        if multiple is not None:
            return multiple
        brackets = [at for at, op in enumerate(ops) if op.startswith("[")]
        if not brackets or name == "nop":
            return []
        where = self.address(ops[brackets[0]], ins.comment)
        data = ops[:brackets[0]]
        return [where._replace(kind=self.kind(name), size=self.size(name, ins.mnemonic, data))]

    def multiple(self, name, ops):
        """ldm, stm, push, pop and their VFP kin: one Access for the whole list."""
        if name in ("push", "pop", "vpush", "vpop") and ops:
            base, mode, registers = "sp", "db" if "push" in name else "ia", ops[0]
        elif re.match(r"v?(ldm|stm)", name) and len(ops) == 2:
            base, registers = ops[0].rstrip("!"), ops[1]
            mode = ARM_STACK_MODES.get(name) or name[-2:]
            if mode not in ARM_MULTIPLE:
                mode = "ia"
        else:
            return None
        if not registers.startswith("{"):
            return None
        names = arm_register_list(registers)
        width = 4
        if names and names[0][0] in "dsq":
            width = {"d": 8, "s": 4, "q": 16}[names[0][0]]
        displacement = ARM_MULTIPLE[mode](len(names)) * width
        kind = READ if name.lstrip("v").startswith(("ldm", "pop")) else WRITE
        return [Access(kind, arm_register(base), None, 1, displacement, None,
                       width * len(names))]

    @staticmethod
    def address(operand, comment):
        inside = operand[1:operand.index("]")]
        parts = [part.strip() for part in inside.split(",")]
        base = arm_register(parts[0].split(":")[0].strip())
        index, scale, displacement = None, 1, 0
        if len(parts) > 1:
            if parts[1].startswith("#"):
                displacement = number(parts[1])
                if displacement is None:
                    return Access(None)
            else:
                index = arm_register(parts[1].lstrip("+-"))
                scale = -1 if parts[1].startswith("-") else 1
            if len(parts) > 2:
                shift = parts[2].split()
                if len(shift) != 2 or shift[0] != "lsl" or number(shift[1]) is None:
                    return Access(None)
                scale *= 1 << number(shift[1])
        if base == "pc" and index is None:
            resolved = comment_address(comment)
            if resolved is not None:
                return Access(None, absolute=resolved)
        return Access(None, base, index, scale, displacement, None, None)

    @staticmethod
    def kind(name):
        if name.startswith("pl"):
            return ADDRESS
        if name.startswith(("ldr", "lda", "vldr", "vld", "tb")):
            return READ
        if name.startswith(("str", "stl", "vstr", "vst")):
            return WRITE
        return READ_WRITE

    @staticmethod
    def size(name, mnemonic, data):
        if name in ARM_SIZES:
            return ARM_SIZES[name]
        if name in ("vldr", "vstr") and data:
            return {"d": 8, "s": 4, "h": 2}.get(data[0][:1])
        if re.match(r"v(ld|st)[1-4]$", name) and data and data[0].startswith("{"):
            names = arm_register_list(data[0])
            if all(n.endswith("]") for n in names):
                element = re.search(r"\.(8|16|32|64)\b", mnemonic)
                return int(element.group(1)) // 8 * len(names) if element else None
            return sum({"d": 8, "q": 16}.get(n[0], 0) for n in names) or None
        return None

    def call(self, text):
        ins = self.parse(text)
        name = arm_name(ins.mnemonic)
        if name not in ("bl", "blx"):
            return False, None
        return True, number(ins.operands[0]) if ins.operands else None


def arm_name(mnemonic):
    """The mnemonic without .w, .n or a data type, and without a condition."""
    name = mnemonic.split(".")[0]
    if name not in ARM_KNOWN and name[-2:] in ARM_CONDITIONS and name[:-2] in ARM_KNOWN:
        return name[:-2]
    return name


def arm_register(name):
    return ARM_NAMES.get(name, name)


def arm_register_list(text):
    """{r4, r5, lr} and {d8-d15} as register names; a lane such as d0[1] keeps its [1]."""
    if not text.startswith("{") or "}" not in text:
        return []
    inside = text[1:text.index("}")]
    names = []
    for part in (p.strip() for p in inside.split(",")):
        if "-" in part:
            first, last = (p.strip() for p in part.split("-", 1))
            kind = first.rstrip("0123456789")
            if first[len(kind):].isdigit() and last[len(kind):].isdigit():
                names.extend("%s%d" % (kind, n)
                             for n in range(int(first[len(kind):]), int(last[len(kind):]) + 1))
                continue
        if part:
            names.append(arm_register(part))
    return names


# ---- s390x -------------------------------------------------------------------

S390_ADDRESS = {"la", "lay", "larl", "lae", "laey", "pfd", "pfdrl"}
# Their D(B) is a shift amount or an element number, not memory.
S390_NOT_MEMORY = {"sla", "slag", "slak", "sll", "sllg", "sllk", "sra", "srag", "srak", "srl",
                   "srlg", "srlk", "slda", "sldl", "srda", "srdl", "rll", "rllg", "nop", "nopr"}
S390_SS = {"mvc": (WRITE, READ), "mvcin": (WRITE, READ), "xc": (READ_WRITE, READ),
           "nc": (READ_WRITE, READ), "oc": (READ_WRITE, READ), "clc": (READ, READ),
           "tr": (READ_WRITE, READ), "trt": (READ, READ)}
S390_SI = {"mvi": (WRITE, 1), "mviy": (WRITE, 1), "mvhhi": (WRITE, 2), "mvhi": (WRITE, 4),
           "mvghi": (WRITE, 8), "cli": (READ, 1), "cliy": (READ, 1), "tm": (READ, 1),
           "tmy": (READ, 1), "chhsi": (READ, 2), "clhhsi": (READ, 2), "chsi": (READ, 4),
           "clfhsi": (READ, 4), "cghsi": (READ, 8), "clghsi": (READ, 8),
           "ni": (READ_WRITE, 1), "niy": (READ_WRITE, 1), "oi": (READ_WRITE, 1),
           "oiy": (READ_WRITE, 1), "xi": (READ_WRITE, 1), "xiy": (READ_WRITE, 1),
           "asi": (READ_WRITE, 4), "alsi": (READ_WRITE, 4), "agsi": (READ_WRITE, 8),
           "algsi": (READ_WRITE, 8)}
S390_UPDATE = {"laa", "laag", "laal", "laalg", "lan", "lang", "lao", "laog", "lax", "laxg",
               "cs", "csy", "csg", "cds", "cdsy", "cdsg"}
S390_READ = set("a ag agf ah ahy al alg algf alc alcg ay aly s sg sgf sh shy sl slg slgf sly sy "
                "slb slbg m mfy mg mgh mh mhy ml mlg ms msc msg msgc msgf msy d dl dlg dsg "
                "dsgf n ng ny o og oy x xg xy c cg cgf cgh ch chy cy cl clg clgf cly ex ic icy "
                "icm icmy icmh adb aeb sdb seb mdb meeb ddb deb cdb ceb kdb keb sqdb sqeb madb "
                "maeb msdb mseb ldeb lxdb lxeb tcdb tceb".split())
S390_SIZES = by_name([
        ("l ly lt lrv lat st sty strv a ay s sy n ny o oy x xy c cy cl cly al aly sl sly m ms "
         "msy msc mfy d dl lgf llgf ltgf llgt agf sgf cgf clgf algf slgf msgf dsgf le ley ste "
         "stey lde aeb seb meeb deb ceb keb sqeb ldeb maeb mseb tceb laa laal lan lao lax cs csy "
         "lrl strl lgfrl llgfrl crl clrl cgfrl clgfrl", 4),
        ("lg ltg lrvg lgat stg strvg ag sg ng og xg cg clg alg slg msg msgc mlg dlg dsg mg alcg "
         "slbg ld ldy std stdy adb sdb mdb ddb cdb kdb sqdb madb msdb tcdb laag laalg lang laog "
         "laxg csg cds cdsy lgrl stgrl cgrl clgrl lxdb", 8),
        ("lh lhy lgh llh llgh sth sthy ah ahy sh shy ch chy mh mhy mgh cgh lrvh strvh lhrl "
         "lghrl llhrl llghrl sthrl chrl cghrl clhrl clghrl", 2),
        ("ic icy stc stcy llc llgc lb lgb", 1),
        ("lpq stpq cdsg vl vst", 16)])
S390_MULTIPLE = {"lm": 4, "lmy": 4, "lmh": 4, "stm": 4, "stmy": 4, "stmh": 4, "lmg": 8,
                 "stmg": 8, "vlm": 16, "vstm": 16}
S390_RELATIVE = re.compile(r"(l|ll|st|c|cl)(g|gf|h|gh|f)?rl$|exrl$|pfdrl$|larl$")
S390_MEMORY = re.compile(r"(?P<displacement>-?\d+)\((?:(?P<first>%?\w+)?,)?(?P<base>%?\w*)\)$")
S390_CALLS = {"brasl", "bras", "jasl", "jas", "basr", "balr", "bas", "bal"}


class S390:
    def parse(self, text):
        return parse(text, ("#",))

    def accesses(self, text):
        ins = self.parse(text)
        name, ops = ins.mnemonic, ins.operands
        if name in S390_NOT_MEMORY or name.startswith(("b", "j", "vlvg", "vlgv", "ves", "verll")):
            return []
        if S390_RELATIVE.match(name) and ops and number(ops[-1]) is not None:
            kind = (ADDRESS if name in S390_ADDRESS else WRITE if name.startswith("st")
                    else READ)
            return [Access(kind, absolute=number(ops[-1]), size=S390_SIZES.get(name))]
        if name in ("mvcl", "mvcle", "clcl", "clcle") and len(ops) >= 2:
            first = WRITE if name.startswith("mv") else READ
            return [Access(first, base=ops[0].lstrip("%")), Access(READ, base=ops[1].lstrip("%"))]
        found, length = [], None
        known = name in S390_SS or name in S390_SI or name in S390_SIZES or name in S390_MULTIPLE
        for at, operand in enumerate(ops):
            access, given = self.address(operand)
            if access is None and known and operand.isdigit() and self.slot(name, at, len(ops)):
                # D with neither index nor base: an address in the first 4 KiB.
                access = Access(None, absolute=int(operand))
            if access is None:
                continue
            # The second operand of mvc and its kin has the first one's length.
            length = given if given is not None else length
            found.append(access._replace(kind=self.kind(name, at),
                                         size=self.size(name, ops, length)))
        return found

    @staticmethod
    def address(operand):
        """D(X,B), D(B) or D(L,B) as (Access, length); (None, None) for another operand."""
        found = S390_MEMORY.match(operand)
        if not found:
            return None, None
        first, base = found.group("first"), s390_register(found.group("base"))
        displacement, length, index = int(found.group("displacement")), None, None
        if first is not None and first.startswith("%v"):
            return Access(None), None  # a vector of indexes
        if first is not None and first.startswith("%"):
            index = s390_register(first)
        elif first is not None:
            length = int(first)
        if base is None and index is None:
            return Access(None, absolute=displacement), length
        return Access(None, base, index, 1, displacement, None, None), length

    @staticmethod
    def slot(name, at, count):
        """Whether operand at (of count) is the memory operand of a known instruction."""
        if name in S390_SS:
            return at < 2
        if name in S390_SI:
            return at == 0
        return at == count - 1

    @staticmethod
    def kind(name, at):
        if name in S390_ADDRESS:
            return ADDRESS
        if name in S390_SS:
            return S390_SS[name][min(at, 1)]
        if name in S390_SI:
            return S390_SI[name][0]
        if name in S390_UPDATE:
            return READ_WRITE
        if name.startswith(("st", "vst")):
            return WRITE
        if name.startswith(("l", "vl")) or name in S390_READ:
            return READ
        return READ_WRITE

    @staticmethod
    def size(name, ops, length):
        if name in S390_ADDRESS:
            return None
        if length is not None:
            return length
        if name in S390_SI:
            return S390_SI[name][1]
        if name in S390_MULTIPLE and len(ops) == 3:
            first, last = s390_number(ops[0]), s390_number(ops[1])
            if first is not None and last is not None:
                return ((last - first) % 16 + 1) * S390_MULTIPLE[name]
            return None
        return S390_SIZES.get(name)

    def call(self, text):
        ins = self.parse(text)
        if ins.mnemonic not in S390_CALLS:
            return False, None
        if ins.mnemonic in ("brasl", "bras", "jasl", "jas") and len(ins.operands) == 2:
            return True, number(ins.operands[1])
        return True, None


def s390_register(text):
    """A base or index as gdb names it; register 0 there means none."""
    name = (text or "").lstrip("%")
    return None if name in ("", "0", "r0") else name


def s390_number(text):
    found = re.match(r"%[rv](\d+)$", text)
    return int(found.group(1)) if found else None


# ---- the targets -------------------------------------------------------------

TARGETS = {"x86-64": X86(8, ("rsi", "rdi")), "i386": X86(4, ("esi", "edi")),
           "windows-x86": X86(4, ("esi", "edi")), "aarch64": AArch64(), "armhf": Arm(),
           "s390x": S390()}


def _target(arch_key):
    try:
        return TARGETS[arch_key]
    except (KeyError, TypeError):
        raise ValueError("show-copies reads no instructions of %r" % (arch_key,)) from None
