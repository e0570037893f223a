"""The part that runs inside gdb's Python: it runs the program to the places
that plan.py finds, reads the records there, and writes them as JSON
(model.py describes it). It judges nothing: what it cannot read truthfully,
it says in "refusal", and stops.

What only gdb can do is here: start the program, stop it, evaluate an
expression in a frame, read registers and memory, disassemble, and turn the
debug information's types into layouts (layouts.py). Where to stop, and what
a statement's text says, is decided by the pure modules, tested without gdb.
"""

import json
import os
import re
import signal
import struct
import sys
import traceback

import gdb

# Run by gdb -x, the package is found beside this file's own directory.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from show_copies import measure  # noqa: E402

measure.start()
gdb.execute("unset environment " + measure.VARIABLE)     # the tests' switch, not the program's
from show_copies import (callee, callsites, calltext, cfi, checks, convention,  # noqa: E402
                         document, frames, operands, plan, program)
from show_copies.convention import STACK_MOST  # noqa: E402
from show_copies.errors import Cannot  # noqa: E402
from show_copies.layouts import VECTOR, Refusal, Types  # noqa: E402
from show_copies.handover import CONFIG_VARIABLE, VERSION  # noqa: E402
from show_copies.values import UNREADABLE, Unread, walk  # noqa: E402
from show_copies.words import visible  # noqa: E402

PAGE = 4096
TRAPPED = ("the program raised SIGTRAP (as int3, a breakpoint instruction or "
           "raise(SIGTRAP) does): gdb takes that signal for its own breakpoints, so "
           "show-copies cannot give it to the program as the program gets it alone")
EXECS = ("the program replaced itself with another program (exec), as a program "
         "that starts itself again does: show-copies follows the call in the program "
         "it started, and cannot follow it into another")
STACK_BYTES = 512
STEPS = 10000           # breakpoint stops before the call, at the most
STEPS_MOST = 64         # steps through the routine's statements kept, at the most
# The registers an unoptimised function names its frame by, on each target
# (i386's stack pointer moves as it pushes arguments: its frame pointer does
# not). GCC's 32-bit Arm code names it r7 in Thumb code, r11 (fp) in Arm code.
FRAME_REGISTERS = {"x86-64": ("rbp",), "i386": ("ebp",), "windows-x86": ("ebp",),
                   "aarch64": ("x29", "sp"), "armhf": ("r7", "r11", "fp"),
                   "s390x": ("r11",)}
TRACED = 2000           # instructions of the call's statement stepped through, at the most
STACK_WORDS = 8         # words at the stack pointer that a call may take as arguments
STACK_FRAMES = 256      # frames looked through for the caller's, at the most


def execute(command):
    """gdb's words for command; none where they name a file in bytes that are
    not UTF-8 (gdb's Python cannot give them), as the command has run."""
    try:
        return gdb.execute(command, to_string=True)
    except UnicodeDecodeError:
        return ""


def unsigned(value):
    return int(value) & ((1 << (8 * value.type.sizeof)) - 1)


class LiveMemory:
    """The inferior's memory, read for values.walk; each read is kept as a
    region, and each read that fails with why."""

    def __init__(self, objects=None):
        self.regions = []
        self.objects = objects      # called for the objects that lie at an address
        self.extents = {}

    def extent(self, address):
        """(end, owner) of the object that the debug information says
        address lies in, where it says; kept for the recording."""
        if self.objects is None:
            return None
        found = self.objects(address)
        if found is not None:
            self.extents[address] = found
        return found

    def raw(self, address, size):
        try:
            return bytes(gdb.selected_inferior().read_memory(address, size))
        except (gdb.MemoryError, gdb.error, OverflowError, ValueError):
            raise Unread("cannot read the %d bytes at 0x%x" % (size, address))

    def read(self, address, size):
        try:
            data = self.raw(address, size)
        except Unread as why:
            self.regions.append({"address": address, "bytes": None, "why": str(why)})
            raise
        self.regions.append({"address": address, "bytes": data.hex(), "why": None})
        return data

    def unreadable(self, address):
        """Whether no memory can be read at address, recorded so if so."""
        try:
            self.raw(address, 1)
        except Unread:
            self.regions.append({"address": address, "bytes": None, "why": UNREADABLE})
            return True
        return False

    def text(self, address, bound):
        data = b""
        at = address
        try:
            while len(data) < bound:
                chunk = self.raw(at, min(PAGE - at % PAGE, bound - len(data)))
                end = chunk.find(b"\0")
                if end >= 0:
                    data += chunk[:end + 1]
                    self.regions.append({"address": address, "bytes": data.hex(), "why": None})
                    return data
                data += chunk
                at += len(chunk)
        except Unread:
            if not data:
                why = "cannot read the text at 0x%x" % address
            else:
                why = "the text at 0x%x runs into memory that cannot be read before its end" \
                    % address
            self.regions.append({"address": address, "bytes": None, "why": why})
            raise Unread(why)
        why = "the text at 0x%x has no end in its first %d KiB" % (address, bound >> 10)
        self.regions.append({"address": address, "bytes": None, "why": why})
        raise Unread(why)


