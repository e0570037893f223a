"""Runs recorded by show-copies --moments, for the tests that need no gdb:
one per target for the program itself, and the fixtures on x86-64."""

import copy
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies.arches import ARCHES  # noqa: E402
from show_copies.model import Run  # noqa: E402

# Each recording and the target it ran on.
TARGETS = {"x86-64": "x86-64", "i386": "i386", "aarch64": "aarch64", "armhf": "armhf",
           "s390x": "s390x", "windows-x86": "windows-x86", "by_reference": "x86-64",
           "latin1_by_reference": "x86-64", "shallow_copy": "x86-64",
           "shallow_copy-s390x": "s390x", "deep_copy": "x86-64", "odd_record": "x86-64",
           "string_name": "x86-64"}
PROGRAMS = ["x86-64", "i386", "aarch64", "armhf", "s390x", "windows-x86"]


def moments(name):
    """The JSON as recorded, to change before it becomes a Run."""
    with open(os.path.join(HERE, "moments", name + ".json")) as file:
        return json.load(file)


def run(name, change=None):
    data = copy.deepcopy(moments(name))
    if change:
        change(data)
    return Run(data)


def arch(name):
    return ARCHES[TARGETS[name]]


def record(data, moment, variable):
    """The record of variable at moment in recorded JSON."""
    for found in data["moments"]:
        if found["name"] == moment:
            for one in found["records"]:
                if one["variable"] == variable:
                    return one
    raise KeyError((moment, variable))


def set_byte(data, moment, variable, offset, value):
    one = record(data, moment, variable)
    raw = bytearray.fromhex(one["bytes"])
    raw[offset] = value
    one["bytes"] = raw.hex()
