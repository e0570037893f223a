"""The part that runs inside gdb's Python: it reads one run and writes it as JSON.

It stops the program at six places, all found from the program itself:
  the call    main's instruction that calls modify_by_value      (moment "before")
  entry       the routine's first instruction, before its prologue
  arrived     the routine's first line, once the prologue has run  (moment "arrived")
  leaving     the first instruction of its last statement's line  (moment "returning")
  back        main's instruction right after the call
  stored      the first instruction of main's next line          (moment "after")
and writes what it read there to the result file that the configuration names.
It judges nothing: what it cannot read, it says in "refusal" and stops.
The JSON it writes is described in model.py.
"""

import json
import os
import re
import shlex

import gdb

CHAR_NAMES = ("char", "signed char", "unsigned char", "char8_t")
INT8_NAMES = ("int8_t", "uint8_t", "std::int8_t", "std::uint8_t")
MAX_DEPTH = 4          # nested records deeper than this are shown as bytes
MAX_ELEMENTS = 16      # array elements walked one by one; the rest as bytes
TEXT_BOUND = 32        # bytes read through a pointer at the most
INLINED = "main never calls modify_by_value: the optimiser inlined the routine into main, " \
    "so there is no copy to see (build it with -O0 -g)"


class Refusal(Exception):
    """Something that makes the run impossible to show truthfully."""


def execute(command):
    return gdb.execute(command, to_string=True)


def unsigned(value):
    return int(value) & ((1 << (8 * value.type.sizeof)) - 1)


# ---- the record's layout, from the debug information ----------------------

def is_char(type_):
    type_ = type_.strip_typedefs()
    return type_.code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR) and type_.sizeof == 1 \
        and (type_.name or "") in CHAR_NAMES


def is_signed(type_):
    try:
        return bool(type_.is_signed)
    except (AttributeError, ValueError):
        return "unsigned" not in (type_.name or "")


def pointer_target(type_):
    target = type_.target().strip_typedefs()
    if is_char(target):
        return {"kind": "text", "size": 1, "type": str(type_.target())}
    if target.code == gdb.TYPE_CODE_VOID or target.sizeof == 0:
        return {"kind": "unknown", "size": 0, "type": str(type_.target())}
    return {"kind": "object", "size": target.sizeof, "type": str(type_.target())}


def is_empty(type_):
    """A record with no data in it or in its bases, such as an allocator (one
    that is only declared has size 0: that says nothing of its data)."""
    type_ = type_.strip_typedefs()
    return type_.code == gdb.TYPE_CODE_STRUCT and type_.sizeof > 0 and \
        all(is_empty(field.type) for field in type_.fields() if hasattr(field, "bitpos"))


def leaves(declared, path, offset, depth):
    """The record's leaves in declaration order: each a part with a path,
    an offset and a size, and a kind saying how to read its bytes."""
    type_ = declared.strip_typedefs()
    code = type_.code
    leaf = {"path": path, "offset": offset, "size": type_.sizeof, "type": str(type_)}
    if is_empty(type_):
        # An empty base shares its address with the next part, and holds
        # nothing: it takes no bytes of the record.
        return [dict(leaf, size=0, kind="bytes")]
    if code == gdb.TYPE_CODE_STRUCT and type_.sizeof == 0:
        raise Refusal("the debug information declares the type of %s, %s, but does not lay "
                      "it out (Clang leaves out the standard library's types: build with "
                      "-fstandalone-debug)" % (path or "person", type_))
    if code == gdb.TYPE_CODE_STRUCT and depth < MAX_DEPTH:
        parts = []
        for field in type_.fields():
            if not hasattr(field, "bitpos"):
                continue        # a static member lives elsewhere
            name = field.name or "<anonymous>"
            if field.is_base_class:
                name = "<%s>" % name
            elif field.artificial:
                name = "<%s>" % name
            sub = "%s.%s" % (path, name) if path else name
            start = offset + field.bitpos // 8
            if field.bitsize:
                end = offset + (field.bitpos + field.bitsize + 7) // 8
                parts.append({"path": sub, "offset": start, "size": end - start,
                              "type": str(field.type), "kind": "bits"})
            else:
                parts.extend(leaves(field.type, sub, start, depth + 1))
        return parts
    if code == gdb.TYPE_CODE_ARRAY:
        element = type_.target().strip_typedefs()
        low, high = type_.range()
        count = high - low + 1
        if is_char(element):
            return [dict(leaf, kind="chars")]
        if element.sizeof == 0 or count <= 0:
            return [dict(leaf, kind="bytes")]
        parts = []
        for i in range(min(count, MAX_ELEMENTS)):
            parts.extend(leaves(element, "%s[%d]" % (path, i), offset + i * element.sizeof,
                                depth + 1))
        if count > MAX_ELEMENTS:
            rest = offset + MAX_ELEMENTS * element.sizeof
            parts.append({"path": "%s[%d..%d]" % (path, MAX_ELEMENTS, count - 1),
                          "offset": rest, "size": offset + type_.sizeof - rest,
                          "type": str(element), "kind": "bytes"})
        return parts
    if code == gdb.TYPE_CODE_PTR or code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
        if type_.target().strip_typedefs().code == gdb.TYPE_CODE_FUNC:
            return [dict(leaf, kind="function-pointer")]
        return [dict(leaf, kind="pointer", target=pointer_target(type_))]
    if code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR, gdb.TYPE_CODE_ENUM):
        if is_char(type_) and (declared.unqualified().name or "") not in INT8_NAMES \
                and type_.name == "char":
            return [dict(leaf, kind="char")]
        return [dict(leaf, kind="int", signed=is_signed(type_))]
    if code == gdb.TYPE_CODE_BOOL:
        return [dict(leaf, kind="bool")]
    if code == gdb.TYPE_CODE_FLT:
        return [dict(leaf, kind="float")]
    if code == gdb.TYPE_CODE_UNION:
        return [dict(leaf, kind="union")]
    return [dict(leaf, kind="bytes")]


