"""Where each target's calling convention puts a routine's arguments and its
result, from the routine's declared parameters: which registers, which
stack words, or which register holds the address of a copy.

travel.py names a place only where this module puts the argument and the
run's bytes there are the argument's: two registers that hold the same
bytes by chance then do not make a false story. Where this module cannot
tell (a parameter of a kind it does not place), it says None, and travel.py
says only what the bytes show.

A parameter as the recording describes it (a FORMAL):
  {"name", "kind": "integer" | "pointer" | "float" | "record" | "other",
   "size", "align", "by": "value" | "address" (the routine gets its address),
   "scalars": for a record, [[offset, size, "integer" | "float"], ...], its
   fields flattened, arrays element by element, a union's members over one
   another ("union": true then)}
A place: {"registers": [[name, bytes], ...]} in the order the record's bytes
fill them, {"stack": offset from the stack pointer at the routine's entry},
both (a record split between registers and the stack), {"address": place
words} (a copy passed by its address), or {"none": True} (nothing passes)."""

# How far from the stack pointer a call's frames reach, at the most: the
# stack words read at a moment, and the addresses taken to lie in a frame.
STACK_MOST = 1 << 16
X86_64_INTEGER = ["rdi", "rsi", "rdx", "rcx", "r8", "r9"]
AARCH64_INTEGER = ["x%d" % i for i in range(8)]
ARM_INTEGER = ["r0", "r1", "r2", "r3"]
S390X_INTEGER = ["r2", "r3", "r4", "r5", "r6"]
S390X_FLOAT = ["f0", "f2", "f4", "f6"]


def on_stack_at(offset):
    """A stack word's place in words, as travel.py names it."""
    return "on the stack at sp" + ("+%d" % offset if offset else "")


class Unplaced(Exception):
    """A parameter of a kind that this module does not place."""


class Stack:
    """The stack words that arguments are passed in, from start on: each
    argument at its alignment (at least a slot, at most most), taking whole
    slots."""

    def __init__(self, start, slot, most=None):
        self.start, self.at, self.slot, self.most = start, start, slot, most

    def place(self, formal):
        # Aligned as the stack pointer was at the call: start is where the
        # arguments begin, past what the call itself pushed.
        align = max(self.slot, formal["align"])
        align = min(align, self.most) if self.most else align
        self.at = self.start + round_up(self.at - self.start, align)
        place = {"stack": self.at}
        self.at += round_up(formal["size"], self.slot)
        return place


def natural_align(formal):
    """A record's alignment as its fields give it, without an alignas of its
    own: what the Arm conventions round registers by."""
    if formal.get("scalars") is None:
        return formal["align"]
    return max([size for _, size, _ in formal["scalars"]] + [1])


