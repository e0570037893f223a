"""The refusals that the reader decides from what it read: records as JSON
(model.py's shape: bytes and regions in hex), their addresses, the types'
layouts and the names of the functions a stretch of code calls. Each
raises Cannot where the run is not one show-copies can show truthfully;
reader.py gathers the data in gdb and asks these.
"""

from . import operands
from .callee import harmless
from .errors import Cannot
from .words import join, visible


def changed(record, now):
    """Whether now, the same record read later, holds other bytes, its own
    or in what it points at."""
    return now["bytes"] != record["bytes"] or \
        [region["bytes"] for region in now["regions"]] != \
        [region["bytes"] for region in record["regions"]]


def untouched(routine, records, entered, passed, moves, calls):
    """At the routine's entry: the records the statement names (records, as
    it began; entered, the same read at the entry) hold what they held,
    unless only copying (calls: the names of what the statement called
    before the call, None through a pointer) changed them. Other code of
    the statement that changed them is not the call's doing. moves names
    the move constructors among those calls: what the routine got was then
    moved, not copied (passed names the arguments, for the refusal)."""
    differ = [record["variable"] for record, now in zip(records, entered)
              if changed(record, now)]
    if moves:
        raise Cannot("the statement that calls %s moves %s before the call, with %s: "
                     "show-copies shows a record copied into a call, not moved"
                     % (routine, join(differ or passed) or "an argument", join(moves)))
    if differ and not (calls and all(harmless(name) for name in calls)):
        raise Cannot("the statement that calls %s changes %s before the call: show-copies "
                     "shows a call whose statement does nothing before it but pass the "
                     "arguments" % (routine, join(differ)))


def one_maker(routine, unnamed, touched, calls):
    """A parameter that no argument's text names (unnamed: such parameters)
    is made from the one record the caller names that the statement's code
    touches before the call (touched: their names), where it calls nothing
    there but copying (calls: the names of what else it calls)."""
    if len(touched) > 1 or len(unnamed) > 1 or calls:
        raise Cannot("show-copies cannot tell whether %s %s made from %s: the statement "
                     "that calls %s %s before the call" % (
                         join(p["name"] for p in unnamed),
                         "is" if len(unnamed) == 1 else "are", join(touched), routine,
                         "passes %s to %s" % (join(touched), join(
                             name or "a function through a pointer" for name in calls))
                         if calls else "reads %s" % join(touched)))


def read_whole(routine, parameter, record, address, accesses, layout):
    """With no copy constructor, a copy reads every field of its source: the
    record at address, of layout, that the statement's accesses [(kind,
    address, size)] before the call must read whole to make parameter."""
    read = set()
    for kind, at, size in accesses:
        if kind in (operands.READ, operands.READ_WRITE) and at is not None and size:
            read.update(range(at - address, at - address + size))
    fields = [offset for part in layout["parts"] if part["kind"] != "padding"
              for offset in range(part["offset"], part["offset"] + part["size"])]
    if not all(offset in read for offset in fields):
        raise Cannot("show-copies cannot tell whether %s is made from %s: the "
                     "statement that calls %s reads only part of %s before the call"
                     % (parameter, record["variable"], routine, record["variable"]))


def this_is(routine, through, this_at, callee_at):
    """A member called through an object: its this is that object."""
    if this_at != callee_at:
        raise Cannot("%s's this is not %s, which the call's source calls"
                     % (routine, visible(through)))


def same_but_padding(layout, record, argument):
    """Whether record holds argument's bytes (from argument's base within
    it, for a base class) in every part of layout but its padding."""
    base = argument.get("base") or 0
    mine = bytes.fromhex(record["bytes"])
    theirs = bytes.fromhex(argument["bytes"])[base:base + len(mine)]
    return all(mine[part["offset"]:part["offset"] + part["size"]] ==
               theirs[part["offset"]:part["offset"] + part["size"]]
               for part in layout["parts"] if part["kind"] != "padding")


def arrival(parameters, got, named, calls, types):
    """The parameters got what the statement's arguments name: a reference
    or a pointer the argument itself, a copy its bytes, unless a call of
    the statement (a copy constructor) made it. got holds, for each
    parameter, its address and its record as it arrived; named, by the
    parameter's index, the address and record of the argument the source
    names; calls, whether the statement calls anything before the call."""
    for parameter, (at, record) in zip(parameters, got):
        found = named.get(parameter["index"])
        if found is None:
            continue
        address, argument = found
        layout = types[parameter["type"]]
        if parameter["passed"] != "value":
            if at != address + (argument.get("base") or 0):
                raise Cannot("%s is not %s, which the call's source names: the program "
                             "may have been built from other sources" % (
                                 record["variable"], argument["variable"]))
        elif parameter.get("made") and not calls and \
                not same_but_padding(layout, record, argument):
            raise Cannot("show-copies cannot tell that %s is a copy of %s: the statement "
                         "reads %s before the call, but passes other bytes"
                         % (record["variable"], argument["variable"], argument["variable"]))
        elif not calls and not same_but_padding(layout, record, argument):
            raise Cannot("%s did not get %s's bytes, which the call's source names: the "
                         "program may have been built from other sources"
                         % (record["variable"], argument["variable"]))


def used(routine, parameters, before, touched, types):
    """The statement's own code before the call (touched: the (address,
    size) of each access it makes) uses each record that its source names
    as an argument taken by value (before: each one's address, size and
    record): a source edited since the build may name another record that
    holds the same bytes."""
    # A record with no field has no byte to copy, so nothing to use.
    by_value = set(p["index"] for p in parameters if p["passed"] == "value" and any(
        part["kind"] != "padding" for part in types[p["type"]]["parts"]))
    for address, size, record in before:
        if record["index"] not in by_value:
            continue
        if not any(at < address + size and address < at + length for at, length in touched):
            raise Cannot("the code of the statement that calls %s never uses %s, "
                         "which its source names as the argument: the source is not "
                         "the one the program was built from (build it again)"
                         % (routine, visible(record["variable"])))


def plain_return(calls):
    """The return statement that returns a parameter takes its value without
    running other code first (calls: the names of what it calls, in order,
    None through a pointer), which might change it after it was read."""
    for name in calls:
        if not harmless(name):
            raise Cannot("the return statement, which returns a parameter, first calls %s: "
                         "show-copies reads the copy as that statement begins, so it "
                         "cannot tell what the call changes in it"
                         % (name or "a function through a pointer"))


def same_record(variable, address, now):
    """An argument whose label reads through a pointer or an index names,
    after the call (at now), the record it named before (at address)."""
    if now != address:
        raise Cannot("show-copies cannot tell that %s names the same record after "
                     "the call as before it: it shows an argument that names one "
                     "record throughout" % variable)


def left_alone(routine, variable, address, stored, now, earlier):
    """Once the call's statement is done: the result was kept apart from the
    argument (stored, the address it was kept at, or None), and the
    argument's own bytes (now) are those it held as the call returned."""
    if stored is not None and stored == address:
        raise Cannot("the statement stores the call's result in %s, the argument "
                     "itself: show-copies shows a call whose result is kept apart "
                     "from its argument, so that both can be seen after it" % variable)
    if now != earlier:
        raise Cannot("the statement that calls %s goes on to change %s after the "
                     "call: show-copies shows a call whose statement does nothing "
                     "after it but keep the result" % (routine, variable))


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