# ---- memory ----------------------------------------------------------------

def read_memory(address, size):
    return bytes(gdb.selected_inferior().read_memory(address, size))


def try_read(address, size):
    """The bytes at address, as many as can be read up to size, or None."""
    if address == 0 or size <= 0:
        return None
    try:
        return read_memory(address, size)
    except (gdb.MemoryError, gdb.error, OverflowError):
        pass
    data = b""
    for at in range(address, address + size):
        try:
            data += read_memory(at, 1)
        except (gdb.MemoryError, gdb.error, OverflowError):
            break
    return data or None


def read_pointee(address, target):
    if target["kind"] == "unknown":
        return {"address": address, "bytes": None, "error": "it points at %s" % target["type"]}
    if address == 0:
        return {"address": 0, "bytes": None, "error": "a null pointer"}
    size = TEXT_BOUND if target["kind"] == "text" else min(target["size"], TEXT_BOUND)
    data = try_read(address, size)
    if data is None:
        return {"address": address, "bytes": None, "error": "cannot read memory there"}
    if target["kind"] == "text" and b"\0" in data:
        data = data[:data.index(b"\0") + 1]
    return {"address": address, "bytes": data.hex(), "error": None}


# ---- the program's places ---------------------------------------------------

def function_symbol(name):
    symbol = gdb.lookup_global_symbol(name)
    if symbol is None:
        try:
            symbol = gdb.lookup_static_symbol(name)
        except AttributeError:
            symbol = None
    if symbol is None or symbol.type is None or \
            symbol.type.strip_typedefs().code != gdb.TYPE_CODE_FUNC:
        raise Refusal("the program has no function %s in its debug information" % name)
    return symbol


def function_range(symbol):
    """The addresses of the function's whole code: the block just inside its
    file's, for the innermost block at its start can be a function inlined
    into it (printf's fortified wrapper, say) or a lexical block."""
    block = gdb.block_for_pc(int(symbol.value().address))
    while block is not None and block.superblock is not None and \
            not (block.superblock.is_static or block.superblock.is_global):
        block = block.superblock
    if block is None or block.function is None:
        raise Refusal("gdb finds no code for %s" % symbol.name)
    return block.start, block.end


def line_starts(symbol, start, end):
    """(address, line) of each statement start in [start, end), by address."""
    table = symbol.symtab.linetable()
    found = sorted((entry.pc, entry.line) for entry in table
                   if start <= entry.pc < end and entry.line > 0)
    return found


