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
from show_copies import dwarf, objfile, operands, plan, source  # noqa: E402
from show_copies.errors import Cannot  # noqa: E402
from show_copies.layouts import Refusal, Types  # noqa: E402
from show_copies.handover import CONFIG_VARIABLE, VERSION  # noqa: E402
from show_copies.values import Unread, walk  # noqa: E402
from show_copies.words import join, visible  # noqa: E402

PAGE = 4096
STACK_BYTES = 512
STACK_MOST = 1 << 16
STEPS = 10000           # breakpoint stops before the call, at the most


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

    def __init__(self):
        self.regions = []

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


class Program:
    """The program file, its debug information and its sources."""

    def __init__(self, path):
        self.path = path
        try:
            self.obj = objfile.load(path)
            self.dwarf = dwarf.read(self.obj)
        except (ValueError, OSError) as error:
            raise Cannot("cannot read the debug information of %s: %s" % (path, error))
        self.sources = {}
        self.lines = {}
        self.built = os.stat(path).st_mtime

    def source(self, path):
        """The parsed source file at path, or None when it cannot be read."""
        if path not in self.sources:
            self.sources[path] = None
            try:
                with open(path, "rb") as file:
                    text = file.read().decode("latin-1")
                changed = os.stat(path).st_mtime
            except OSError:
                return None
            if changed > self.built + 1:
                raise Cannot("%s changed after %s was built: build it again" % (path, self.path))
            self.lines[path] = text.split("\n")
            self.sources[path] = source.parse(text)
        return self.sources[path]

    def unit(self, path, line, column):
        found = self.source(path)
        return found.unit_at(line, column) if found is not None else None

    def rows(self, function):
        """The function's rows, each with the source unit it lies in."""
        return plan.rows_of(function, function.unit.rows, self.unit)


