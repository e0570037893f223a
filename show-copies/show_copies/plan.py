"""Where to stop, decided from the program's line table, its source and its
instructions, before and without gdb (reader.py then stops there).

The line table maps stretches of machine code to a line and a byte column in
the source; the column is that of some expression inside a statement, and one
statement may have many rows. source.py says which statement (a unit) a line
and column lie in. So for the call:
  start   the call's statement begins: the lowest address of a row of that
          statement, which runs before any part of the statement;
  after   the call's statement is done: the first row of any other statement
          of the caller that runs after the call returns;
and in the routine:
  arrived its first row after its first instruction, once the prologue has
          stored the arguments it got in registers;
  return  each return statement begins: after everything before it, even on
          its own line, and before the statement copies or moves from p.
Where a moment cannot be placed so, the plan refuses (Cannot).
"""

import bisect
import re

from .errors import Cannot
from .words import visible


class Row:
    """One stretch of code: [address, end) from one row of the line table."""

    def __init__(self, address, end, file, line, column, unit):
        self.address, self.end = address, end
        self.file, self.line, self.column, self.unit = file, line, column, unit


class Site:
    """One call of the routine, and where to stop around it."""

    def __init__(self, caller, call, back, unit, start, afters, row):
        self.caller, self.call, self.back = caller, call, back
        self.unit, self.start, self.afters, self.row = unit, start, afters, row
        self.copies = []        # the calls between start and the call, as (address, target)
        self.trouble = None     # why a call through a pointer cannot be shown, if it is this
        self.indirect = False   # a call through a pointer, which may call another function


class Stops:
    """Where to stop in the routine."""

    def __init__(self, entry, arrived, returns, close):
        self.entry, self.arrived = entry, arrived
        self.returns = returns      # {address: the return statement's unit}
        self.close = close          # its closing brace, for a routine that falls off its end


def rows_of(function, rows, units):
    """The function's rows in address order, each with the unit it lies in;
    units(file, line, column) gives that unit, or None."""
    inside = []
    _, ordered, addresses, following = unit_index(rows)
    for low, high in sorted(function.ranges):
        for row in ordered[bisect.bisect_left(addresses, low):
                           bisect.bisect_left(addresses, high)]:
            end = following.get(row.address, row.address + 1)
            unit = units(row.file, row.line, row.column) if row.line and row.column else None
            inside.append(Row(row.address, end, row.file, row.line, row.column, unit))
    # Rows that share an address: the last one holds the code.
    kept = {}
    for row in inside:
        kept[row.address] = row
    return [kept[address] for address in sorted(kept)]


# A unit's rows in address order, made once: a program's functions share them.
INDEXES = {}


def unit_index(rows):
    """(rows, its rows but the ends of sequences in address order, their
    addresses, and each address's next one among all rows)."""
    found = INDEXES.get(id(rows))
    if found is None or found[0] is not rows:
        ordered = sorted((row for row in rows if not row.end_sequence), key=lambda r: r.address)
        points = sorted(set(r.address for r in rows))
        found = (rows, ordered, [row.address for row in ordered],
                 {a: b for a, b in zip(points, points[1:])})
        INDEXES[id(rows)] = found
    return found


def row_at(rows, address):
    for row in rows:
        if row.address <= address < row.end:
            return row
    return None


def run_from(rows, first, unit):
    """The contiguous rows from the first, while they lie in unit. A row of
    line 0 is code of no line (Clang's jumps between the parts of a statement
    that may throw): it goes with the rows around it."""
    out = []
    for row in rows[rows.index(first):]:
        if row.unit is not unit and row.line:
            break
        out.append(row)
    while out and out[-1].unit is not unit:
        out.pop()
    return out


def statement_start(rows, unit):
    """The lowest address of a row in unit: where it begins. Exception
    landing pads, which come after the function's own code, never are."""
    found = [row for row in rows if row.unit is unit]
    return found[0] if found else None


def where(row):
    return "%s:%d" % (visible(row.file), row.line)


def site(caller, rows, call, length):
    """The Site of the call instruction at call (length bytes) in caller."""
    row = row_at(rows, call)
    if row is None or row.unit is None:
        raise Cannot("cannot tell which statement of %s makes the call at 0x%x: its line "
                     "table gives no line and column of the source there" % (caller.name, call))
    unit = row.unit
    first = statement_start(rows, unit)
    span = run_from(rows, first, unit)
    if not span or span[-1].end <= call:
        raise Cannot("the code of the statement at %s that makes the call is not in one "
                     "piece, so show-copies cannot tell where it begins" % where(row))
    # Code of the caller outside the statement: another unit's, or code that
    # source.py puts in none but whose place lies outside it (a for loop's
    # increment, at its "for").
    afters = sorted(set(r.address for r in rows if r.unit is not unit and (
        not inside(r.unit, unit) if r.unit is not None else
        r.line and r.column and r.file == row.file and
        not unit.start <= (r.line, r.column) <= unit.end)))
    return Site(caller, call, call + length, unit, first.address, afters, row)


def inside(unit, outer):
    """Whether unit lies within outer (a lambda's statement inside a statement)."""
    return (outer.start <= unit.start and unit.end <= outer.end) and unit is not outer


def stops(routine, rows):
    """The Stops in the routine, from its rows."""
    entry = min(low for low, _ in routine.ranges)
    later = [row for row in rows if row.address > entry]
    if not later:
        raise Cannot("the line table gives no line of %s after its first instruction"
                     % routine.name)
    returns = {}
    close = None
    for row in rows:
        if row.unit is None:
            continue
        if row.unit.kind == "return" and statement_start(rows, row.unit) is row:
            returns[row.address] = row.unit
        if row.unit.kind == "close" and close is None and row.address > entry:
            close = row.address
    if not returns and close is None:
        raise Cannot("no code of %s is its return statement or its closing brace: the "
                     "compiler made none for them, as it does when the routine cannot reach "
                     "them (it aborts, exits, throws or loops for ever before), so there is "
                     "no return to stop at" % routine.name)
    return Stops(entry, later[0].address, returns, close)


def statement_starts(rows):
    """{address: unit} where each statement of the rows' function begins (its
    lowest row, as statement_start has it), the opening brace left out: the
    steps that a run through the function takes, one a statement."""
    first = {}
    for row in rows:
        if row.unit is not None and row.unit.kind != "open" and id(row.unit) not in first:
            first[id(row.unit)] = row
    return {row.address: row.unit for row in first.values()}


def code_between(rows, first_address, unit):
    """The address range [low, high) of the contiguous code of unit from the
    row at first_address."""
    first = row_at(rows, first_address)
    span = run_from(rows, first, unit)
    return span[0].address, span[-1].end


def calls_between(rows, low, high, instructions):
    """The call instructions in [low, high): [(address, text)];
    instructions(low, high) disassembles."""
    return [(address, text) for address, text, _ in instructions(low, high)
            if re.match(r"\s*(call|bl|blx|brasl|bas|basr|jsr)\b", text)]