def is_closing_brace(symbol, line):
    """Whether the routine's line holds its closing brace, by the source where
    gdb finds it, or else by the compiler: GCC gives the epilogue the brace's
    line always, Clang only where the routine has cleanups or several returns
    (else the return statement's)."""
    try:
        with open(symbol.symtab.fullname(), encoding="latin-1") as file:
            return file.read().splitlines()[line - 1].strip().startswith("}")
    except (OSError, IndexError):
        producer = getattr(symbol.symtab, "producer", None) or ""
        return producer.startswith("GNU ")


def refuse_optimised(symbol):
    """GCC writes its options into the debug information: an -O other than -O0
    means the records need not be where the source says, when it says. The
    last -O given is the one that counts, as for GCC itself."""
    producer = getattr(symbol.symtab, "producer", None) or ""
    levels = re.findall(r"(?:^|\s)(-O\S*)", producer)
    if levels and levels[-1] != "-O0":
        raise Refusal("the program was compiled with %s: the optimiser moves records and code, so "
                      "show-copies reads unoptimised builds only (-O0 -g)"
                      % levels[-1])


def inlined_into(arch, main):
    """Whether the optimiser put a copy of modify_by_value's code into main."""
    start, end = function_range(main)
    for instruction in arch.disassemble(start, end - 1):
        # Out through every enclosing block: lexical blocks, and functions
        # inlined into the routine's own inlined code (printf's fortified
        # wrapper), lie between an instruction and the routine.
        block = gdb.block_for_pc(instruction["addr"])
        while block is not None and not (block.is_global or block.is_static):
            if block.function is not None and block.function.name.startswith("modify_by_value"):
                return True
            block = block.superblock
    return False


def find_routine(arch, main):
    """modify_by_value's symbol; a routine the optimiser put into main has none."""
    try:
        return function_symbol("modify_by_value")
    except Refusal:
        if inlined_into(arch, main):
            raise Refusal(INLINED)
        raise


def find_places(arch, main, routine):
    main_start, main_end = function_range(main)
    routine_start, routine_end = function_range(routine)
    target = re.compile(r"\b0x0*%x\b" % routine_start)
    calls = [i for i in arch.disassemble(main_start, main_end - 1)
             if target.search(i["asm"])]
    if not calls:
        if inlined_into(arch, main):
            raise Refusal(INLINED)
        raise Refusal("main's code has no call to modify_by_value: the compiler left it out, "
                      "or main calls it through a pointer")
    if len(calls) > 1:
        raise Refusal("main calls modify_by_value %d times; show-copies follows one call"
                      % len(calls))
    call = calls[0]["addr"]
    back = call + calls[0]["length"]
    # boy2 is stored once the call's line is done: where the next line of the
    # source begins. Optimised code mixes lines, and exception paths come
    # last, so neither the next address nor the call line's last one tells.
    call_line = gdb.find_pc_line(call).line
    after = [(pc, line) for pc, line in line_starts(main, back, main_end) if line > call_line]
    if not after:
        raise Refusal("gdb finds no line of main after the call")
    next_line = min(line for pc, line in after)
    stored = min(pc for pc, line in after if line == next_line)
    routine_lines = line_starts(routine, routine_start, routine_end)
    if not routine_lines:
        raise Refusal("gdb finds no lines of modify_by_value")
    # p is read as the last statement starts, for "return p;" may move from
    # p (a parameter may be moved from), and a move constructor empties it.
    lines = sorted(set(line for pc, line in routine_lines))
    last_line = lines[-1]
    if len(lines) > 1 and is_closing_brace(routine, last_line):
        last_line = lines[-2]
    leaving = [pc for pc, line in routine_lines if line == last_line and pc > routine_start]
    if not leaving:
        raise Refusal("gdb finds no last line in modify_by_value to stop at")
    # gdb's own breakpoint on a function goes here too: past the prologue,
    # which has stored the arguments it got in registers.
    arrived = [pc for pc, line in routine_lines if pc > routine_start]
    if not arrived:
        raise Refusal("gdb finds no first line in modify_by_value to stop at")
    return {"call": call, "entry": routine_start, "arrived": arrived[0],
            "leaving": leaving[0], "back": back,
            "stored": stored}


# ---- one stop ----------------------------------------------------------------

