"""Which instructions of a function call the routine, from its disassembly as
gdb prints it: the reader disassembles each function of the program and
asks here, and makes a plan.Site of each call found.
"""

import re

from . import operands

# The functions that i386's position-independent code calls for its own
# address: no call of the program's.
THUNKS = ("__x86.get_pc_thunk", "__i686.get_pc_thunk")


def is_library(function):
    """Code of the compiler's or the system's headers, which never makes the call."""
    where = function.decl_file or ""
    return where.startswith("/usr/") and "/include/" in where


def is_constructor(qualified_name):
    """Whether a function's qualified name is a constructor's (box::box)."""
    return bool(re.search(r"(?:^|::)([^:<]+)(?:<.*>)?::\1$", qualified_name or ""))


def calls_in(arch, instructions, bias, entry, marked, name_at):
    """One function's calls of the routine at entry, from its instructions
    [(address, text, length)] as gdb gives them, where the program is loaded
    bias bytes above its file's addresses: (calls, indirect, makes_calls),
    the direct calls and those through a pointer as (address, length) in
    the file's addresses, and whether a function the compiler marked
    (marked, as an optimised one is) makes a call of the program's at all
    (name_at(target) names the function a call goes to)."""
    aimed = "0x%x" % (entry + bias)
    calls, indirect, makes_calls = [], [], False
    for address, text, length in instructions:
        # A call of the routine names its address, and a call through a
        # pointer names none (<symbol>); only an optimised function's other
        # calls matter (to tell it).
        if not operands.may_call(arch, text) or \
                (aimed not in text and "<" in text and not (marked and not makes_calls)):
            continue
        try:
            if not operands.is_call(arch, text):
                continue
            target = operands.call_target(arch, text)
        except ValueError:
            continue        # data among the code, as Arm's literal pools
        if target is not None and target - bias == entry:
            calls.append((address - bias, length))
        elif target is None:
            # Through a pointer, a virtual member or a function object: the
            # run tells whether it calls the routine.
            indirect.append((address - bias, length))
        if marked and not makes_calls:
            name = name_at(target) if target is not None else None
            makes_calls = not (name or "").startswith(THUNKS)
    return calls, indirect, makes_calls


def ordinal(calls, call, row):
    """Where call lies among the calls (addresses) of the code of one place of
    the source (row's: f(f(a))), in order; None where it is the only one."""
    shared = sorted(other for other in calls
                    if row is not None and row.address <= other < row.end)
    return shared.index(call) if len(shared) > 1 else None