class Reading:
    """One run under gdb, read at the moments the plan places."""

    def __init__(self, settings):
        self.settings = settings
        self.arch_key = settings["arch"]
        self.endian = settings["endian"]
        self.registers = settings["registers"]
        self.ended = None
        self.execs = None       # the catchpoint of an exec, where the target has one
        self.stop = None
        self.returned = None
        self.lines = {}         # the source line each moment stopped at
        self.frame_facts = {}   # what frames.py names each moment's frames from
        self.frame_variables = {}   # (function, CFA): the variables named in that frame
        self.steps = []         # the routine's statements, one after another
        self.previous = None    # the statement of the routine that ran last
        self.last_moment = None
        self.cfi = None
        self.trace = None       # a test's hook: called with each moment's name
        self.types = Types(x87=self.arch_key in ("x86-64", "i386", "windows-x86"))
        gdb.events.exited.connect(self.on_exit)
        gdb.events.stop.connect(self.on_stop)

    # ---- running the program --------------------------------------------

    def on_exit(self, event):
        status = getattr(event, "exit_code", None)
        self.ended = {"how": "exited", "status": int(status) if status is not None else None}
        if status is None:
            try:
                number = int(gdb.parse_and_eval("$_exitsignal"))
            except (gdb.error, TypeError, ValueError):
                return      # void: it did not die of a signal, or gdb does not say
            try:
                name = signal.Signals(number).name
            except ValueError:
                name = "signal %d" % number
            self.ended = {"how": "signal", "signal": name}

    def on_stop(self, event):
        self.stop = event

    def alive(self):
        return self.ended is None and bool(gdb.selected_inferior().threads())

    def go(self):
        """Runs on to the next stop; the pc there, or None once the program ended."""
        self.stop = None
        try:
            execute("continue")
        except gdb.error as error:
            if self.alive():
                raise Cannot("gdb could not run the program on: %s" % str(error).strip())
        if not self.alive():
            if self.ended is None:
                self.ended = {"how": "exited", "status": None}
            return None
        stop = self.stop
        self.check_stop(stop)
        if isinstance(stop, gdb.SignalEvent) and not isinstance(stop, gdb.BreakpointEvent):
            self.ended = {"how": "signal", "signal": stop.stop_signal}
            return None
        if stop is not None and not isinstance(stop, gdb.BreakpointEvent):
            # A trap that is none of gdb's breakpoints: gdb names no signal.
            raise Cannot(TRAPPED)
        return int(gdb.selected_frame().pc())

    def check_stop(self, stop):
        """Cannot where the program stopped for what show-copies cannot follow:
        a SIGTRAP of its own, or an exec."""
        if isinstance(stop, gdb.SignalEvent) and stop.stop_signal == "SIGTRAP":
            raise Cannot(TRAPPED)
        if isinstance(stop, gdb.BreakpointEvent) and self.execs is not None and \
                self.execs in stop.breakpoints:
            raise Cannot(EXECS)

    def below(self, key):
        """Whether the frame of key is an older frame of the one selected."""
        frame = gdb.selected_frame()
        for _ in range(STACK_FRAMES):
            frame = older_of(frame)
            if frame is None:
                return False
            if self.frame_key(frame) == key:
                return True
        return False

    def ended_words(self):
        if self.ended and self.ended["how"] == "signal":
            return "was killed by %s" % self.ended["signal"]
        if self.ended and self.ended.get("status") is not None:
            return "exited with status %d" % self.ended["status"]
        return "ended"

    def start(self):
        try:
            if self.settings["start"] == "run":
                execute("starti")
            else:
                execute(self.settings["start"])
        except gdb.error as error:
            raise Cannot("gdb could not start the program: %s" % str(error).strip())
        if not self.alive():
            raise Cannot("the program %s before it started" % self.ended_words())
        # Once the program replaces itself, the places planned are another
        # program's (and gdb, re-placing its breakpoints in it, may crash).
        try:
            execute("catch exec")
            self.execs = gdb.breakpoints()[-1]
        except gdb.error:
            pass        # a target that does not tell

    def moment(self, name, rows, pc):
        """Notes that the run is at a moment, at pc among rows: the line of the
        statement there."""
        row = plan.row_at(rows, pc)
        if row is not None:
            self.lines[name] = row.unit.start[0] if row.unit is not None else row.line
        self.frame_facts[name] = self.stack_now()
        self.last_moment = name
        if self.trace is not None:
            self.trace(name)

    # ---- the stack, as frames ---------------------------------------------

    def stack_now(self):
        """The facts frames.py names a moment's frames from: the newest
        frame's, and its caller's where the newest is the routine; and the
        stack's bytes they span. None where the program has no frame
        information that show-copies can read."""
        if self.cfi is None:
            try:
                self.cfi = cfi.read(self.program.obj)
            except (cfi.CfiError, ValueError, IndexError):
                self.cfi = False
        if self.cfi is False:
            return None
        facts = []
        frame = gdb.newest_frame()
        while frame is not None and len(facts) < 2:
            facts.append(self.frame_facts_of(frame, newest=not facts))
            # The routine's frame: then its caller's too.
            if frame.function() is None or callee.last_name(frame.function().name or "") != \
                    callee.last_name(self.settings["function"]):
                break
            frame = older_of(frame)
        sps = [one["registers"].get(self.registers["sp"]) for one in facts]
        for one in facts:
            one["cfa"] = frames.cfa_of(self.arch_key, one, self.word_at)
            # A frame's variables stay where they are while it lives: where
            # gdb cannot name them in a caller's frame now (qemu unwinds a
            # signed return address as it is), they are those it named there.
            key = (one["function"], one["cfa"])
            if one["variables"]:
                self.frame_variables[key] = one["variables"]
            elif one["cfa"] is not None:
                one["variables"] = self.frame_variables.get(key, [])
        cfas = [one["cfa"] for one in facts]
        if None in sps or None in cfas:
            return {"facts": facts, "low": None, "stack": ""}
        low, high = min(sps), max(cfas) + self.settings["word"]
        try:
            stack = LiveMemory().raw(low, min(high - low, STACK_MOST))
        except Unread:
            stack = b""
        return {"facts": facts, "low": low, "stack": stack.hex()}

    def word_at(self, address):
        try:
            return int.from_bytes(LiveMemory().raw(address, self.settings["word"]), self.endian)
        except Unread:
            return None

    @staticmethod
    def frame_function(frame):
        """The frame's function by its name, without gdb's parameter list."""
        function = frame.function()
        return re.sub(r"\(.*\)$", "", function.name) if function and function.name else None

    def frame_facts_of(self, frame, newest):
        """One frame's FACTS for frames.py."""
        # Under qemu, gdb unwinds a signed return address (pointer
        # authentication) as it is: the code it returns to lies below.
        pc = frames.plain_address(self.arch_key, int(frame.pc()))
        # A caller's pc is the return address: the call lies just before it.
        at = pc - self.bias - (0 if newest else 1)
        rule = self.cfi.rule_at(at)
        registers = {}
        for name in frames.REGISTERS.get(self.arch_key, []):
            try:
                registers[name] = unsigned(frame.read_register(name))
            except (gdb.error, ValueError, RuntimeError):
                pass
        older = older_of(frame)
        returns_to = None
        if older is not None:
            back = frames.plain_address(self.arch_key, int(older.pc()))
            # The line of the call itself: the return address may lie on the next.
            line = gdb.find_pc_line(back - 1).line
            called = self.program.dwarf.function_at(back - 1 - self.bias)
            returns_to = {"address": back, "function": self.frame_function(older) or
                          (called.name if called is not None else None), "line": line or None}
        function = self.program.dwarf.function_at(at)
        prologue = []
        if function is not None and function.ranges:
            entry = min(low for low, _ in function.ranges)
            later = [row.address for row in self.program.rows(function) if row.address > entry]
            if later:
                prologue = [[address, text] for address, text, _ in
                            self.instructions(entry, min(later[0], entry + 256))]
        try:
            block = frame.block() if pc == int(frame.pc()) else gdb.block_for_pc(pc - 1)
        except RuntimeError:
            block = None
        variables = [[symbol.name, placed[0], placed[1].sizeof]
                     for symbol, placed in in_scope(block, frame)
                     if symbol.addr_class != gdb.SYMBOL_LOC_STATIC]
        return {"function": self.frame_function(frame) or
                (function.name if function is not None else "0x%x" % pc), "pc": pc,
                "registers": registers,
                "rule": {"cfa": list(rule.cfa) if rule and rule.cfa else None,
                         "saved": {str(n): o for n, o in rule.saved.items()} if rule else {}},
                "return_column": self.cfi.return_column(at), "returns_to": returns_to,
                "variables": variables, "prologue": prologue, "hidden_register": None}

    def add_frames(self, out):
        """Each moment's frames, and each step's, as frames.py names them; the
        steps."""
        hidden = hidden_register(self.arch_key, out.get("formals"), out.get("returned"))
        caller = out["call"]["caller"]
        moments = [(moment, self.frame_facts.get(moment["name"]))
                   for moment in out.get("moments", [])]
        routine = next(moment["function"] for moment in out["moments"]
                       if moment["name"] == "returning")
        for step in self.steps:
            step["function"] = routine
            moments.append((step, step.pop("facts")))
        for moment, found in moments:
            if not found or found["low"] is None:
                continue
            if moment["function"] != caller:
                found["facts"][0]["hidden_register"] = hidden
            moment["frames"] = frames.frames(self.arch_key, self.settings["word"],
                                             self.endian, found["facts"], found["low"],
                                             bytes.fromhex(found["stack"]))
        out["steps"] = self.steps

    def breakpoint(self, address):
        point = gdb.Breakpoint("*0x%x" % (address + self.bias), internal=True)
        point.silent = True
        return point

    def frame_key(self, frame):
        """What tells one frame from another of the same function: the stack
        pointer of its caller, which does not change while it runs."""
        older = older_of(frame)
        try:
            sp = unsigned(older.read_register(self.registers["sp"])) if older else None
        except gdb.error:
            sp = None
        return (frame.function().name if frame.function() else None, sp)

    # ---- reading ----------------------------------------------------------

    def record(self, value, role, index, variable):
        """A RECORD of model.py: the object value designates, walked."""
        type_ = value.type.strip_typedefs()
        if value.address is None or value.is_optimized_out:
            raise Cannot("%s is not in memory (gdb reads it as <optimized out>): build the "
                         "program with -O0 -g" % variable)
        address = int(value.address)
        key = self.types.key(type_)
        memory = LiveMemory(Objects())
        try:
            data = memory.raw(address, type_.sizeof)
        except Unread as why:
            raise Cannot("cannot read %s: %s" % (variable, why))
        walk(self.types, key, address, data, memory, self.endian)
        found = {"role": role, "index": index, "variable": variable, "type": key,
                 "address": address, "bytes": data.hex(), "regions": memory.regions}
        if memory.extents:
            found["extents"] = [[at, end, owner] for at, (end, owner)
                                in sorted(memory.extents.items())]
        return found

    def facts(self, names, floats, stack_bytes, top):
        """The registers, the stack (stack_bytes of it, at least 512, and never
        above top, the caller's caller's stack pointer: what lies above, the
        environment and arguments among it, is the program's business), and
        later the memory at each value that may be an address: what travel.py
        looks for the copy's bytes in."""
        frame = gdb.newest_frame()
        registers = {}
        for name in names + [self.registers["sp"]]:
            try:
                registers[name] = unsigned(frame.read_register(name))
            except (gdb.error, ValueError):
                pass
        carried = {}
        for name, size in floats:
            try:
                carried[name] = register_bits(frame.read_register(name)) & \
                    ((1 << (8 * size)) - 1)
            except (gdb.error, ValueError, OverflowError):
                pass
        sp = registers.get(self.registers["sp"])
        if sp is None:
            raise Cannot("gdb cannot read the stack pointer %s" % self.registers["sp"])
        memory = LiveMemory()
        size = min(max(STACK_BYTES, stack_bytes), STACK_MOST)
        if top is not None and sp < top:
            size = min(size, top - sp)
        try:
            stack = memory.raw(sp, size)
        except Unread:
            stack = b""
        return {"sp": sp, "registers": registers, "floats": carried, "stack": stack.hex(),
                "memory": {}}

    def caller_frame(self):
        """The bounds of the caller's frame, seen from the routine's entry: its
        stack pointer at the call, and its own caller's."""
        found = {"caller_sp": None, "caller_top": None}
        caller = older_of(gdb.selected_frame())
        top = older_of(caller) if caller is not None else None
        for name, frame in (("caller_sp", caller), ("caller_top", top)):
            try:
                if frame is not None:
                    found[name] = unsigned(frame.read_register(self.registers["sp"]))
            except gdb.error:
                pass
        return found

    def add_memory(self, facts, addresses, size):
        memory = LiveMemory()
        for address in sorted(addresses):
            try:
                facts["memory"]["0x%x" % address] = memory.raw(address, size).hex()
            except Unread:
                pass

    def at(self, address, type_):
        """The object of type_ at address, as gdb reads it now."""
        return gdb.Value(address).cast(type_.pointer()).dereference()

    def evaluate(self, expression, what):
        """The object an expression of the program's source names, in the
        selected frame; the plan lets through only expressions that change
        nothing (names, members, elements, dereferences)."""
        try:
            value = gdb.parse_and_eval(expression)
        except gdb.error as error:
            value = self.element(expression, what)
            if value is None:
                raise Cannot("gdb cannot find %s, %s, in %s: %s" % (
                    what, expression, self.function_name(gdb.selected_frame()),
                    str(error).strip()))
        if value.type.strip_typedefs().code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            value = value.referenced_value()
        if value.address is None:
            raise Cannot("%s, %s, is not in memory" % (what, expression))
        return value

    def element(self, expression, what):
        """An element of a std::vector or a std::array (v[1], whose operator[]
        gdb would have to call), found from the container's own fields, and
        the members after it; None where the expression names no such element."""
        found = SUBSCRIPT.match(expression)
        if found is None:
            return None
        container = self.evaluate(found.group(1), what)
        name = container.type.strip_typedefs().unqualified().name or ""
        try:
            index = int(gdb.parse_and_eval(found.group(2)))
            if VECTOR.match(name):
                start = container["_M_impl"]["_M_start"]
                count = int(container["_M_impl"]["_M_finish"] - start)
            elif ARRAY.match(name):
                start = container["_M_elems"][0].address
                count = container["_M_elems"].type.strip_typedefs().range()[1] + 1
            else:
                return None
        except (gdb.error, RuntimeError):
            return None         # not laid out as these containers are
        if not 0 <= index < count:
            raise Cannot("%s, %s, lies outside its container, which holds %d elements"
                         % (what, expression, count))
        value = (start + index).dereference()
        for member in re.findall(r"\w+", found.group(3)):
            value = value[member]
        return value

    def function_name(self, frame):
        function = frame.function()
        return function.name if function else "0x%x" % int(frame.pc())

    # ---- before the run: the routine, its parameters, and its calls --------

    def find_bias(self):
        """How far the program was moved when it was loaded (a position
        independent program), from main's address or the routine's."""
        for function in self.program.dwarf.functions:
            if function.name == "main" and function.ranges:
                try:
                    found = int(gdb.parse_and_eval("(long long)&main"))
                except gdb.error:
                    break
                return found - function.ranges[0][0]
        try:
            symbol = gdb.lookup_global_symbol(self.settings["function"])
            for function in self.program.dwarf.functions_named(self.settings["function"]):
                if symbol is not None and function.ranges:
                    return int(symbol.value().address) - function.ranges[0][0]
        except gdb.error:
            pass
        if not self.program.dwarf.functions and \
                any(unit.rows for unit in self.program.dwarf.units):
            raise Cannot("the debug information of %s holds line tables alone, without "
                         "functions, parameters or types (as a build with -g1 or "
                         "-gline-tables-only leaves it): build it with -g"
                         % visible(self.settings["program"]))
        if not self.program.dwarf.functions_named(self.settings["function"]):
            raise Cannot("%s has no debug information of its own code (only, if any, of its "
                         "C runtime's): build it with -g" % visible(self.settings["program"]))
        raise Cannot("gdb cannot find where the program was loaded")

    def gdb_function(self, function):
        block = gdb.block_for_pc(function.ranges[0][0] + self.bias)
        while block is not None and block.function is None:
            block = block.superblock
        if block is None:
            raise Cannot("gdb finds no function at the start of %s" % function.name)
        return block.function, block

    def signature(self, function):
        return self.gdb_function(function)[0].print_name

    def takes_record(self, function):
        """Whether a function has a parameter that is, refers to or points at a record."""
        try:
            fields = self.gdb_function(function)[0].type.strip_typedefs().fields()
        except (Cannot, gdb.error):
            return False
        for field in fields:
            type_ = field.type.strip_typedefs() if field.type is not None else None
            if type_ is not None and type_.code in POINTERS:
                type_ = type_.target().strip_typedefs()
            if type_ is not None and is_record(type_) and not field.artificial:
                return True
        return False

    def is_member(self, routine):
        """Whether the routine takes this: a member function."""
        return self.object_of(routine) is not None

    def object_of(self, routine):
        """The name of the parameter that holds the object a member function
        is called on: this, or GCC's __closure in a lambda; None for others."""
        _, block = self.gdb_function(routine)
        return next((item.name for item in block
                     if item.is_argument and item.name in OBJECT_NAMES), None)

    def takes_by_value(self, function):
        """Whether a function of the program takes a record by value."""
        try:
            _, block = self.gdb_function(function)
        except Cannot:
            return False
        return any(item.is_argument and item.name != "this" and
                   is_record(item.type.strip_typedefs()) for item in block)

    def parameters(self, routine):
        """The routine's parameters that are records, or that refer to or point
        at one: [{name, type, passed, index, symbol}]."""
        symbol, block = self.gdb_function(routine)
        if routine.unnamed_parameters:
            # gdb lists only the named ones, so the positions would not hold.
            raise Cannot("%s has a parameter without a name: show-copies needs a name for "
                         "each, to tell which argument each one gets" % symbol.print_name)
        found = []
        position = 0
        for item in block:
            if not item.is_argument:
                continue
            if item.name in OBJECT_NAMES:
                continue
            type_ = item.type.strip_typedefs()
            passed, record = "value", type_
            if type_.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
                passed, record = "reference", type_.target().strip_typedefs()
            elif type_.code == gdb.TYPE_CODE_PTR:
                passed, record = "pointer", type_.target().strip_typedefs()
            if is_record(record):
                found.append({"name": item.name, "symbol": item, "passed": passed,
                              "record": record.unqualified(), "position": position,
                              "index": len(found), "type": None, "argument": None})
            position += 1
        if not found and not routine.places and not symbol.print_name.endswith("()"):
            raise Cannot("the debug information names no parameter of %s, as a build with -g1 "
                         "leaves it, without parameters or types: build it with -g"
                         % symbol.print_name)
        if not found:
            raise Cannot("%s takes no record: show-copies shows a record (struct, class or "
                         "union) that a function takes by value, by reference or by pointer"
                         % symbol.print_name)
        # A stream that an operator<< takes by reference, beside the record
        # it takes by value, is no copy to show: the standard library's
        # records taken so are left out then.
        if any(parameter["passed"] == "value" for parameter in found):
            found = [parameter for parameter in found if parameter["passed"] == "value" or
                     not (parameter["record"].name or "").startswith("std::")]
        for index, parameter in enumerate(found):
            parameter["index"] = index
            parameter["type"] = self.types.key(parameter["record"])
        return found

    def formals(self, routine):
        """Every parameter of the routine, in order, as the calling convention
        sees it (convention.py's FORMAL): where it is passed follows from all
        of them, not only from the records."""
        _, block = self.gdb_function(routine)
        places = dict(routine.places)
        found = []
        for item in block:
            if item.is_argument:
                found.append(formal(item.name, item.type.strip_typedefs(),
                                    places.get(item.name)))
        return found

    def function_type(self, routine):
        return self.gdb_function(routine)[0].type.strip_typedefs()

    def find_sites(self, routine, arch):
        """Every call of the routine in the program's own code, as a plan.Site: the
        direct ones, and each call through a pointer, which the run shows to be
        one or not."""
        entry = min(low for low, _ in routine.ranges)
        sites = []
        for function in self.program.dwarf.functions:
            if not function.ranges or callsites.is_library(function):
                continue
            instructions = [(one["addr"], one["asm"], one["length"])
                            for low, high in function.ranges if high > low
                            for one in arch.disassemble(low + self.bias, high + self.bias - 1)]
            calls, indirect, makes_calls = callsites.calls_in(
                self.arch_key, instructions, self.bias, entry, bool(function.marks),
                self.name_at)
            if function is routine:
                checks.refuse_optimised(function, makes_calls)
            if not calls and not indirect:
                continue
            try:
                checks.refuse_optimised(function, makes_calls)
            except Cannot as why:
                if calls:
                    raise
                # Only calls through pointers (a C runtime's start): told
                # only if one of them turns out to call the routine.
                for call, length in indirect:
                    site = plan.Site(function, call, call + length, None, None, [], None)
                    site.trouble, site.indirect = why, True
                    sites.append(site)
                continue
            rows = self.program.rows(function)
            member = self.is_member(routine)
            constructor = callsites.is_constructor(routine.qualified_name)
            for call, length in calls + indirect:
                if (call, length) in indirect:
                    site = self.indirect_site(function, rows, call, length, routine, member)
                    if site is not None:
                        site.indirect = True
                        sites.append(site)
                    continue
                row = plan.row_at(rows, call)
                ordinal = callsites.ordinal([other for other, _ in calls], call, row)
                if row is not None and self.program.source(row.file) is None:
                    raise Cannot("cannot read %s, the source of %s: show-copies needs it to "
                                 "tell where the call's statement begins and ends"
                                 % (visible(row.file), function.name))
                site = plan.site(function, rows, call, length)
                site.call_text = calltext.call_text(site.unit, routine.name,
                                                    (site.row.line, site.row.column), member,
                                                    ordinal, constructor,
                                                    self.program.lines.get(site.row.file))
                # More calls of the name in the statement's text than in its
                # code (of any function of that name: an overload, the
                # library's operator<<): the text was edited since the build,
                # f(a) into f(f(a)).
                written = len(calltext.found_calls(site.unit.chars, routine.name, member,
                                                   constructor))
                low, high = plan.code_between(rows, site.start, site.unit)
                compiled = sum(1 for target in self.call_targets(low, high)
                               if target is not None and
                               callee.called(routine.name, [self.name_at(target)]))
                if written > compiled:
                    raise Cannot("the statement at %s:%d calls %s %s in its source and %s "
                                 "in the program's code: the source is not the one the "
                                 "program was built from (build it again)"
                                 % (visible(site.row.file), site.row.line, routine.name,
                                    times(written), times(compiled)))
                site.rows = rows
                sites.append(site)
        if all(site.trouble for site in sites):
            raise Cannot("no code of the program that has debug information calls %s "
                         "directly: show-copies follows direct calls made by functions built "
                         "with -g" % self.signature(routine))
        return sites

    def indirect_site(self, function, rows, call, length, routine, member):
        """The Site of a call through a pointer, or None where it lies in no
        statement of the source; what keeps it from being shown is its
        trouble, told only if the run shows that it calls the routine."""
        row = plan.row_at(rows, call)
        if row is None or row.unit is None or self.program.source(row.file) is None:
            return None
        try:
            site = plan.site(function, rows, call, length)
            site.rows = rows
            site.call_text = calltext.call_text(site.unit, routine.name,
                                                (site.row.line, site.row.column), member,
                                                lines=self.program.lines.get(site.row.file))
        except Cannot as why:
            site = plan.Site(function, call, call + length, row.unit, None, [], row)
            site.trouble = why
        return site

    # ---- at the moments -------------------------------------------------------

    def before(self, site, parameters):
        """The arguments, as the call's statement begins: [(address, type, record)]."""
        texts = site.call_text.arguments
        seen = []
        self.named_by = {}
        self.callee_at = self.callee(site)
        for parameter in parameters:
            parameter["argument"] = None
            i = parameter["position"]
            if i >= len(texts):
                continue        # a default argument: a temporary
            found = calltext.argument(self.chosen(texts[i]), parameter["passed"])
            if found is None:
                parameter["elided"] = parameter["passed"] == "value" and calltext.built_in_place(
                    texts[i], lambda name: self.makes(name, parameter["record"]))
                made = calltext.MADE.match(" ".join(texts[i].split()))
                # What another function returns, made as the parameter itself.
                parameter["returned"] = parameter["elided"] and made is not None and \
                    made.group(1) is not None and \
                    self.makes(made.group(1), parameter["record"]) == "function"
                continue
            expression, label = (calltext.as_written(text) for text in found)
            value = self.evaluate(expression, "the argument")
            if not derives(value.type.strip_typedefs().unqualified(), parameter["record"]):
                # Of another type: the call converts it into a temporary of
                # the parameter's, which is what the routine gets.
                parameter["from"] = label
                continue
            self.named_by[parameter["index"]] = expression
            part = self.as_record(value, parameter["record"], label)
            parameter["argument"] = label
            # The whole object, of a derived class too: the routine gets a copy
            # of its base only, and may change the rest behind its back.
            whole = value if is_record(value.type.strip_typedefs()) else part
            record = self.record(whole, "argument", parameter["index"], label)
            if int(part.address) != int(whole.address) or \
                    whole.type.strip_typedefs().unqualified() != parameter["record"]:
                record["base"] = int(part.address) - int(whole.address)
            seen.append((int(whole.address), whole.type.strip_typedefs(), record))
        # A parameter that no argument's text names may still be made from a
        # record the caller names (through a macro, or a function that returns
        # a reference): what the statement touches before the call tells.
        self.named_records = {}
        if any(p["argument"] is None and p["position"] < len(texts) for p in parameters):
            # A converted argument among them: its conversion may change it.
            self.named_records = self.caller_records(site, seen)
        # Where a record that keeps the result reads through a pointer or an
        # index, the compiler may find it before the call or after it.
        self.kept_at = None
        if self.returns_record:
            kept = calltext.destination(site.call_text, site.unit.kind)
            if kept is not None and calltext.reads_through(kept[1]):
                self.kept_at = int(self.evaluate(calltext.as_written(kept[1]),
                                                 "the record that keeps the result").address)
        return seen

    def callee(self, site):
        """Where the call goes through another name than the routine's (a
        lambda g, a pointer fp): the address that the routine's this must
        hold (the object called), or None; Cannot where the name is of no
        object that leads to the routine."""
        through = site.call_text.through
        if through is None:
            return None
        try:
            value = gdb.parse_and_eval(calltext.as_written(through))
        except gdb.error:
            raise Cannot("the statement at line %d calls %s, which is no object that gdb finds "
                         "(a macro?): show-copies cannot tell that it calls %s"
                         % (site.row.line, visible(through), self.routine.name))
        type_ = value.type.strip_typedefs()
        if type_.code == gdb.TYPE_CODE_PTR and \
                type_.target().strip_typedefs().code == gdb.TYPE_CODE_FUNC:
            if int(value) - self.bias != min(low for low, _ in self.routine.ranges):
                raise Cannot("%s does not point at %s as the statement at line %d begins"
                             % (visible(through), self.routine.name, site.row.line))
            return None
        if is_record(type_) and value.address is not None and self.is_member(self.routine):
            return int(value.address)
        raise Cannot("the statement at line %d calls %s: show-copies cannot tell that it "
                     "calls %s" % (site.row.line, visible(through), self.routine.name))

    def chosen(self, text):
        """The argument's text, or where it picks one of two records by a
        condition (flag ? c : a), the one that the condition picks now."""
        picked = calltext.choice(text)
        if picked is None:
            return text
        condition, one, other = picked
        try:
            holds = bool(gdb.parse_and_eval("(bool)(%s)" % calltext.as_written(condition)))
        except gdb.error as error:
            raise Cannot("gdb cannot tell whether %s holds, which picks the argument %s: %s"
                         % (visible(condition), visible(text), str(error).strip()))

        return one if holds else other

    @staticmethod
    def makes(name, record):
        """"type" where name is the record's type, "function" where it is a
        function that returns the record by value, else None; nothing runs."""
        try:
            if gdb.lookup_type(name).strip_typedefs().unqualified() == record:
                return "type"
        except gdb.error:
            pass
        try:
            symbol = gdb.lookup_symbol(name)[0]
        except gdb.error:
            return None
        if symbol is None or not symbol.is_function:
            return None
        returned = symbol.type.target().strip_typedefs()
        return "function" if returned.unqualified() == record else None

    def as_record(self, value, record, label):
        """The part of value that is a record of the given type: itself, or its base."""
        type_ = value.type.strip_typedefs().unqualified()
        if type_ == record:
            return value
        try:
            part = value.cast(record)
        except gdb.error:
            part = None
        if part is None or part.address is None:
            raise Cannot("%s is a %s, not the %s the routine takes" % (label, type_, record))
        return part

    def caller_records(self, site, seen):
        """The records the caller names where the statement begins, but for
        the arguments named already: {name: (address, type, record)}, each
        read whole."""
        frame = gdb.selected_frame()
        taken = {address for address, _, _ in seen}
        found = {}
        names = set(re.findall(calltext.NAME, site.unit.text or ""))
        block = frame.block()
        symbols = []
        while block is not None:
            symbols.extend(block)
            if block.function is not None:
                break
            block = block.superblock
        for name in sorted(names):
            symbol = gdb.lookup_symbol(name, frame.block())[0]
            if symbol is not None:
                symbols.append(symbol)
        for symbol in symbols:
            if not (symbol.is_variable or symbol.is_argument) or symbol.name in found or \
                    not is_record(symbol.type.strip_typedefs()):
                continue
            try:
                value = symbol.value(frame) if symbol.needs_frame else symbol.value()
            except (gdb.error, ValueError):
                continue
            if value.address is None or int(value.address) in taken:
                continue
            label = calltext.as_written(symbol.name)
            found[label] = (int(value.address), value.type.strip_typedefs(),
                            self.record(value, "argument", None, label))
        return found

    def accesses(self, low, high):
        """What the caller's code in [low, high) does with memory, in order:
        [(kind, address, size)], the address by the frame's own registers
        (what an unoptimised function names its frame by) or absolute, None
        where it is neither; size None where the instruction does not say."""
        frame = gdb.selected_frame()
        values = {}
        for name in FRAME_REGISTERS.get(self.arch_key, ()):
            try:
                values[name] = unsigned(frame.read_register(name))
            except (gdb.error, ValueError):
                pass
        found = []
        for _, text, _ in self.instructions(low, high):
            try:
                accesses = operands.accesses(self.arch_key, text)
            except ValueError:
                continue
            for access in accesses:
                if access.absolute is not None:
                    at = access.absolute + (self.bias if access.absolute < self.bias else 0)
                elif access.base in values and access.index is None:
                    at = values[access.base] + access.displacement
                else:
                    at = None
                found.append((access.kind, at, access.size))
        return found

    def touched(self, low, high, names):
        """Of the records names holds, those that the caller's code in
        [low, high) reads, writes or takes the address of."""
        found = []
        for _, at, _ in self.accesses(low, high):
            for name, (address, type_, _) in names.items():
                if at is not None and address <= at < address + type_.sizeof and \
                        name not in found:
                    found.append(name)
        return found

    def parameters_now(self, parameters):
        """Each parameter, as the routine's frame holds it now."""
        frame = gdb.selected_frame()
        seen = []
        for parameter in parameters:
            try:
                value = frame.read_var(parameter["symbol"])
            except (gdb.error, ValueError) as error:
                raise Cannot("gdb cannot read %s in %s: %s" % (
                    parameter["name"], self.function_name(frame), str(error).strip()))
            label = parameter["name"]
            if parameter["passed"] == "reference":
                value = value.referenced_value()
            elif parameter["passed"] == "pointer":
                if int(value) == 0:
                    raise Cannot("%s is a null pointer" % label)
                value, label = value.dereference(), "*" + label
            seen.append((value, self.record(value, "parameter", parameter["index"], label)))
        return seen

    def now(self, before):
        """The arguments again, read where they were."""
        return [(self.at(address, type_), record) for address, type_, record in before]

    # ---- the run ----------------------------------------------------------------

    def read(self):
        self.program = program.Program(self.settings["program"])
        self.start()
        self.bias = self.find_bias()
        arch = gdb.selected_inferior().architecture()
        routine = callee.resolve(self.program.dwarf, self.settings["function"], self.signature,
                                 self.takes_record, self.takes_by_value)
        self.routine = routine
        parameters = self.parameters(routine)
        sites = self.find_sites(routine, arch)
        rows = self.program.rows(routine)
        stops = plan.stops(routine, rows)
        return_type = self.function_type(routine).target().strip_typedefs()
        self.returns_record = is_record(return_type)
        site, caller_key, before = self.to_the_call(routine, sites, stops, parameters)
        self.check_untouched(routine, site, before)
        self.made_from(routine, site, parameters, before)
        size = max([p["record"].sizeof for p in parameters] +
                   [return_type.sizeof if is_record(return_type) else 0])
        bounds = self.caller_frame()
        travel = {"entry": self.facts(self.registers["arguments"],
                                      self.registers.get("floats", []),
                                      64 + 4 * size, bounds["caller_top"])}
        travel["entry"].update(bounds)
        addresses = document.candidates(travel["entry"], bounds["caller_top"],
                                        self.settings["word"], self.endian)
        self.add_memory(travel["entry"], addresses, size)
        arrived, returning, unit = self.in_the_routine(routine, stops, site, caller_key,
                                                       parameters, rows)
        self.check_arrival(site, parameters, before, arrived)
        # Only a return that names a parameter makes its value the copy's:
        # then nothing in it may change the copy after it was read.
        if unit is not None and self.returned is not None and \
                any(int(value.address) == self.returned for value, _ in returning):
            self.check_return(rows, stops, unit, arch)
        travel["back"] = self.facts(self.registers["results"],
                                    self.registers.get("float_results", []),
                                    64 + 4 * size, bounds["caller_top"])
        self.add_memory(travel["back"], addresses, size)
        result, stored = self.result(routine, return_type, site, unit, parameters, returning)
        after, later = self.after_the_call(routine, site, caller_key, before, stored, result)
        if result is not None and result.get("passed") and \
                not callee.called(result["passed"], later["calls"]):
            # The text reads as a call (new point(f(a))), but nothing was
            # called with the result: a record copied as its bytes.
            result["passed"] = None
        return {
            "version": VERSION,
            "target": {"arch": self.arch_key, "endian": self.endian,
                       "word": self.settings["word"]},
            "call": {"function": routine.qualified_name or routine.name,
                     "signature": self.signature(routine), "caller": site.caller.name,
                     "file": site.row.file, "line": site.row.line,
                     "statement": calltext.as_written(site.unit.text)},
            "types": self.types.layouts,
            "parameters": document.parameters_of(parameters, dict(routine.places)),
            "result": result,
            "moments": document.moments_of(
                site.caller.name, routine.name, self.lines,
                (self.callees(site, site.start, site.call),
                 [record for _, _, record in before]),
                [record for _, record in arrived], [record for _, record in returning],
                unit.returned if unit is not None else None,
                (later["calls"], later["moving"], later["accesses"], after)),
            "formals": self.formals(routine),
            "returned": formal(None, return_type, None) if is_record(return_type) else None,
            "travel": travel, "ended": None,
            "sources": [document.source_of(site.caller, site.rows, self.program.lines),
                        document.source_of(routine, rows, self.program.lines)]}

    def to_the_call(self, routine, sites, stops, parameters):
        """Runs to the routine's entry through a statement that calls it; what
        that statement's arguments held as it began."""
        starts = {}
        for site in sites:
            if site.trouble is None:
                starts.setdefault(site.start, []).append(site)
        points = [self.breakpoint(address) for address in starts] + \
            [self.breakpoint(stops.entry)]
        # A process that the program starts may make the first call: this
        # one then would not.
        forks = []
        for kind in ("fork", "vfork"):
            try:
                execute("catch %s" % kind)
                forks.append(gdb.breakpoints()[-1])
            except gdb.error:
                pass        # a target that does not tell
        points += forks
        pending = None
        resume = None
        try:
            for _ in range(STEPS):
                pc = self.go() if resume is None else resume
                resume = None
                if pc is None:
                    raise Cannot("the program %s before it called %s"
                                 % (self.ended_words(), routine.name))
                if isinstance(self.stop, gdb.BreakpointEvent) and \
                        any(point in forks for point in self.stop.breakpoints):
                    raise Cannot("the program started a process of its own (fork) before it "
                                 "called %s, and that one may call it first: show-copies "
                                 "follows one process" % routine.name)
                pc -= self.bias
                if pc in starts:
                    here = gdb.selected_frame()
                    self.moment("before", starts[pc][0].rows, pc)
                    pending = (starts[pc], self.frame_key(here),
                               self.deferred_before(starts[pc][0], parameters))
                    touched, resume = self.step_through(starts[pc])
                    pending += (touched,)
                    continue
                if pc == stops.entry:
                    break
            else:
                raise Cannot("the program went through the statements that call %s %d times "
                             "without calling it" % (routine.name, STEPS))
        finally:
            for point in points:
                point.delete()
        frame = gdb.selected_frame()
        older = older_of(frame)
        back = int(older.pc()) - self.bias if older is not None else None
        for site in sites:
            if site.trouble is not None and site.back == back:
                raise site.trouble
        if pending is not None and older is not None and \
                self.frame_key(older) == pending[1]:
            for site in pending[0]:
                if site.back == back:
                    if site is not pending[0][0]:
                        pending = (pending[0], pending[1], self.before(site, parameters),
                                   pending[3])
                    if isinstance(pending[2], Cannot):
                        raise pending[2]
                    self.check_named(routine, parameters, pending[2], pending[3])
                    return site, pending[1], pending[2]
        caller = older.function() if older is not None else None
        raise Cannot("%s was called from %s, not by a call that show-copies found in the code "
                     "(a call through a pointer?)" % (
                         routine.name, caller.print_name if caller else
                         "code without debug information"))

    def step_through(self, sites):
        """Steps through the statement's own code from its start to the call
        of one of the sites, over the calls it makes first: (touched, resume).
        touched lists the memory the code read, wrote or took the address of,
        and what each call got in its argument registers and stack words, as
        (address, size); None where that cannot be told (an operand whose
        address cannot be said, a step that left the statement). resume is
        the pc where it stopped, for the run to look at as a stop, or None
        at the call."""
        calls = set(site.call for site in sites)
        rows, unit = sites[0].rows, sites[0].unit
        key = self.frame_key(gdb.selected_frame())
        arch = gdb.selected_inferior().architecture()
        touched = []
        for _ in range(TRACED):
            frame = gdb.selected_frame()
            pc = int(frame.pc())
            row = plan.row_at(rows, pc - self.bias)
            if self.frame_key(frame) != key or row is None or \
                    (row.unit is not unit and row.line):
                return None, pc
            text = arch.disassemble(pc)[0]["asm"]
            try:
                calling = operands.is_call(self.arch_key, text)
                accesses = operands.accesses(self.arch_key, text)
            except ValueError:
                return None, pc
            for access in accesses:
                address = self.effective(frame, access)
                if address is None:
                    return None, pc
                touched.append((address, access.size or 1))
            if calling:
                touched.extend(self.passed(frame))
            if pc - self.bias in calls:
                return touched, None
            self.stop = None
            try:
                execute("nexti" if calling else "stepi")
            except gdb.error:
                return None, None
            if not self.alive():
                return None, None
            self.check_stop(self.stop)
            # A step over a call ends back here, or at a breakpoint or a
            # catchpoint; stopped inside the call without one, the program
            # trapped, and gdb took it for a step.
            if calling and not isinstance(self.stop, gdb.BreakpointEvent) and \
                    self.frame_key(gdb.selected_frame()) != key and self.below(key):
                raise Cannot(TRAPPED)
        return None, int(gdb.selected_frame().pc())

    def effective(self, frame, access):
        """The address an operand names, from the registers now; None where
        the text does not say."""
        if access.absolute is not None:
            return access.absolute
        if access.base is None and access.index is None or access.base in ("pc", "rip"):
            return None
        total = access.displacement or 0
        try:
            for name, scale in ((access.base, 1), (access.index, access.scale)):
                if name:
                    total += unsigned(frame.read_register(name)) * scale
        except (gdb.error, ValueError):
            return None
        return total & ((1 << (8 * self.settings["word"])) - 1)

    def passed(self, frame):
        """What a call about to be made may take as addresses: its argument
        registers and the words at the stack pointer, each as (address, 1)."""
        found = []
        for name in self.registers["arguments"]:
            try:
                found.append((unsigned(frame.read_register(name)), 1))
            except (gdb.error, ValueError):
                pass
        word = self.settings["word"]
        try:
            sp = unsigned(frame.read_register(self.registers["sp"]))
            stack = LiveMemory().raw(sp, word * STACK_WORDS)
        except (gdb.error, ValueError, Unread):
            return found
        return found + [(int.from_bytes(stack[at:at + word], self.endian), 1)
                        for at in range(0, len(stack), word)]

    def check_named(self, routine, parameters, before, touched):
        """The statement's own code, before the call, uses each record that
        its source names as an argument taken by value (checks.used decides)."""
        if touched is None:
            return
        checks.used(routine.name, parameters,
                    [(address, type_.sizeof, record) for address, type_, record in before],
                    touched, self.types)

    def deferred_before(self, site, parameters):
        """before(), or for a call through a pointer, why it cannot be read:
        told only if the run shows that the call is the routine's."""
        try:
            return self.before(site, parameters)
        except Cannot as why:
            if site.call_text.through is None and not site.indirect:
                raise
            return why

    def in_the_routine(self, routine, stops, site, caller_key, parameters, rows):
        """Runs through the routine to its return: the parameters as they
        arrived and as the return statement began, and that statement."""
        routine_key = self.frame_key(gdb.selected_frame())
        starts = plan.statement_starts(rows)
        inside = set(stops.returns) | {stops.arrived} | set(starts)
        if stops.close is not None:
            inside.add(stops.close)
        # A call that is left by an exception or a longjmp never comes back to
        # site.back; if the program then comes to the call's statement again,
        # or enters the routine again in the same place of the stack, what
        # follows is another call's.
        again = {site.start, stops.entry}
        points = [self.breakpoint(address) for address in sorted(inside | again)] + \
            [self.breakpoint(site.back)]
        arrived = returning = unit = None
        closed = None
        try:
            while True:
                pc = self.go()
                if pc is None:
                    if self.ended and self.ended["how"] == "signal":
                        raise Cannot("%s never returned to %s: the program %s first"
                                     % (routine.name, site.caller.name, self.ended_words()))
                    raise Cannot("%s never returned to %s: the program %s first (it left "
                                 "the routine by exit, or an exception or a longjmp took it "
                                 "out)" % (routine.name, site.caller.name, self.ended_words()))
                pc -= self.bias
                here = gdb.selected_frame()
                if pc == site.back and self.frame_key(here) == caller_key:
                    break
                if (pc == site.start and self.frame_key(here) == caller_key) or \
                        (pc == stops.entry != stops.arrived and
                         self.frame_key(here) == routine_key):
                    raise Cannot("the first call of %s never returned to %s (it threw an "
                                 "exception, or the program left it by longjmp), and the "
                                 "program called it again: show-copies shows one call, "
                                 "from its start to its return" % (routine.name,
                                                                   site.caller.name))
                if pc not in inside or self.frame_key(here) != routine_key:
                    continue
                seen = self.parameters_now(parameters)
                self.step(starts.get(pc), seen, arrived is not None)
                if pc == stops.arrived and arrived is None:
                    arrived = seen
                    if self.callee_at is not None:
                        self.this_at = int(gdb.parse_and_eval(self.object_of(routine)))
                    self.moment("arrived", rows, pc)
                if pc in stops.returns:
                    returning, unit = seen, stops.returns[pc]
                    self.moment("returning", rows, pc)
                    self.returned = self.returned_object(unit)
                if pc == stops.close and unit is None:
                    closed = seen
                    self.moment("returning", rows, pc)
        finally:
            for point in points:
                point.delete()
        if returning is None:
            returning = closed
        if arrived is None or returning is None:
            raise Cannot("%s returned before show-copies could read %s in it"
                         % (routine.name, ", ".join(p["name"] for p in parameters)))
        return arrived, returning, unit

    def step(self, unit, seen, started):
        """At the start of a statement of the routine: once the copy has
        arrived, the step after the statement before it, with the records as
        that statement left them."""
        if unit is None:
            return
        if started and self.previous is not None and len(self.steps) < STEPS_MOST:
            self.steps.append({
                "after": {"line": self.previous.start[0],
                          "statement": calltext.as_written(self.previous.text)},
                "line": unit.start[0], "since": self.last_moment,
                "records": [record for _, record in seen], "facts": self.stack_now()})
        self.previous = unit

    def returned_object(self, unit):
        """The address of the object that the return statement names, as its
        frame resolves the name (an inner local may hide a parameter)."""
        named = calltext.lvalue(unit.returned or "")
        if named is None:
            return None
        try:
            value = gdb.parse_and_eval(named)
        except gdb.error:
            return None
        if value.type.strip_typedefs().code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            value = value.referenced_value()
        return int(value.address) if value.address is not None else None

    def check_untouched(self, routine, site, before):
        """At the routine's entry: the arguments hold what they held as the
        statement began, unless only copying them ran in between
        (checks.untouched decides)."""
        everyone = [(address, type_, record) for address, type_, record in before] + \
            list(self.named_records.values())
        entered = []
        for address, type_, record in everyone:
            # Whole, with what it reaches: what changed from here on is the
            # routine's doing, or the rest of the statement's after it.
            now = self.record(self.at(address, type_), "argument", None, "")
            record["entered"] = {key: now[key] for key in ("bytes", "regions", "extents")
                                 if key in now}
            entered.append(now)
        targets = self.call_targets(site.start, site.call)
        moves = [self.name_at(target) for target in targets
                 if target is not None and self.moves(target)]
        checks.untouched(routine.name, [record for _, _, record in everyone], entered,
                         [record["variable"] for _, _, record in before], moves,
                         [self.name_at(target) if target is not None else None
                          for target in targets])

    def made_from(self, routine, site, parameters, before):
        """A parameter that no argument's text names is made from a record
        the caller names where the statement's code before the call touches
        that record: then that record is its argument, if only copying ran
        in between; else show-copies cannot tell what it is made of."""
        if not self.named_records:
            return
        kept = calltext.destination(site.call_text, site.unit.kind) if self.returns_record \
            else None
        names = {name: found for name, found in self.named_records.items()
                 if kept is None or name != calltext.as_written(kept[1])}
        touched = self.touched(site.start, site.call, names)
        if not touched:
            return
        calls = [name for name in self.callees(site, site.start, site.call)
                 if not callee.harmless(name)]
        # A temporary that C++ makes as the parameter itself (show(f(a)), f
        # returning the record) is made by that call, of no record of main's.
        unnamed = [p for p in parameters if p["argument"] is None and not p.get("from") and
                   not p.get("returned") and p["position"] < len(site.call_text.arguments)]
        if not unnamed:
            return
        checks.one_maker(routine.name, unnamed, touched, calls)
        parameter = unnamed[0]
        address, type_, record = names[touched[0]]
        if not self.callees(site, site.start, site.call):
            checks.read_whole(routine.name, parameter["name"], record, address,
                              self.accesses(site.start, site.call), self.types[record["type"]])
        record["index"] = parameter["index"]
        parameter["argument"] = record["variable"]
        parameter["made"] = True
        self.named_by[parameter["index"]] = record["variable"]
        if type_.unqualified() != parameter["record"]:
            raise Cannot("%s is made from %s, a %s, not the %s the routine takes"
                         % (parameter["name"], record["variable"], type_, parameter["record"]))
        before.append((address, type_, record))

    def check_arrival(self, site, parameters, before, arrived):
        """The parameters got what the statement's arguments name
        (checks.arrival decides)."""
        if self.callee_at is not None:
            checks.this_is(self.routine.name, site.call_text.through, self.this_at,
                           self.callee_at)
        named = {record["index"]: (address, record) for address, _, record in before}
        calls = plan.calls_between(site.rows, site.start, site.call, self.instructions)
        got = [(int(value.address) if value.address is not None else None, record)
               for value, record in arrived]
        checks.arrival(parameters, got, named, bool(calls), self.types)

    def instructions(self, low, high):
        if high <= low:
            return []
        arch = gdb.selected_inferior().architecture()
        return [(i["addr"] - self.bias, i["asm"], i["length"])
                for i in arch.disassemble(low + self.bias, high + self.bias - 1)]

    def check_return(self, rows, stops, unit, arch):
        """The return statement takes the copy's value without running other
        code first (checks.plain_return decides)."""
        start = next(address for address, found in stops.returns.items() if found is unit)
        low, high = plan.code_between(rows, start, unit)
        calls = []
        for address, text, length in self.instructions(low, high):
            if not operands.is_call(self.arch_key, text):
                continue
            target = operands.call_target(self.arch_key, text)
            calls.append(self.name_at(target) if target is not None else None)
        checks.plain_return(calls)

    def name_at(self, address):
        function = self.program.dwarf.function_at(address - self.bias)
        if function is not None:
            return function.qualified_name or function.name
        try:
            said = execute("info symbol 0x%x" % address)
        except gdb.error:
            return None
        return said.split(" in section")[0].split(" + ")[0].strip()

    def own_bytes(self, value):
        return bytes(gdb.selected_inferior().read_memory(int(value.address),
                                                         value.type.sizeof))

    def result(self, routine, return_type, site, unit, parameters, returning):
        """The RESULT of model.py, and the object that keeps it, if any."""
        if not is_record(return_type):
            return None, None
        returns = None
        if unit is not None and self.returned is not None:
            for parameter, (value, _) in zip(parameters, returning):
                if int(value.address) == self.returned:
                    returns = parameter["index"]
        result = {"type": self.types.key(return_type), "stored": None, "how": None,
                  "returns": returns}
        kept = calltext.destination(site.call_text, site.unit.kind)
        if kept is None:
            passed = calltext.passed_to(site.call_text)
            result["passed"] = calltext.as_written(passed) if passed else None
            return result, None
        how, expression = kept
        expression = calltext.as_written(expression)
        value = self.evaluate(expression, "the record that keeps the result")
        if value.type.strip_typedefs().unqualified() != return_type.unqualified():
            return result, None
        if self.kept_at is not None and int(value.address) != self.kept_at:
            raise Cannot("show-copies cannot tell which record the statement keeps the call's "
                         "result in: %s names another record after the call than before it"
                         % visible(expression))
        result.update(stored=expression, how=how)
        return result, (int(value.address), value.type.strip_typedefs())

    def after_the_call(self, routine, site, caller_key, before, stored, result):
        """Runs on until the call's statement is done: the arguments then, and
        the record that keeps the result."""
        # As the call returns, before the rest of the statement runs (the
        # destructor of a temporary it passed, say): what changes from here
        # on is not the routine's doing.
        at_back = [self.record(self.at(address, type_), "argument", None, "")
                   for address, type_, _ in before]
        done = site.back
        points = [self.breakpoint(address) for address in site.afters]
        older = older_of(gdb.selected_frame())
        leaving = int(older.pc()) if older is not None else None
        if leaving is not None:
            points.append(self.breakpoint(leaving - self.bias))
        # Where the call's statement has no code after the call (f(a); at
        # the end of main), the next statement begins where the call returns.
        pc = int(gdb.selected_frame().pc())
        # A return statement that keeps no result may run on to the return
        # itself (Clang's return f(a).x;): the call is done where it returns.
        done = site.unit.kind == "return" and stored is None
        try:
            while not done and (pc - self.bias not in site.afters or
                                self.frame_key(gdb.selected_frame()) != caller_key):
                pc = self.go()
                if pc is None:
                    raise Cannot("the program %s before the statement that called %s was "
                                 "done" % (self.ended_words(), routine.name))
                if pc == leaving:
                    raise Cannot("the call to %s is the last thing %s does: show-copies "
                                 "reads the records once the call's statement is done, so "
                                 "it needs a statement after it"
                                 % (routine.name, site.caller.name))
            done = pc - self.bias
            self.moment("after", site.rows, done)
        finally:
            for point in points:
                point.delete()
        after = []
        for (address, type_, record), earlier in zip(before, at_back):
            # A label that reads through a pointer or an index may name
            # another record once the routine has run. (A plain name cannot,
            # and here, past the statement, it may be out of its block.)
            expression = self.named_by[record["index"]]
            if calltext.reads_through(expression):
                checks.same_record(record["variable"], address, int(
                    self.evaluate(expression, "the argument").address))
            value = self.at(address, type_)
            checks.left_alone(routine.name, record["variable"], address,
                              stored[0] if stored is not None else None,
                              self.own_bytes(value), bytes.fromhex(earlier["bytes"]))
            now = self.record(value, "argument", record["index"], record["variable"])
            if record.get("base") is not None:
                now["base"] = record["base"]
            now["returned"] = {"regions": earlier["regions"],
                               "extents": earlier.get("extents", [])}
            after.append(now)
        if stored is not None:
            after.append(self.record(self.at(*stored), "result", None, result["stored"]))
        targets = self.call_targets(site.back, done)
        return after, {"calls": self.callees(site, site.back, done),
                       # Which of them is a move constructor: what it makes is moved.
                       "moving": [target is not None and self.moves(target)
                                  for target in targets],
                       "accesses": [list(one) for one in self.accesses(site.back, done)]}

    def callees(self, site, low, high):
        """The names of the functions the caller's code in [low, high) calls,
        in order (None for a call through a pointer)."""
        return [self.name_at(target) if target is not None else None
                for target in self.call_targets(low, high)]

    def call_targets(self, low, high):
        """Where each call of the caller's code in [low, high) goes, in order
        (None for a call through a pointer)."""
        return [operands.call_target(self.arch_key, text) for _, text in
                plan.calls_between(None, low, high, self.instructions)]

    def moves(self, target):
        """Whether the function at target is a move constructor: a member
        whose one parameter besides this is an rvalue reference to its class."""
        block = gdb.block_for_pc(target)
        while block is not None and block.function is None:
            block = block.superblock
        if block is None:
            return False
        given = [field.type.strip_typedefs() for field in block.function.type.fields()]
        if len(given) != 2 or given[0].code != gdb.TYPE_CODE_PTR:
            return False
        mine = given[0].target().strip_typedefs().unqualified()
        return given[1].code == gdb.TYPE_CODE_RVALUE_REF and \
            given[1].target().strip_typedefs().unqualified() == mine

    def finish(self, out, path):
        """Writes out, then lets the program run to its end and writes how it ended."""
        write(path, out)
        execute("delete")
        try:
            if self.go() is not None:
                self.ended = {"how": "stopped"}
        except Cannot as refusal:
            # What was shown is no longer the program's own run.
            refuse(self, path, refusal)
            return
        out["ended"] = self.ended
        write(path, out)