class Reading:
    """One run under gdb, read at the moments the plan places."""

    def __init__(self, settings):
        self.settings = settings
        self.arch_key = settings["arch"]
        self.endian = settings["endian"]
        self.registers = settings["registers"]
        self.ended = None
        self.stop = None
        self.returned = None
        self.lines = {}         # the source line each moment stopped at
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
        if isinstance(stop, gdb.SignalEvent) and not isinstance(stop, gdb.BreakpointEvent):
            self.ended = {"how": "signal", "signal": self.stop.stop_signal}
            return None
        return int(gdb.selected_frame().pc())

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

    def moment(self, name, rows, pc):
        """Notes that the run is at a moment, at pc among rows: the line of the
        statement there."""
        row = plan.row_at(rows, pc)
        if row is not None:
            self.lines[name] = row.unit.start[0] if row.unit is not None else row.line
        if self.trace is not None:
            self.trace(name)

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
        memory = LiveMemory()
        try:
            data = memory.raw(address, type_.sizeof)
        except Unread as why:
            raise Cannot("cannot read %s: %s" % (variable, why))
        walk(self.types, key, address, data, memory, self.endian)
        return {"role": role, "index": index, "variable": variable, "type": key,
                "address": address, "bytes": data.hex(), "regions": memory.regions}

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

    def candidates(self, facts, top):
        """The values of the registers and stack words that may be the address
        of a copy or a result: in the routine's frame or its caller's, and no
        higher (what lies above is the program's, not the call's)."""
        word = self.settings["word"]
        stack = bytes.fromhex(facts["stack"])
        values = set(facts["registers"].values())
        for at in range(0, len(stack) - word + 1, word):
            values.add(int.from_bytes(stack[at:at + word], self.endian))
        low = facts["sp"] - STACK_MOST
        high = top if top is not None else facts["sp"] + STACK_MOST
        return set(value for value in values if value >= PAGE and low <= value < high)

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
            raise Cannot("gdb cannot find %s, %s, in %s: %s" % (
                what, expression, self.function_name(gdb.selected_frame()),
                str(error).strip()))
        if value.type.strip_typedefs().code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            value = value.referenced_value()
        if value.address is None:
            raise Cannot("%s, %s, is not in memory" % (what, expression))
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
            if item.name == "this":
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
        if not found:
            said = "" if routine.places else " (its debug information names no parameter of " \
                "it at all, as a build with -g1 does: build it with -g)"
            raise Cannot("%s takes no record%s: show-copies shows records (struct, class or "
                         "union) that a function takes by value, by reference or by pointer"
                         % (symbol.print_name, said))
        for parameter in found:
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
        """Every direct call of the routine in the program's own code, as a plan.Site."""
        entry = min(low for low, _ in routine.ranges)
        sites = []
        for function in self.program.dwarf.functions:
            if not function.ranges or is_library(function):
                continue
            calls, makes_calls = [], False
            for low, high in function.ranges:
                if high <= low:
                    continue
                for instruction in arch.disassemble(low + self.bias, high + self.bias - 1):
                    try:
                        if not operands.is_call(self.arch_key, instruction["asm"]):
                            continue
                        target = operands.call_target(self.arch_key, instruction["asm"])
                    except ValueError:
                        continue        # data among the code, as Arm's literal pools
                    if target is not None and target - self.bias == entry:
                        calls.append((instruction["addr"] - self.bias, instruction["length"]))
                    if function.marks and not makes_calls:
                        # i386's position-independent code calls a thunk for
                        # its own address: no call of the program's.
                        name = self.name_at(target) if target is not None else None
                        makes_calls = not (name or "").startswith(("__x86.get_pc_thunk",
                                                                   "__i686.get_pc_thunk"))
            if function is routine:
                refuse_optimised(function, makes_calls)
            if not calls:
                continue
            refuse_optimised(function, makes_calls)
            rows = self.program.rows(function)
            for call, length in calls:
                row = plan.row_at(rows, call)
                if row is not None and sum(row.address <= other < row.end
                                           for other, _ in calls) > 1:
                    raise Cannot("%s calls %s twice in the code of one place of its source "
                                 "(line %d): show-copies cannot tell the calls apart there, "
                                 "so it shows a call in a statement of its own"
                                 % (function.name, routine.name, row.line))
                if row is not None and self.program.source(row.file) is None:
                    raise Cannot("cannot read %s, the source of %s: show-copies needs it to "
                                 "tell where the call's statement begins and ends"
                                 % (visible(row.file), function.name))
                site = plan.site(function, rows, call, length)
                lines = self.program.lines[site.row.file]
                site.call_text = plan.call_text(lines, site.unit, routine.name,
                                                (site.row.line, site.row.column))
                site.rows = rows
                sites.append(site)
        if not sites:
            raise Cannot("no code of the program that has debug information calls %s "
                         "directly: show-copies follows direct calls made by functions built "
                         "with -g" % self.signature(routine))
        return sites

    # ---- at the moments -------------------------------------------------------

    def before(self, site, parameters):
        """The arguments, as the call's statement begins: [(address, type, record)]."""
        texts = site.call_text.arguments
        seen = []
        self.named_by = {}
        for parameter in parameters:
            parameter["argument"] = None
            i = parameter["position"]
            if i >= len(texts):
                continue        # a default argument: a temporary
            found = plan.argument(texts[i], parameter["passed"])
            if found is None:
                continue
            expression, label = (plan.as_written(text) for text in found)
            value = self.evaluate(expression, "the argument")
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
        # Where a record that keeps the result reads through a pointer or an
        # index, the compiler may find it before the call or after it.
        self.kept_at = None
        if self.returns_record:
            kept = plan.destination(site.call_text, site.unit.kind)
            if kept is not None and plan.reads_through(kept[1]):
                self.kept_at = int(self.evaluate(plan.as_written(kept[1]),
                                                 "the record that keeps the result").address)
        return seen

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
        self.program = Program(self.settings["program"])
        self.start()
        self.bias = self.find_bias()
        arch = gdb.selected_inferior().architecture()
        routine = plan.resolve(self.program.dwarf, self.settings["function"], self.signature)
        parameters = self.parameters(routine)
        sites = self.find_sites(routine, arch)
        rows = self.program.rows(routine)
        stops = plan.stops(routine, rows)
        return_type = self.function_type(routine).target().strip_typedefs()
        self.returns_record = is_record(return_type)
        site, caller_key, before = self.to_the_call(routine, sites, stops, parameters)
        self.check_untouched(routine, site, before)
        size = max([p["record"].sizeof for p in parameters] +
                   [return_type.sizeof if is_record(return_type) else 0])
        bounds = self.caller_frame()
        travel = {"entry": self.facts(self.registers["arguments"],
                                      self.registers.get("floats", []),
                                      64 + 4 * size, bounds["caller_top"])}
        travel["entry"].update(bounds)
        addresses = self.candidates(travel["entry"], bounds["caller_top"])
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
        after = self.after_the_call(routine, site, caller_key, before, stored, result)
        return {
            "version": VERSION,
            "target": {"arch": self.arch_key, "endian": self.endian,
                       "word": self.settings["word"]},
            "call": {"function": routine.qualified_name or routine.name,
                     "signature": self.signature(routine), "caller": site.caller.name,
                     "file": site.row.file, "line": site.row.line,
                     "statement": plan.as_written(site.unit.text)},
            "types": self.types.layouts,
            "parameters": [{"name": p["name"], "type": p["type"], "passed": p["passed"],
                            "argument": p["argument"],
                            "place": dict(routine.places).get(p["name"])}
                           for p in parameters],
            "result": result,
            "moments": [
                {"name": "before", "function": site.caller.name,
                 "line": self.lines.get("before"),
                 "records": [record for _, _, record in before]},
                {"name": "arrived", "function": routine.name,
                 "line": self.lines.get("arrived"),
                 "records": [record for _, record in arrived]},
                {"name": "returning", "function": routine.name,
                 "line": self.lines.get("returning"),
                 "begins": unit is not None and plan.acts(unit.returned),
                 "records": [record for _, record in returning]},
                {"name": "after", "function": site.caller.name,
                 "line": self.lines.get("after"),
                 "records": after}],
            "formals": self.formals(routine),
            "returned": formal(None, return_type, None) if is_record(return_type) else None,
            "travel": travel, "ended": None,
            "sources": [self.source_of(site.caller, site.rows),
                        self.source_of(routine, rows)]}

    def to_the_call(self, routine, sites, stops, parameters):
        """Runs to the routine's entry through a statement that calls it; what
        that statement's arguments held as it began."""
        starts = {}
        for site in sites:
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
        try:
            for _ in range(STEPS):
                pc = self.go()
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
                               self.before(starts[pc][0], parameters))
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
        if pending is not None and older is not None and \
                self.frame_key(older) == pending[1]:
            for site in pending[0]:
                if site.back == back:
                    if site is not pending[0][0]:
                        pending = (pending[0], pending[1], self.before(site, parameters))
                    return site, pending[1], pending[2]
        caller = older.function() if older is not None else None
        raise Cannot("%s was called from %s, not by a call that show-copies found in the code "
                     "(a call through a pointer?)" % (
                         routine.name, caller.print_name if caller else
                         "code without debug information"))

    def in_the_routine(self, routine, stops, site, caller_key, parameters, rows):
        """Runs through the routine to its return: the parameters as they
        arrived and as the return statement began, and that statement."""
        routine_key = self.frame_key(gdb.selected_frame())
        inside = set(stops.returns) | {stops.arrived}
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
                if pc == stops.arrived and arrived is None:
                    arrived = seen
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

    def returned_object(self, unit):
        """The address of the object that the return statement names, as its
        frame resolves the name (an inner local may hide a parameter)."""
        named = plan.lvalue(unit.returned or "")
        if named is None:
            return None
        try:
            value = gdb.parse_and_eval(named)
        except gdb.error:
            return None
        if value.type.strip_typedefs().code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            value = value.referenced_value()
        return int(value.address) if value.address is not None else None

    def source_of(self, function, rows):
        """A SOURCE of model.py: the function's lines, as its file holds them."""
        path = rows[0].file if rows else function.decl_file
        numbers = [row.line for row in rows if row.file == path and row.line] + \
            ([function.decl_line] if function.decl_line and function.decl_file == path else [])
        lines = self.program.lines.get(path)
        first, last = min(numbers), max(numbers)
        return {"function": function.name, "file": path, "first": first,
                "lines": [plan.as_written(line) for line in lines[first - 1:last]]
                if lines is not None else None}

    def check_untouched(self, routine, site, before):
        """At the routine's entry: the arguments hold what they held as the
        statement began, unless only copying them (a copy constructor) ran
        in between. Other code of the statement (an assignment, another
        call) that changed them is not the call's doing."""
        changed = [record["variable"] for address, type_, record in before
                   if self.own_bytes(self.at(address, type_)) != bytes.fromhex(record["bytes"])]
        if not changed:
            return
        names = [self.name_at(target) if target is not None else None
                 for target in (operands.call_target(self.arch_key, text) for _, text in
                                plan.calls_between(site.rows, site.start, site.call,
                                                   self.instructions))]
        if not names or not all(plan.harmless(name) for name in names):
            raise Cannot("the statement that calls %s changes %s before the call: show-copies "
                         "shows a call whose statement does nothing before it but pass the "
                         "arguments" % (routine.name, join(changed)))

    def check_arrival(self, site, parameters, before, arrived):
        """The parameters got what the statement's arguments name: a reference
        or a pointer the argument itself, a copy its bytes (unless a call in
        the statement, a copy constructor, made it)."""
        named = {record["index"]: (address, record) for address, _, record in before}
        calls = plan.calls_between(site.rows, site.start, site.call, self.instructions)
        for parameter, (value, record) in zip(parameters, arrived):
            found = named.get(parameter["index"])
            if found is None:
                continue
            address, argument = found
            if parameter["passed"] != "value":
                if int(value.address) != address + (argument.get("base") or 0):
                    raise Cannot("%s is not %s, which the call's source names: the program "
                                 "may have been built from other sources" % (
                                     record["variable"], argument["variable"]))
            elif not calls and not self.same_but_padding(parameter, record, argument):
                raise Cannot("%s did not get %s's bytes, which the call's source names: the "
                             "program may have been built from other sources"
                             % (record["variable"], argument["variable"]))

    def same_but_padding(self, parameter, record, argument):
        layout = self.types[parameter["type"]]
        base = argument.get("base") or 0
        mine = bytes.fromhex(record["bytes"])
        theirs = bytes.fromhex(argument["bytes"])[base:base + len(mine)]
        return all(mine[part["offset"]:part["offset"] + part["size"]] ==
                   theirs[part["offset"]:part["offset"] + part["size"]]
                   for part in layout["parts"] if part["kind"] != "padding")

    def instructions(self, low, high):
        if high <= low:
            return []
        arch = gdb.selected_inferior().architecture()
        return [(i["addr"] - self.bias, i["asm"], i["length"])
                for i in arch.disassemble(low + self.bias, high + self.bias - 1)]

    def check_return(self, rows, stops, unit, arch):
        """The return statement takes the copy's value without running other
        code first (which might change it after show-copies read it)."""
        start = next(address for address, found in stops.returns.items() if found is unit)
        low, high = plan.code_between(rows, start, unit)
        for address, text, length in self.instructions(low, high):
            if not operands.is_call(self.arch_key, text):
                continue
            target = operands.call_target(self.arch_key, text)
            name = self.name_at(target) if target is not None else None
            if not plan.harmless(name):
                raise Cannot("the return statement, which returns a parameter, first calls %s: "
                             "show-copies reads the copy as that statement begins, so it "
                             "cannot tell what the call changes in it"
                             % (name or "a function through a pointer"))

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
        kept = plan.destination(site.call_text, site.unit.kind)
        if kept is None:
            return result, None
        how, expression = kept
        expression = plan.as_written(expression)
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
        at_back = [bytes.fromhex(self.record(self.at(address, type_), "argument", None,
                                             "")["bytes"])
                   for address, type_, _ in before]
        points = [self.breakpoint(address) for address in site.afters]
        older = older_of(gdb.selected_frame())
        leaving = int(older.pc()) if older is not None else None
        if leaving is not None:
            points.append(self.breakpoint(leaving - self.bias))
        try:
            while True:
                pc = self.go()
                if pc is None:
                    raise Cannot("the program %s before the statement that called %s was "
                                 "done" % (self.ended_words(), routine.name))
                here = gdb.selected_frame()
                if pc == leaving:
                    raise Cannot("the call to %s is the last thing %s does: show-copies "
                                 "reads the records once the call's statement is done, so "
                                 "it needs a statement after it"
                                 % (routine.name, site.caller.name))
                if pc - self.bias in site.afters and self.frame_key(here) == caller_key:
                    self.moment("after", site.rows, pc - self.bias)
                    break
        finally:
            for point in points:
                point.delete()
        after = []
        for (address, type_, record), earlier in zip(before, at_back):
            # A label that reads through a pointer or an index may name
            # another record once the routine has run. (A plain name cannot,
            # and here, past the statement, it may be out of its block.)
            expression = self.named_by[record["index"]]
            if plan.reads_through(expression) and \
                    int(self.evaluate(expression, "the argument").address) != address:
                raise Cannot("show-copies cannot tell that %s names the same record after "
                             "the call as before it: it shows an argument that names one "
                             "record throughout" % record["variable"])
            value = self.at(address, type_)
            if stored is not None and stored[0] == address:
                raise Cannot("the statement stores the call's result in %s, the argument "
                             "itself: show-copies shows a call whose result is kept apart "
                             "from its argument, so that both can be seen after it"
                             % record["variable"])
            if self.own_bytes(value) != earlier:
                raise Cannot("the statement that calls %s goes on to change %s after the "
                             "call: show-copies shows a call whose statement does nothing "
                             "after it but keep the result"
                             % (routine.name, record["variable"]))
            now = self.record(value, "argument", record["index"], record["variable"])
            if record.get("base") is not None:
                now["base"] = record["base"]
            after.append(now)
        if stored is not None:
            after.append(self.record(self.at(*stored), "result", None, result["stored"]))
        return after

    def finish(self, out, path):
        """Writes out, then lets the program run to its end and writes how it ended."""
        write(path, out)
        execute("delete")
        if self.go() is not None:
            self.ended = {"how": "stopped"}
        out["ended"] = self.ended
        write(path, out)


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