class Run:
    def __init__(self, config):
        self.config = config
        self.ended = None
        self.person = None
        self.layout = None
        gdb.events.exited.connect(self.on_exit)

    def on_exit(self, event):
        if hasattr(event, "exit_code"):
            self.ended = {"how": "exited", "status": int(event.exit_code)}
        else:
            self.ended = {"how": "exited", "status": None}

    def go(self, command):
        """Runs the program on to its next stop; returns the pc, or None once it has ended."""
        self.ended = None
        execute(command)
        if self.ended is not None or not gdb.selected_inferior().threads():
            if self.ended is None:
                self.ended = {"how": "exited", "status": None}
            return None
        pc = int(gdb.selected_frame().pc())
        if pc not in self.stops.values():
            signal = self.signal_name()
            if signal:
                self.ended = {"how": "signal", "signal": signal, "pc": pc}
        return pc

    def signal_name(self):
        try:
            text = execute("info program")
        except gdb.error:
            return None
        match = re.search(r"signal (SIG\w+)", text)
        return match.group(1) if match else None

    def reach(self, place, what):
        if self.at == self.stops[place]:
            return      # two places at one address, as when the call ends main's line
        pc = self.at = self.go("continue")
        if pc == self.stops[place]:
            return
        if pc is None:
            raise Refusal("the program %s %s" % (self.how_it_ended(), what))
        function = gdb.selected_frame().function()
        where = function.print_name if function else "0x%x" % pc
        if self.ended and self.ended["how"] == "signal":
            raise Refusal("the program was stopped by %s in %s %s"
                          % (self.ended["signal"], where, what))
        raise Refusal("the program stopped in %s %s" % (where, what))

    def how_it_ended(self):
        if self.ended and self.ended.get("status") is not None:
            return "exited with status %d" % self.ended["status"]
        return "ended"

    def record(self, name, where):
        frame = gdb.selected_frame()
        try:
            value = frame.read_var(name)
        except ValueError:
            raise Refusal("there is no variable %s %s" % (name, where))
        if value.type.strip_typedefs().code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            value = value.referenced_value()
        if value.type.strip_typedefs().tag != self.person.tag:
            raise Refusal("%s %s is a %s, not a %s" % (name, where, value.type, self.person))
        if value.is_optimized_out or value.address is None:
            raise Refusal("the optimiser keeps %s out of memory %s (gdb reads it as "
                          "<optimized out>): build the program with -O0 -g" % (name, where))
        address = int(value.address)
        data = read_memory(address, self.person.sizeof)
        pointees = {}
        for leaf in self.layout:
            if leaf["kind"] == "pointer":
                raw = data[leaf["offset"]:leaf["offset"] + leaf["size"]]
                pointer = int.from_bytes(raw, self.config["endian"])
                pointees[leaf["path"]] = read_pointee(pointer, leaf["target"])
        return {"variable": name, "address": address, "bytes": data.hex(),
                "pointees": pointees}

    def registers(self, names):
        frame = gdb.newest_frame()
        values = {}
        for name in names:
            try:
                values[name] = unsigned(frame.read_register(name))
            except (gdb.error, ValueError):
                pass
        return values

    def registers_and_memory(self, names, stack_bytes):
        sp_name = self.config["registers"]["sp"]
        registers = self.registers(names + [sp_name])
        sp = registers.get(sp_name)
        if sp is None:
            raise Refusal("gdb cannot read the stack pointer %s" % sp_name)
        stack = try_read(sp, stack_bytes) or b""
        return {"pc": int(gdb.newest_frame().pc()), "sp": sp, "registers": registers,
                "stack": stack.hex()}

    def memory_at(self, addresses):
        found = {}
        for address in sorted(addresses):
            data = try_read(address, self.person.sizeof)
            if data is not None and len(data) == self.person.sizeof:
                found["0x%x" % address] = data.hex()
        return found

    def candidates(self, facts):
        """Every value at the routine's entry that may be an address: the argument
        registers and the words on the stack."""
        word = self.config["word"]
        stack = bytes.fromhex(facts["stack"])
        values = set(v for k, v in facts["registers"].items())
        for at in range(0, len(stack) - word + 1, word):
            values.add(int.from_bytes(stack[at:at + word], self.config["endian"]))
        return set(v for v in values if v >= 4096)

    def read(self):
        config = self.config
        try:
            main = function_symbol("main")
        except Refusal:
            raise Refusal("the program has no debug information for main: build it with -g "
                          "(the dev preset does)")
        refuse_optimised(main)
        try:
            self.person = gdb.lookup_type("person").strip_typedefs()
        except gdb.error:
            raise Refusal("the program's debug information has no type named person")
        if self.person.code != gdb.TYPE_CODE_STRUCT:
            raise Refusal("person in this program is not a record (struct or class)")
        self.layout = leaves(self.person, "", 0, 0)
        out = {"version": 1, "record": {"name": str(self.person), "size": self.person.sizeof,
                                        "leaves": self.layout}}

        self.stops = {}
        self.at = None
        first = gdb.Breakpoint("main", internal=True, temporary=True)
        first.silent = True
        try:
            if config["start"] == "run":
                # The program's own output goes to files, apart from gdb's words.
                pc = self.go("run >%s 2>%s </dev/null"
                             % (shlex.quote(config["output"]), shlex.quote(config["errors"])))
            else:
                execute(config["start"])
                pc = self.go("continue")
        except gdb.error as error:
            raise Refusal("gdb could not start the program: %s" % str(error).strip())
        if pc is None:
            raise Refusal("the program %s before main" % self.how_it_ended())
        function = gdb.selected_frame().function()
        if function is None or function.name != main.name:
            raise Refusal("the program did not stop in main (it stopped at 0x%x)" % pc)

        arch = gdb.selected_frame().architecture()
        routine = find_routine(arch, main)
        refuse_optimised(routine)
        out["target"] = {"arch": arch.name(), "endian": config["endian"],
                         "word": config["word"]}
        self.stops = find_places(arch, main, routine)
        self.breakpoints = []
        for address in self.stops.values():
            breakpoint = gdb.Breakpoint("*0x%x" % address, internal=True)
            breakpoint.silent = True
            self.breakpoints.append(breakpoint)
        out["places"] = self.stops
        regs = config["registers"]
        size = self.person.sizeof
        stack_bytes = min(512, 64 + 4 * size)

        self.reach("call", "before it called modify_by_value")
        main_frame = gdb.selected_frame()
        caller = main_frame.older()
        main_sp = unsigned(main_frame.read_register(regs["sp"]))
        main_top = unsigned(caller.read_register(regs["sp"])) if caller is not None else None
        before = self.record("boy", "in main before the call")
        out["frames"] = {"main": {"sp": main_sp, "top": main_top}}

        self.reach("entry", "before modify_by_value started")
        entry = self.registers_and_memory(regs["arguments"], stack_bytes)
        addresses = self.candidates(entry)
        entry["memory"] = self.memory_at(addresses)

        self.reach("arrived", "before modify_by_value's first line")
        arrived = self.record("p", "in modify_by_value")

        self.reach("leaving", "before modify_by_value returned")
        returning = self.record("p", "in modify_by_value")

        self.reach("back", "before modify_by_value returned to main")
        back = self.registers_and_memory(regs["results"], stack_bytes)
        back["memory"] = self.memory_at(addresses)

        self.reach("stored", "before main stored boy2")
        after = [self.record("boy", "in main after the call"),
                 self.record("boy2", "in main after the call")]
        out["moments"] = [
            {"name": "before", "function": "main", "when": "before the call",
             "records": [before]},
            {"name": "arrived", "function": "modify_by_value", "when": "as p arrived",
             "records": [arrived]},
            {"name": "returning", "function": "modify_by_value", "when": "before it returns",
             "records": [returning]},
            {"name": "after", "function": "main", "when": "after the call",
             "records": after},
        ]
        out["travel"] = {"entry": entry, "back": back}

        # Let the program write the rest of its lines and end.
        for breakpoint in self.breakpoints:
            breakpoint.delete()
        self.stops = {}
        if self.go("continue") is not None:
            self.ended = {"how": "stopped", "pc": int(gdb.selected_frame().pc())}
        out["ended"] = self.ended
        return out


def main():
    with open(os.environ["SHOW_COPIES_CONFIG"]) as file:
        config = json.load(file)
    execute("set pagination off")
    execute("set confirm off")
    # main's caller gives main's frame its upper end.
    execute("set backtrace past-main on")
    run = Run(config)
    try:
        out = run.read()
    except Refusal as refusal:
        out = {"version": 1, "refusal": str(refusal)}
    except gdb.error as error:
        out = {"version": 1, "refusal": "gdb failed: %s" % str(error).strip()}
    if "refusal" in out and run.ended is None:
        try:
            if gdb.selected_inferior().threads():
                execute("kill")
        except gdb.error:
            pass
    with open(config["result"], "w") as file:
        json.dump(out, file, indent=1)


main()