class Objects:
    """The objects that the debug information places in memory now: each
    frame's variables in scope, and the program's own static ones, found by
    the address a pointer holds. The extent of an address is the innermost
    array or scalar that holds it, to its end: (that end, the object in
    words)."""

    FRAMES = 64

    def __init__(self):
        self.known = None

    def frames(self):
        """[(start, type, words)] of every variable in scope in every frame."""
        found = []
        try:
            frame = gdb.newest_frame()
        except gdb.error:
            return found
        for _ in range(self.FRAMES):
            if frame is None:
                break
            try:
                block = frame.block()
            except RuntimeError:
                block = None
            owner = Reading.frame_function(frame)
            for symbol, placed in in_scope(block, frame):
                local = owner and symbol.addr_class != gdb.SYMBOL_LOC_STATIC
                found.append(placed + ("%s's %s" % (owner, symbol.name)
                                       if local else symbol.name,))
            frame = older_of(frame)
        return found

    @staticmethod
    def placed(symbol, frame=None):
        try:
            value = symbol.value(frame) if frame is not None else symbol.value()
            type_ = value.type.strip_typedefs()
            if type_.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF) or \
                    value.address is None or type_.sizeof <= 0:
                return None
            return int(value.address), type_
        except (gdb.error, RuntimeError, ValueError, TypeError):
            return None

    def static(self, address):
        """The static object that holds address, from the symbol table."""
        said = execute("info symbol 0x%x" % address)
        named = re.match(r"(.+?)(?: \+ (\d+))? in section \.(?:data|bss|rodata)\b", said.strip())
        if not named:
            return None
        name = named.group(1)
        for lookup in (gdb.lookup_global_symbol, gdb.lookup_static_symbol):
            try:
                symbol = lookup(name)
            except gdb.error:
                continue
            placed = self.placed(symbol) if symbol is not None else None
            if placed is not None:
                return placed + (name,)
        return None

    def __call__(self, address):
        if self.known is None:
            self.known = self.frames()
        holders = [(start, type_, words) for start, type_, words in self.known
                   if start <= address < start + type_.sizeof]
        if not holders:
            found = self.static(address)
            holders = [found] if found is not None and \
                found[0] <= address < found[0] + found[1].sizeof else []
        if not holders:
            return None
        start, type_, words = min(holders, key=lambda one: one[1].sizeof)
        return innermost(start, type_, address), words


