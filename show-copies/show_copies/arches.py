"""What show-copies knows of each target: only which registers carry arguments
and results, which one is the stack pointer, and how to start a program there.
Where a record really travels is read from the run itself (travel.py)."""

from collections import namedtuple

# floats and float_results: the floating-point registers that carry float and
# double fields, each as (name, bytes of it that carry one): an x86-64 xmm
# register one eightbyte, an Arm d register a double, an s register a float,
# a 64-bit Arm v register a 16-byte long double.
# hidden: where the caller passes the address for a result that the routine
# writes in memory, as travel.py names the place ("in x8", "on the stack at
# sp+4"). stack: the offset from the stack pointer at the routine's entry
# where the arguments passed on the stack begin.
Arch = namedtuple("Arch", "key title word endian arguments results sp qemu triple libraries "
                          "floats float_results hidden stack")

D = [("d%d" % i, 8) for i in range(8)]
S = [("s%d" % i, 4) for i in range(8)]
V = [("v%d" % i, 16) for i in range(8)]
ARCHES = {
    "x86-64": Arch("x86-64", "x86-64 Linux", 8, "little",
                   ["rdi", "rsi", "rdx", "rcx", "r8", "r9"], ["rax", "rdx"], "rsp",
                   None, None, None, [("xmm%d" % i, 8) for i in range(8)],
                   [("xmm0", 8), ("xmm1", 8)], "in rdi", 8),
    "i386": Arch("i386", "32-bit x86 Linux", 4, "little",
                 [], ["eax", "edx"], "esp", None, None, None, [], [], "on the stack at sp+4", 4),
    "aarch64": Arch("aarch64", "64-bit Arm Linux", 8, "little",
                    ["x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8"], ["x0", "x1"], "sp",
                    "qemu-aarch64", "aarch64-linux-gnu", "libc6-arm64-cross", D + S + V,
                    D[:4] + S[:4] + V[:4], "in x8", 0),
    "armhf": Arch("armhf", "32-bit Arm Linux, hard float", 4, "little",
                  ["r0", "r1", "r2", "r3"], ["r0", "r1"], "sp",
                  "qemu-arm", "arm-linux-gnueabihf", "libc6-armhf-cross", D + S, D[:4] + S[:4],
                  "in r0", 0),
    "s390x": Arch("s390x", "s390x Linux", 8, "big",
                  ["r2", "r3", "r4", "r5", "r6"], ["r2"], "r15",
                  "qemu-s390x", "s390x-linux-gnu", "libc6-s390x-cross",
                  [("f0", 8), ("f2", 8), ("f4", 8), ("f6", 8)], [("f0", 8)], "in r2", 160),
    "windows-x86": Arch("windows-x86", "32-bit Windows", 4, "little",
                        ["ecx"], ["eax", "edx"], "esp", None, None, None, [], [],
                        "on the stack at sp+4", 4),
}

# ELF e_machine numbers.
ELF_MACHINES = {62: "x86-64", 3: "i386", 183: "aarch64", 40: "armhf", 22: "s390x"}