def is_library(function):
    """Code of the compiler's or the system's headers, which never makes the call."""
    where = function.decl_file or ""
    return where.startswith("/usr/") and "/include/" in where


def refuse_optimised(function, makes_calls):
    """An optimised function need not keep its records where the source says,
    when it says. The compiler marks each one, whatever its switches, as a
    function whose calls are all described (which GCC says at -O0 too of a
    function that makes no call, and MinGW's describes calls through DLL
    imports at -O0 as well), and it describes its variables' places by
    location lists or with what registers held on entry."""
    marks = set(function.marks) & {"DW_AT_call_all_calls", "DW_AT_GNU_all_call_sites",
                                   "DW_AT_call_all_source_calls"}
    if (marks and makes_calls) or getattr(function, "moved_variables", None):
        raise Cannot("%s was compiled with the optimiser on: it moves records and code, so "
                     "show-copies reads unoptimised builds only (-O0 -g)" % function.name)


def write(path, out):
    with open(path + ".part", "w") as file:
        json.dump(out, file, indent=1)
    os.replace(path + ".part", path)


def settle():
    """gdb's settings for a reading: quiet, C++, unwinding past main."""
    for command in ("set pagination off", "set confirm off", "set backtrace past-main on",
                    "set print inferior-events off", "set print thread-events off",
                    "set width 0", "set language c++",
                    # The program's signals are its own: each goes to it, as
                    # without gdb, and its handlers run.
                    "handle all nostop noprint pass"):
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
        write(settings["result"], out)
        if reading.alive():
            try:
                execute("kill")
            except gdb.error:
                pass
        return
    reading.finish(out, settings["result"])


if __name__ == "__main__":
    main()