def in_scope(block, frame):
    """(symbol, (address, type)) of each variable and parameter in scope in
    block, from it out to its function's block, that lies in memory."""
    while block is not None:
        for symbol in block:
            if symbol.is_variable or symbol.is_argument:
                placed = Objects.placed(symbol, frame)
                if placed is not None:
                    yield symbol, placed
        if block.function is not None:
            break
        block = block.superblock


def innermost(start, type_, address):
    """The end of the innermost array that holds address (an array of records
    is one extent, as an array of ints is), or of the innermost field or
    element that does where no array holds it."""
    array_end = None
    while True:
        type_ = type_.strip_typedefs()
        if type_.code == gdb.TYPE_CODE_ARRAY:
            array_end = start + type_.sizeof
            element = type_.target().strip_typedefs()
            if element.sizeof <= 0:
                break
            start += (address - start) // element.sizeof * element.sizeof
            type_ = element
            continue
        if type_.code != gdb.TYPE_CODE_STRUCT:
            break
        for field in type_.fields():
            if not hasattr(field, "bitpos") or field.bitpos is None or field.bitsize:
                continue
            at = start + field.bitpos // 8
            size = field.type.strip_typedefs().sizeof
            if at <= address < at + size:
                start, type_ = at, field.type
                break
        else:
            break
    return array_end if array_end is not None else start + type_.sizeof