def round_up(value, to):
    return -(-value // to) * to


def scalars_of(formal):
    """A record's scalars; a record passed as its bytes must say them."""
    if formal.get("scalars") is None:
        raise Unplaced(formal["name"])
    return formal["scalars"]


def floats_of(formal):
    """The size of each float of a record made only of 1 to 4 floats of one
    size (an Arm homogeneous aggregate), or None."""
    scalars = scalars_of(formal)
    if formal.get("union"):
        # Its members lie over one another: how many floats it holds is not
        # counted here.
        if any(kind == "float" for _, _, kind in scalars):
            raise Unplaced(formal["name"])
        return None
    sizes = {size for _, size, kind in scalars}
    if 1 <= len(scalars) <= 4 and len(sizes) == 1 and \
            all(kind == "float" for _, _, kind in scalars):
        return sizes.pop()
    return None


def float_pieces(arch, formal):
    """How this machine passes a record (as its bytes) that goes in part in
    its floating-point registers: on x86-64 the class of each eightbyte, on
    Arm the size of each of its floats; None where none of it goes there, or
    where this module cannot tell."""
    try:
        if arch == "x86-64":
            classes = x86_64_classes(formal)
            return classes if "sse" in classes and "memory" not in classes else None
        if arch in ("aarch64", "armhf"):
            size = floats_of(formal)
            return None if size is None else [size] * len(formal["scalars"])
    except Unplaced:
        pass
    return None


def register_name(kind, size, number):
    """An Arm floating-point register by the size it carries."""
    return {4: "s", 8: "d", 16: "v"}[size] + str(number) if kind == "aarch64" else \
        {4: "s", 8: "d"}[size] + str(number)


# ---- x86-64 -------------------------------------------------------------------

def x86_64_classes(formal):
    """The class of each eightbyte of a record: "integer" or "sse"; "memory"
    where it goes on the stack, or [] where nothing of it is passed."""
    size = formal["size"]
    if size > 16:
        return ["memory"]
    scalars = scalars_of(formal)
    if not scalars:
        return []
    classes = []
    for start in range(0, size, 8):
        inside = [(offset, part, kind) for offset, part, kind in scalars
                  if offset < start + 8 and start < offset + part]
        if not inside:
            classes.append("none")      # padding only: it is not passed
            continue
        for offset, part, kind in inside:
            if (kind == "float" and part > 8) or offset % part:
                return ["memory"]       # a long double (x87), or a field out of line
        classes.append("sse" if all(kind == "float" for _, _, kind in inside)
                       else "integer")
    return classes


def x86_64(formals, returned, trivial):
    integer, sse = list(X86_64_INTEGER), ["xmm%d" % i for i in range(8)]
    on_stack = Stack(8, 8).place
    places = {}
    result = None
    if returned is not None and returned["kind"] == "record":
        result = x86_64_result(returned, trivial)
        if "hidden" in result:
            integer.pop(0)

    for formal in formals:
        kind = formal["kind"]
        if formal["by"] == "address" or kind in ("integer", "pointer"):
            if kind not in ("record", "integer", "pointer") or formal["by"] != "address" and \
                    formal["size"] > 8:
                raise Unplaced(formal["name"])
            places[formal["name"]] = address_place(integer.pop(0) if integer else None,
                                                   on_stack, formal)
        elif kind == "float":
            if formal["size"] > 8:
                places[formal["name"]] = on_stack(formal)
            elif sse:
                places[formal["name"]] = {"registers": [[sse.pop(0), formal["size"]]]}
            else:
                places[formal["name"]] = on_stack(formal)
        elif kind == "record":
            classes = x86_64_classes(formal)
            if not classes:
                places[formal["name"]] = {"none": True}
                continue
            wanted_int = classes.count("integer")
            wanted_sse = classes.count("sse")
            if "memory" in classes or wanted_int > len(integer) or wanted_sse > len(sse):
                places[formal["name"]] = on_stack(formal)
                continue
            places[formal["name"]] = {"registers": eightbytes(classes, formal["size"],
                                                              integer, sse)}
        else:
            raise Unplaced(formal["name"])
    return places, result


def address_place(register, on_stack, formal):
    if formal["by"] == "address":
        if register is not None:
            return {"address": "in " + register}
        place = on_stack({"size": 8, "align": 8})
        return {"address": on_stack_at(place["stack"])}
    if register is not None:
        return {"registers": [[register, formal["size"]]]}
    return on_stack(formal)


def x86_64_result(returned, trivial):
    classes = x86_64_classes(returned)
    if not trivial or "memory" in classes:
        return {"hidden": "in rdi"}
    if not classes:
        return {"none": True}
    return {"registers": eightbytes(classes, returned["size"], ["rax", "rdx"],
                                    ["xmm0", "xmm1"])}


def eightbytes(classes, size, integer, sse):
    """The register of each eightbyte by its class, from the registers left;
    an eightbyte of padding as [None, its size]: no register carries it."""
    pieces = []
    for number, kind_of in enumerate(classes):
        part = min(8, size - 8 * number)
        if kind_of == "none":
            pieces.append([None, part])
        else:
            pieces.append([(integer if kind_of == "integer" else sse).pop(0), part])
    return pieces


# ---- 64-bit Arm ---------------------------------------------------------------

def aarch64(formals, returned, trivial):
    integer = list(AARCH64_INTEGER)
    vector = 0
    on_stack = Stack(0, 8).place
    places = {}
    result = None
    if returned is not None and returned["kind"] == "record":
        size = floats_of(returned) if trivial else None
        words = -(-returned["size"] // 8)
        if not trivial or (size is None and returned["size"] > 16):
            result = {"hidden": "in x8"}
        elif size is not None:
            result = {"registers": [[register_name("aarch64", size, i), size]
                                    for i in range(len(returned["scalars"]))]}
        else:
            result = {"registers": [["x%d" % i, min(8, returned["size"] - 8 * i)]
                                    for i in range(words)]}

    for formal in formals:
        kind, size = formal["kind"], formal["size"]
        if formal["by"] == "address" or kind in ("integer", "pointer"):
            if formal["by"] != "address" and (size > 8 or kind not in ("integer", "pointer")):
                raise Unplaced(formal["name"])
            places[formal["name"]] = address_place(integer.pop(0) if integer else None,
                                                   on_stack, formal)
        elif kind == "record" and size > 16 and (formal.get("scalars") is None or
                                                 floats_of(formal) is None):
            # The caller passes the address of a copy of its own.
            places[formal["name"]] = address_place(integer.pop(0) if integer else None,
                                                   on_stack, dict(formal, by="address"))
        elif kind == "float" or (kind == "record" and floats_of(formal) is not None):
            part = size if kind == "float" else floats_of(formal)
            count = 1 if kind == "float" else len(formal["scalars"])
            if part not in (4, 8, 16):
                raise Unplaced(formal["name"])
            if vector + count <= 8:
                places[formal["name"]] = {"registers": [
                    [register_name("aarch64", part, vector + i), part] for i in range(count)]}
                vector += count
            else:
                vector = 8
                places[formal["name"]] = on_stack(formal)
        elif kind == "record":
            words = -(-size // 8)
            if natural_align(formal) >= 16 and (8 - len(integer)) % 2:
                integer.pop(0)
            if words <= len(integer):
                places[formal["name"]] = {"registers": [
                    [integer.pop(0), min(8, size - 8 * i)] for i in range(words)]}
            else:
                integer = []
                places[formal["name"]] = on_stack(formal)
        else:
            raise Unplaced(formal["name"])
    return places, result


# ---- 32-bit Arm, hard float ---------------------------------------------------

def armhf(formals, returned, trivial):
    core = 0            # the next core register, r0 to r3
    free = [True] * 16  # s0 to s15; d(n) is s(2n) and s(2n+1)
    vfp_done = False    # once a float went on the stack, no later one is back-filled
    stack = Stack(0, 4, 8)
    on_stack = stack.place
    places = {}
    result = None
    if returned is not None and returned["kind"] == "record":
        size = floats_of(returned) if trivial else None
        if trivial and size in (4, 8):
            result = {"registers": [[register_name("armhf", size, i), size]
                                    for i in range(len(returned["scalars"]))]}
        elif trivial and returned["size"] <= 4:
            result = {"registers": [["r0", returned["size"]]]}
        else:
            result = {"hidden": "in r0"}
            core = 1

    def vfp(part, count):
        width = part // 4
        for first in range(0, 16 - width * count + 1, width):
            if all(free[first:first + width * count]):
                for at in range(first, first + width * count):
                    free[at] = False
                return [[register_name("armhf", part, first // width + i), part]
                        for i in range(count)]
        return None

    for formal in formals:
        kind, size = formal["kind"], formal["size"]
        name = formal["name"]
        floats = floats_of(formal) if kind == "record" and formal["by"] != "address" else None
        if formal["by"] != "address" and (kind == "float" or floats is not None):
            part = size if kind == "float" else floats
            count = 1 if kind == "float" else len(formal["scalars"])
            if part not in (4, 8):
                raise Unplaced(name)
            pieces = None if vfp_done else vfp(part, count)
            if pieces is not None:
                places[name] = {"registers": pieces}
            else:
                vfp_done = True
                free = [False] * 16
                places[name] = on_stack(formal)
            continue
        if formal["by"] == "address":
            words, align = 1, 4
        elif kind in ("integer", "pointer", "record"):
            words = -(-size // 4)
            align = natural_align(formal) if kind == "record" else formal["align"]
        else:
            raise Unplaced(name)
        if align >= 8 and core % 2:
            core += 1
        if core + words <= 4:
            registers = ["r%d" % (core + i) for i in range(words)]
            core += words
            if formal["by"] == "address":
                places[name] = {"address": "in " + registers[0]}
            else:
                places[name] = {"registers": [[r, min(4, size - 4 * i)]
                                              for i, r in enumerate(registers)]}
        elif core < 4 and stack.at == 0 and kind == "record" and formal["by"] != "address":
            registers = ["r%d" % i for i in range(core, 4)]
            core = 4
            places[name] = {"registers": [[r, 4] for r in registers], "stack": 0}
            stack.at = round_up(size - 4 * len(registers), 4)
        else:
            core = 4
            if formal["by"] == "address":
                place = on_stack({"size": 4, "align": 4})
                places[name] = {"address": on_stack_at(place["stack"])}
            else:
                places[name] = on_stack(formal)
    return places, result


# ---- s390x --------------------------------------------------------------------

def s390x(formals, returned, trivial):
    integer, floats = list(S390X_INTEGER), list(S390X_FLOAT)
    stack = 160
    places = {}
    result = None
    if returned is not None and returned["kind"] == "record":
        result = {"hidden": "in r2"}
        integer.pop(0)

    def slot(size):
        """A stack word; a value shorter than it lies at its end (big-endian)."""
        nonlocal stack
        place = {"stack": stack + 8 - size}
        stack += 8
        return place

    for formal in formals:
        kind, size, name = formal["kind"], formal["size"], formal["name"]
        scalars = (formal.get("scalars") or []) if kind == "record" else []
        alone = kind == "record" and len(scalars) == 1 and scalars[0][2] == "float" and \
            scalars[0][1] == size and size in (4, 8)
        if formal["by"] == "address" or (kind == "record" and not alone and
                                         size not in (1, 2, 4, 8)):
            # Passed by the address of a copy that the caller makes.
            places[name] = {"address": "in " + integer.pop(0)} if integer else \
                {"address": on_stack_at(slot(8)["stack"])}
        elif kind == "float" or alone:
            if size not in (4, 8):
                raise Unplaced(name)
            # A float lies in the high half of its register.
            places[name] = {"registers": [[floats.pop(0), size]], "high": True} if floats \
                else slot(size)
        elif kind in ("integer", "pointer", "record") and size <= 8:
            places[name] = {"registers": [[integer.pop(0), size]]} if integer else slot(size)
        else:
            raise Unplaced(name)
    return places, result


# ---- 32-bit x86 -----------------------------------------------------------------

def x86(formals, returned, trivial, windows):
    stack = 4
    result = None
    # A member function on Windows (thiscall) takes this in ecx; with a
    # hidden pointer, that goes in ecx, and this on the stack.
    member = windows and bool(formals) and formals[0]["name"] in ("this", "__closure")
    places = {}
    if returned is not None and returned["kind"] == "record":
        if trivial and windows and returned["size"] in (1, 2, 4, 8):
            result = {"registers": [["eax", min(4, returned["size"])]] +
                      ([["edx", 4]] if returned["size"] == 8 else [])}
        elif member:
            result = {"hidden": "in ecx"}
            member = False
        else:
            result = {"hidden": "on the stack at sp+4"}
            stack = 8
    if member:
        places["this"] = {"registers": [["ecx", 4]]}
        formals = formals[1:]
    for formal in formals:
        if formal["by"] == "address":
            places[formal["name"]] = {"address": on_stack_at(stack)}
            stack += 4
            continue
        if formal["kind"] not in ("integer", "pointer", "float", "record"):
            raise Unplaced(formal["name"])
        places[formal["name"]] = {"stack": stack}
        stack += round_up(formal["size"], 4)
    return places, result


def assign(arch, formals, returned, trivial=True):
    """(places, result): each formal's place by name, and the result's place
    (or "hidden": the place of the address it is written to), None for a
    result that is not a record. trivial: whether the result's record is
    copied as its bytes; one that is not always goes back through memory.
    Raises Unplaced."""
    if arch == "x86-64":
        return x86_64(formals, returned, trivial)
    if arch == "aarch64":
        return aarch64(formals, returned, trivial)
    if arch == "armhf":
        return armhf(formals, returned, trivial)
    if arch == "s390x":
        return s390x(formals, returned, trivial)
    if arch in ("i386", "windows-x86"):
        return x86(formals, returned, trivial, arch == "windows-x86")
    raise Unplaced(arch)


def places(arch, formals, returned, trivial=True):
    """assign's answer, or (None, None) where it cannot place a parameter."""
    try:
        return assign(arch, formals, returned, trivial)
    except Unplaced:
        return None, None
