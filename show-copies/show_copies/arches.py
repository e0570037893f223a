"""What show-copies knows of each target: only which registers carry arguments
and results, which one is the stack pointer, and how to start a program there.
Where a record really travels is read from the run itself (travel.py)."""

from collections import namedtuple

Arch = namedtuple("Arch", "key title word endian arguments results sp qemu triple libraries")

ARCHES = {
    "x86-64": Arch("x86-64", "x86-64 Linux", 8, "little",
                   ["rdi", "rsi", "rdx", "rcx", "r8", "r9"], ["rax", "rdx"], "rsp",
                   None, None, None),
    "i386": Arch("i386", "32-bit x86 Linux", 4, "little",
                 [], ["eax", "edx"], "esp", None, None, None),
    "aarch64": Arch("aarch64", "64-bit Arm Linux", 8, "little",
                    ["x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8"], ["x0", "x1"], "sp",
                    "qemu-aarch64", "aarch64-linux-gnu", "libc6-arm64-cross"),
    "armhf": Arch("armhf", "32-bit Arm Linux, hard float", 4, "little",
                  ["r0", "r1", "r2", "r3"], ["r0", "r1"], "sp",
                  "qemu-arm", "arm-linux-gnueabihf", "libc6-armhf-cross"),
    "s390x": Arch("s390x", "s390x Linux", 8, "big",
                  ["r2", "r3", "r4", "r5", "r6"], ["r2"], "r15",
                  "qemu-s390x", "s390x-linux-gnu", "libc6-s390x-cross"),
    "windows-x86": Arch("windows-x86", "32-bit Windows", 4, "little",
                        [], ["eax", "edx"], "esp", None, None, None),
}

# ELF e_machine numbers.
ELF_MACHINES = {62: "x86-64", 3: "i386", 183: "aarch64", 40: "armhf", 22: "s390x"}

# gdb's names of the machines, for a recorded run that does not say which
# target it ran on (32-bit x86 is taken for Linux then: both travel alike).
GDB_NAMES = {"i386:x86-64": "x86-64", "i386": "i386", "aarch64": "aarch64",
             "s390:64-bit": "s390x"}


def by_gdb_name(name):
    """The Arch that gdb calls name, or None."""
    if name.startswith("arm"):
        return ARCHES["armhf"]
    key = GDB_NAMES.get(name)
    return ARCHES[key] if key else None