def hidden_register(arch, formals, returned):
    """The register that brings the routine the address its result goes to,
    where the calling convention says so whether or not the record is
    copied as its bytes; None where it passes none, or not in a register."""
    if formals is None or returned is None:
        return None
    found = set()
    for trivial in (True, False):
        _, result = convention.places(arch, formals, returned, trivial)
        words = (result or {}).get("hidden") or ""
        found.add(words[3:] if words.startswith("in ") else None)
    return found.pop() if len(found) == 1 else None


def times(count):
    return {0: "no times", 1: "once", 2: "twice"}.get(count, "%d times" % count)


def register_bits(value):
    """A register's bits as an unsigned number, whatever type gdb gives it: an
    integer, a floating-point number, or a union of views of a vector."""
    type_ = value.type.strip_typedefs()
    if type_.code in (gdb.TYPE_CODE_UNION, gdb.TYPE_CODE_STRUCT):
        names = [field.name for field in type_.fields()]
        # gdb gives no number of more than 8 bytes: a vector register's
        # halves, the lower first (an xmm register, a 64-bit Arm v register).
        halves = value["v2_int64"] if "v2_int64" in names else \
            value["d"]["u"] if "d" in names and type_.sizeof == 16 else None
        if halves is not None:
            low, high = (int(halves[i]) & ((1 << 64) - 1) for i in range(2))
            return low | high << 64
        for name in ("u64", "u"):
            if name in names and \
                    value[name].type.strip_typedefs().code != gdb.TYPE_CODE_ARRAY:
                return int(value[name]) & ((1 << (8 * type_.sizeof)) - 1)
        raise ValueError("no integer view of the register")
    if type_.code == gdb.TYPE_CODE_FLT:
        code = {4: "<f", 8: "<d"}.get(type_.sizeof)
        if code is None:
            raise ValueError("a register of %d bytes" % type_.sizeof)
        return int.from_bytes(struct.pack(code, float(value)), "little")
    return unsigned(value)


