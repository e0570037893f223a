"""The JSON of one run (model.py says what it holds), put together from what
the reader gathered in gdb: the parameters as the call passes them, the four
moments, the functions' sources, and which words of the entry's registers and
stack may be addresses whose memory the run keeps.
"""

from .calltext import acts, as_written
from .convention import STACK_MOST

# No record lies in the first page of memory, which is never mapped.
LOWEST = 4096


def parameters_of(parameters, places):
    """The PARAMETERs: the reader's parameters (dicts), and places, where the
    convention puts each, by name."""
    return [{"name": p["name"], "type": p["type"], "passed": p["passed"],
             "argument": p["argument"], "from": p.get("from"),
             "elided": p.get("elided", False), "place": places.get(p["name"])}
            for p in parameters]


def moments_of(caller, routine, lines, before, arrived, returning, returned, after):
    """The four MOMENTs, each the records read there: before (with the names
    of what the statement called before the call, as (calls, records)), at
    the routine's arrival and its return (returned: the text the return
    statement returns, or None where there is none), and after (as (calls,
    moving, accesses, records): moving says of each call whether it went to
    a move constructor); lines gives each moment's line."""
    calls, records = before
    later_calls, moving, accesses, later = after
    return [
        {"name": "before", "function": caller, "line": lines.get("before"),
         "calls": calls, "records": records},
        {"name": "arrived", "function": routine, "line": lines.get("arrived"),
         "records": arrived},
        {"name": "returning", "function": routine, "line": lines.get("returning"),
         "begins": returned is not None and acts(returned), "records": returning},
        {"name": "after", "function": caller, "line": lines.get("after"),
         "calls": later_calls, "moving": moving, "accesses": accesses, "records": later}]


def source_of(function, rows, files):
    """A SOURCE: the function's lines, from the first its rows or its
    declaration name to the last, as its file holds them (files: the lines
    of each file read, by path)."""
    path = rows[0].file if rows else function.decl_file
    numbers = [row.line for row in rows if row.file == path and row.line] + \
        ([function.decl_line] if function.decl_line and function.decl_file == path else [])
    lines = files.get(path)
    first, last = min(numbers), max(numbers)
    return {"function": function.name, "file": path, "first": first,
            "lines": [as_written(line) for line in lines[first - 1:last]]
            if lines is not None else None}


def candidates(facts, top, word, endian):
    """The values of the registers and stack words of facts (a FACTS of
    travel at the routine's entry) that may be the address of a copy or a
    result, the memory of which the run keeps: in the routine's frame or
    its caller's, and no higher than top (what lies above is the program's,
    not the call's)."""
    stack = bytes.fromhex(facts["stack"])
    values = set(facts["registers"].values())
    for at in range(0, len(stack) - word + 1, word):
        values.add(int.from_bytes(stack[at:at + word], endian))
    low = facts["sp"] - STACK_MOST
    high = top if top is not None else facts["sp"] + STACK_MOST
    return set(value for value in values if value >= LOWEST and low <= value < high)