def older_of(frame):
    """The frame's caller, or None where gdb cannot unwind to it."""
    try:
        return frame.older()
    except gdb.error:
        return None


def is_record(type_):
    return type_.code in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION)


def derives(type_, record):
    """Whether type_ is the record, or a class derived from it, as its own
    debug information says."""
    if not is_record(type_):
        return False
    if type_ == record:
        return True
    return any(field.is_base_class and
               derives(field.type.strip_typedefs().unqualified(), record)
               for field in type_.fields())


OBJECT_NAMES = ("this", "__closure")
# An element, and the members after it: v[1], team.members[i].name.
SUBSCRIPT = re.compile(r"^(.+)\[([^\[\]]+)\]((?:\s*\.\s*[A-Za-z_]\w*)*)$", re.S)
ARRAY = re.compile(r"^std::(?:__cxx1998::|__debug::)?array<")
INTEGERS = (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR, gdb.TYPE_CODE_BOOL, gdb.TYPE_CODE_ENUM)
POINTERS = (gdb.TYPE_CODE_PTR, gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF)
MOST_SCALARS = 64


def formal(name, type_, place):
    """A parameter (or a result, with name None) as convention.py takes it."""
    kind = "integer" if type_.code in INTEGERS else "pointer" if type_.code in POINTERS else \
        "float" if type_.code == gdb.TYPE_CODE_FLT else \
        "record" if is_record(type_) else "other"
    described = {"name": name, "kind": kind, "size": type_.sizeof,
                 "align": type_.alignof, "by": "address" if place == "address" else "value"}
    if kind == "record":
        if place is None and name is not None:
            described["kind"] = "other"     # where it comes from, nothing says
        unions = []
        described["scalars"] = scalars(type_, 0, [], unions)
        if unions:
            described["union"] = True
    return described


def scalars(type_, offset, found, unions):
    """A record's fields flattened, each [offset, size, kind], a union's
    members over one another (and unions told that there is one); None for
    a record with a virtual base, or too many fields to say."""
    type_ = type_.strip_typedefs()
    if found is None:
        return None
    if type_.code == gdb.TYPE_CODE_UNION:
        unions.append(type_)
        for field in type_.fields():
            if hasattr(field, "bitpos"):
                found = scalars(field.type, offset, found, unions)
        return found
    if type_.code == gdb.TYPE_CODE_STRUCT:
        for field in type_.fields():
            if not hasattr(field, "bitpos"):
                continue            # a static member: not in the record
            if field.bitpos is None:
                return None         # a virtual base: no fixed place
            if field.bitsize:
                size = field.type.strip_typedefs().sizeof
                found.append([offset + field.bitpos // 8 // size * size, size, "integer"])
                continue
            found = scalars(field.type, offset + field.bitpos // 8, found, unions)
            if found is None:
                return None
        return found
    if type_.code == gdb.TYPE_CODE_ARRAY:
        element = type_.target().strip_typedefs()
        count = type_.sizeof // element.sizeof if element.sizeof else 0
        for index in range(count):
            found = scalars(element, offset + index * element.sizeof, found, unions)
            if found is None:
                return None
        return found
    if len(found) >= MOST_SCALARS:
        return None
    found.append([offset, type_.sizeof,
                  "float" if type_.code == gdb.TYPE_CODE_FLT else "integer"])
    return found


def write(path, out):
    # Compact: it is read by show-copies alone (--moments writes its own copy
    # for people), and twice a run.
    with open(path + ".part", "w") as file:
        json.dump(out, file, separators=(",", ":"))
    os.replace(path + ".part", path)


def settle():
    """gdb's settings for a reading: quiet, C++, unwinding past main."""
    for command in ("set pagination off", "set confirm off", "set backtrace past-main on",
                    "set print inferior-events off", "set print thread-events off",
                    "set width 0", "set language c++",
                    # The program's signals are its own: each goes to it, as
                    # without gdb, and its handlers run. SIGINT too ("all"
                    # leaves it out): show-copies never interrupts the program.
                    # Only SIGTRAP, which gdb's breakpoints use, stops it.
                    "handle all nostop noprint pass",
                    "handle SIGINT nostop noprint pass"):
        execute(command)


def main():
    with open(os.environ[CONFIG_VARIABLE]) as file:
        settings = json.load(file)
    settle()
    reading = Reading(settings)
    try:
        out = reading.read()
    except (Cannot, Refusal) as refusal:
        out = {"version": VERSION, "refusal": str(refusal)}
    except gdb.error as error:
        out = {"version": VERSION, "refusal": "gdb failed: %s" % str(error).strip()}
    except Exception as error:      # a fault of show-copies' own
        where = traceback.extract_tb(error.__traceback__)[-1]
        said = "show-copies failed while it read the run, and shows nothing of it " \
               "(%s: %s, at %s line %d)" % (type(error).__name__, error,
                                            os.path.basename(where.filename), where.lineno)
        out = {"version": VERSION, "refusal": said}
    if "refusal" in out:
        refuse(reading, settings["result"], out["refusal"])
        return
    try:
        reading.add_frames(out)
    except (gdb.error, ValueError, KeyError) as error:
        out["frames_refused"] = str(error)
    reading.finish(out, settings["result"])


def refuse(reading, path, why):
    write(path, {"version": VERSION, "refusal": str(why)})
    if reading.alive():
        try:
            execute("kill")
        except gdb.error:
            pass


if __name__ == "__main__":
    main()
