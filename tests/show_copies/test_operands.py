"""What show-copies makes of one instruction's operands, on the text gdb 13
prints for each target: programs passing records of 16, 24, 32 and 64 bytes by
value (from locals, globals and people[i]), one with a copy constructor, one
passing a pointer, built at -O0 -g; and inline assembly for the forms the
compilers did not happen to use."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies.operands import (Access, NotACall, accesses, call_target, may_call,  # noqa: E402,E501
                                  is_call)


def read(base=None, displacement=0, size=None, index=None, scale=1, absolute=None):
    return Access("read", base, index, scale, displacement, absolute, size)


def write(base=None, displacement=0, size=None, index=None, scale=1, absolute=None):
    return Access("write", base, index, scale, displacement, absolute, size)


def both(base=None, displacement=0, size=None, index=None, scale=1, absolute=None):
    return Access("read-write", base, index, scale, displacement, absolute, size)


def address(base=None, displacement=0, index=None, scale=1, absolute=None):
    return Access("address", base, index, scale, displacement, absolute, None)


RETURN = "return"
BAD = ValueError  # gdb's text for bytes that are no instruction


def call(target=None):
    return ("call", target)


# (gdb's text, the accesses, what it does to the flow: None, RETURN or call(target))
X86_64 = [
    # A 16-byte record travels in rdi and rsi.
    ("mov    -0x60(%rbp),%rdx", [read("rbp", -0x60, 8)], None),
    ("mov    %rdx,%rdi", [], None),
    ("call   0x1129 <_Z10take_small5Small>", [], call(0x1129)),
    # A 64-byte one is copied to the stack through rax.
    ("sub    $0x40,%rsp", [], None),
    ("mov    %rcx,(%rax)", [write("rax", 0, 8)], None),
    ("mov    %rbx,0x8(%rax)", [write("rax", 8, 8)], None),
    ("lea    -0x160(%rbp),%rdx", [address("rbp", -0x160)], None),
    ("movq   $0x1,-0x60(%rbp)", [write("rbp", -0x60, 8)], None),
    ("movaps %xmm0,-0xa0(%rbp)", [write("rbp", -0xa0, 16)], None),
    # people[i], and globals through the address in gdb's comment.
    ("lea    0x2ca6(%rip),%rcx        # 0x40a0 <people>", [address(absolute=0x40a0)], None),
    ("mov    0x8(%rsi,%rcx,1),%rdx", [read("rsi", 8, 8, "rcx")], None),
    ("mov    0x2b30(%rip),%rax        # 0x4088 <global_small+8>",
     [read(absolute=0x4088, size=8)], None),
    ("mov    %rax,0x2b16(%rip)        # 0x4080 <global_small>",
     [write(absolute=0x4080, size=8)], None),
    ("movsd  0x998(%rip),%xmm0        # 0x2008", [read(absolute=0x2008, size=8)], None),
    ("lea    0x4040a0(%rax),%rcx", [address("rax", 0x4040a0)], None),
    ("mov    0x404040(,%rax,8),%rdx", [read(None, 0x404040, 8, "rax", 8)], None),
    ("mov    %rdx,-0x60(%rbp,%rax,8)", [write("rbp", -0x60, 8, "rax", 8)], None),
    ("lea    0x0(,%rax,4),%rdx", [address(None, 0, "rax", 4)], None),
    ("movabs 0x1122334455667788,%al", [read(absolute=0x1122334455667788, size=1)], None),
    ("movabs $0x1122334455667788,%rax", [], None),
    # 320 bytes: a string move, whose length is in rcx.
    ("rep movsq %ds:(%rsi),%es:(%rdi)", [read("rsi"), write("rdi")], None),
    ("movsq  %ds:(%rsi),%es:(%rdi)", [read("rsi", 0, 8), write("rdi", 0, 8)], None),
    ("movsl  %ds:(%esi),%es:(%edi)", [read("esi", 0, 4), write("edi", 0, 4)], None),
    ("rep stos %rax,%es:(%rdi)", [write("rdi")], None),
    ("lods   %ds:(%rsi),%al", [read("rsi", 0, 1)], None),
    ("repz cmpsb %es:(%rdi),%ds:(%rsi)", [read("rdi"), read("rsi")], None),
    ("scas   %es:(%rdi),%eax", [read("rdi", 0, 4)], None),
    ("insb   (%dx),%es:(%rdi)", [write("rdi", 0, 1)], None),
    ("in     (%dx),%al", [], None),
    ("out    %eax,(%dx)", [], None),
    # Widths from the suffix, the other register, or the mnemonic alone.
    ("movzbl (%rax),%eax", [read("rax", 0, 1)], None),
    ("movswq 0x2(%rax),%rdx", [read("rax", 2, 2)], None),
    ("movss  %xmm0,-0xc(%rbp)", [write("rbp", -0xc, 4)], None),
    ("movd   %xmm0,-0x4(%rbp)", [write("rbp", -4, 4)], None),
    ("cvtsi2sdl -0x4(%rbp),%xmm0", [read("rbp", -4, 4)], None),
    ("vmovdqu %ymm0,(%rdx)", [write("rdx", 0, 32)], None),
    ("vbroadcastss (%rax),%ymm0", [read("rax", 0, 4)], None),
    ("pextrd $0x1,%xmm0,(%rax)", [write("rax", 0, 4)], None),
    ("pmovzxbw (%rax),%xmm0", [read("rax")], None),
    ("fldt   (%rax)", [read("rax", 0, 10)], None),
    ("fistpl (%rdx)", [write("rdx", 0, 4)], None),
    ("shll   %cl,-0x8(%rbp)", [both("rbp", -8, 4)], None),
    # Read and written, or only read, or only written.
    ("addl   $0x1,-0x4(%rbp)", [both("rbp", -4, 4)], None),
    ("add    %eax,-0x8(%rbp)", [both("rbp", -8, 4)], None),
    ("cmpl   $0x4,-0x4(%rbp)", [read("rbp", -4, 4)], None),
    ("cmp    %rax,(%rdx)", [read("rdx", 0, 8)], None),
    ("xchg   %rax,(%rdx)", [both("rdx", 0, 8)], None),
    ("lock xadd %eax,(%rdx)", [both("rdx", 0, 4)], None),
    ("setne  -0x1(%rbp)", [write("rbp", -1, 1)], None),
    ("imul   -0x8(%rbp),%eax", [read("rbp", -8, 4)], None),
    ("mull   (%rax)", [read("rax", 0, 4)], None),
    ("xlat   %ds:(%rbx)", [read("rbx", 0, 1, "al")], None),
    ("mov    %fs:0x28,%rax", [read("fs_base", 0x28, 8)], None),
    ("mov    %gs:(%rax),%rdx", [read("gs_base", 0, 8, "rax")], None),
    ("push   -0x10(%rbp)", [read("rbp", -0x10, 8), write("rsp", -8, 8)], None),
    ("pop    -0x10(%rbp)", [read("rsp", 0, 8), write("rbp", -0x10, 8)], None),
    ("push   %rbp", [write("rsp", -8, 8)], None),
    ("nopw   (%rax,%rax,1)", [], None),
    ("cs nopw (%rax,%rax,1)", [], None),
    ("prefetcht0 (%rax)", [address("rax")], None),
    # Nothing says whether these read what they write.
    ("xsave  (%rax)", [both("rax")], None),
    ("aesenc (%rax),%xmm0", [read("rax")], None),
    # Calls, jumps and returns.
    ("call   *%rdx", [], call()),
    ("call   *0x8(%rax)", [read("rax", 8, 8)], call()),
    ("call   *0x0(%rip)        # 0x44 <_Z5formsPll+68>", [read(absolute=0x44, size=8)],
     call()),
    ("lcall  *(%rax)", [read("rax")], call()),
    ("jmp    0x1905 <_ZN4CopyC2ERKS_+51>", [], None),
    ("jmp    *0x10(,%rax,8)", [read(None, 0x10, 8, "rax", 8)], None),
    ("notrack jmp *%rax", [], None),
    ("leave", [], None),
    ("ret", [], RETURN),
    ("ret    $0x4", [], RETURN),
    ("repz ret", [], RETURN),
    ("bnd ret", [], RETURN),
    ("lretq", [], RETURN),
    ("(bad)", BAD, None),
    ("", BAD, None),
    ("0x1129 <_Z10take_small5Small>:\tpush   %rbp", BAD, None),
]

I386 = [
    # Records are pushed a word at a time, last word first.
    ("push   -0x4c(%ebp)", [read("ebp", -0x4c, 4), write("esp", -4, 4)], None),
    ("push   0x18(%eax)", [read("eax", 0x18, 4), write("esp", -4, 4)], None),
    ("push   0x70(%ebx)", [read("ebx", 0x70, 4), write("esp", -4, 4)], None),
    ("push   0x804c064", [read(absolute=0x804c064, size=4), write("esp", -4, 4)], None),
    ("push   %eax", [write("esp", -4, 4)], None),
    ("lea    -0xd0(%ebp),%eax", [address("ebp", -0xd0)], None),
    ("call   0x1179 <_Z10take_small5Small>", [], call(0x1179)),
    ("call   0x1080 <__x86.get_pc_thunk.bx>", [], call(0x1080)),
    ("add    $0x2ccc,%ebx", [], None),
    ("mov    %ecx,-0x70(%ebp,%eax,1)", [write("ebp", -0x70, 4, "eax")], None),
    ("mov    0x804c028,%eax", [read(absolute=0x804c028, size=4)], None),
    ("mov    %eax,0x804c028", [write(absolute=0x804c028, size=4)], None),
    ("movl   $0x5,0x804c028(,%eax,4)", [write(None, 0x804c028, 4, "eax", 4)], None),
    ("rep movsl %ds:(%esi),%es:(%edi)", [read("esi"), write("edi")], None),
    ("rep stos %eax,%es:(%edi)", [write("edi")], None),
    ("stos   %al,%es:(%edi)", [write("edi", 0, 1)], None),
    ("mov    %gs:0x14,%eax", [read("gs_base", 0x14, 4)], None),
    ("mov    %es:(%edi),%eax", [read("edi", 0, 4)], None),
    ("mov    (%bx,%si),%al", [read("bx", 0, 1, "si")], None),
    ("lea    0x0(%esi,%eiz,1),%esi", [address("esi")], None),
    ("fldl   -0x1fec(%ebx)", [read("ebx", -0x1fec, 8)], None),
    ("fstpl  (%esp)", [write("esp", 0, 8)], None),
    ("flds   -0x1fe4(%ebx)", [read("ebx", -0x1fe4, 4)], None),
    ("pop    0x804c028", [read("esp", 0, 4), write(absolute=0x804c028, size=4)], None),
    ("imul   $0x1c,%ecx,%ecx", [], None),
    ("call   *%eax", [], call()),
    ("call   *0x804c028", [read(absolute=0x804c028, size=4)], call()),
    ("call   *0x8(%eax)", [read("eax", 8, 4)], call()),
    ("jmp    *0x804c028(,%eax,4)", [read(None, 0x804c028, 4, "eax", 4)], None),
    ("jb     0x1352 <main(int, char**)+69>", [], None),
    ("ret    $0x8", [], RETURN),
    ("lret   $0x4", [], RETURN),
    ("(bad)", BAD, None),
]

WINDOWS_X86 = [
    # Records are stored into the outgoing arguments at esp.
    ("mov    %eax,(%esp)", [write("esp", 0, 4)], None),
    ("mov    %edx,0x4(%esp)", [write("esp", 4, 4)], None),
    ("mov    0x406080,%eax", [read(absolute=0x406080, size=4)], None),
    ("mov    %eax,0x20(%esp)", [write("esp", 0x20, 4)], None),
    ("add    $0x40d060,%eax", [], None),
    ("mov    0x4(%eax),%edx", [read("eax", 4, 4)], None),
    ("movl   $0x40a044,(%esp)", [write("esp", 0, 4)], None),
    ("mov    %ecx,-0x60(%ebp,%eax,1)", [write("ebp", -0x60, 4, "eax")], None),
    ("rep movsl %ds:(%esi),%es:(%edi)", [read("esi"), write("edi")], None),
    ("mov    %fs:0x0,%eax", [read("fs_base", 0, 4)], None),
    ("push   %ebp", [write("esp", -4, 4)], None),
    ("call   0x401d90 <__main>", [], call(0x401d90)),
    ("call   0x4015b0 <_Z4show6Person>", [], call(0x4015b0)),
    # The copy constructor is thiscall: this in ecx, and it pops its argument.
    ("mov    %eax,%ecx", [], None),
    ("call   0x402d90 <_ZN4CopyC1ERKS_>", [], call(0x402d90)),
    ("ret    $0x4", [], RETURN),
    ("mov    0x409048,%eax", [read(absolute=0x409048, size=4)], None),
    ("call   *%eax", [], call()),
    ("leave", [], None),
    ("ret", [], RETURN),
]

AARCH64 = [
    # 16 bytes travel in x0 and x1; larger records go by address, in x0 or x8.
    ("ldp\tx0, x1, [x0, #-168]", [read("x0", -168, 16)], None),
    ("stp\tx0, x1, [x2, #-168]", [write("x2", -168, 16)], None),
    ("ldp\tq0, q1, [x1]", [read("x1", 0, 32)], None),
    ("stp\tq0, q1, [x0, #32]", [write("x0", 32, 32)], None),
    ("mov\tx8, x1", [], None),
    ("add\tx0, sp, #0x40", [], None),
    ("bl\t0x774 <_Z8take_big3Big>", [], call(0x774)),
    ("adrp\tx0, 0x20000 <memcpy@got.plt>", [address(absolute=0x20000)], None),
    ("add\tx1, x0, #0x90", [], None),
    ("stp\tx29, x30, [sp, #-416]!", [write("sp", -416, 16)], None),
    ("ldp\tx29, x30, [sp], #416", [read("sp", 0, 16)], None),
    ("str\tx19, [sp, #16]", [write("sp", 16, 8)], None),
    ("ldr\tw0, [sp, #172]", [read("sp", 172, 4)], None),
    ("str\twzr, [sp, #28]", [write("sp", 28, 4)], None),
    ("ldrsw\tx0, [sp, #412]", [read("sp", 412, 4)], None),
    ("ldrb\tw0, [x0]", [read("x0", 0, 1)], None),
    ("strh\tw1, [sp, #12]", [write("sp", 12, 2)], None),
    ("ldrsh\tw0, [x19, #2]", [read("x19", 2, 2)], None),
    ("ldr\ts0, [sp, #8]", [read("sp", 8, 4)], None),
    ("str\td1, [sp]", [write("sp", 0, 8)], None),
    ("ldr\tq0, [x1]", [read("x1", 0, 16)], None),
    ("ldr\tw2, [x0, x1, lsl #2]", [read("x0", 0, 4, "x1", 4)], None),
    ("ldr\tw0, [x1, w2, sxtw #2]", [read("x1", 0, 4, "w2", 4)], None),
    ("ldr\tx0, [x1, w2, uxtw]", [read("x1", 0, 8, "w2")], None),
    ("str\tw2, [x1, x0]", [write("x1", 0, 4, "x0")], None),
    ("ldur\tx0, [x29, #-8]", [read("x29", -8, 8)], None),
    ("sturh\tw0, [x1, #-2]", [write("x1", -2, 2)], None),
    ("ldr\tx0, [x1, #8]!", [read("x1", 8, 8)], None),
    ("str\tx0, [x1], #-16", [write("x1", 0, 8)], None),
    ("ldr\tx0, 0x4c <_Z5formsPll+76>", [read(absolute=0x4c, size=8)], None),
    ("ldrsw\tx2, 0x4c <_Z5formsPll+76>", [read(absolute=0x4c, size=4)], None),
    ("adr\tx0, 0x4c <_Z5formsPll+76>", [address(absolute=0x4c)], None),
    ("prfm\tpldl1keep, [x1]", [address("x1")], None),
    ("ld1\t{v0.2d-v3.2d}, [x1], #64", [read("x1", 0, 64)], None),
    ("st1\t{v0.4s, v1.4s}, [x0]", [write("x0", 0, 32)], None),
    ("ld1\t{v0.s}[1], [x1]", [read("x1", 0, 4)], None),
    ("ld1r\t{v0.4s}, [x1]", [read("x1", 0, 4)], None),
    ("stxr\tw2, x0, [x1]", [write("x1", 0, 8)], None),
    ("stlxp\tw3, x0, x2, [x1]", [write("x1", 0, 16)], None),
    ("ldpsw\tx0, x2, [x1]", [read("x1", 0, 8)], None),
    ("ldadd\tx0, x2, [x1]", [both("x1", 0, 8)], None),
    ("casp\tx0, x1, x2, x3, [x4]", [both("x4", 0, 16)], None),
    ("dc\tzva, x1", [write("x1")], None),
    ("stg\tx0, [x1]", [write("x1")], None),
    ("mov\tx0, #0x1                   \t// #1", [], None),
    ("b.ne\t0x138 <_Z5formsPll+312>  // b.any", [], None),
    ("cbz\tx0, 0x138 <_Z5formsPll+312>", [], None),
    ("blr\tx1", [], call()),
    ("br\tx1", [], None),
    ("ret", [], RETURN),
    ("ret\tx1", [], RETURN),
    (".inst\t0x55667788 ; undefined", BAD, None),
]

ARMHF = [
    # Thumb-2: the first 16 bytes in r0-r3 (or r1-r3 after the result's
    # address), the rest copied to sp.
    ("ldmia.w\tr3, {r1, r2}", [read("r3", 0, 8)], None),
    ("ldmia\tr3, {r1, r2, r3}", [read("r3", 0, 12)], None),
    ("ldmia\tr4!, {r0, r1, r2, r3}", [read("r4", 0, 16)], None),
    ("stmia\tr5!, {r0, r1, r2, r3}", [write("r5", 0, 16)], None),
    ("ldr\tr3, [r4, #0]", [read("r4", 0, 4)], None),
    ("str\tr3, [r5, #0]", [write("r5", 0, 4)], None),
    ("bl\t0x5be <_Z8take_big3Big>", [], call(0x5be)),
    # Globals: an offset from the literal pool, then add pc.
    ("ldr\tr2, [pc, #564]\t@ (0x91c <main(int, char**)+578>)",
     [read(absolute=0x91c, size=4)], None),
    ("ldr.w\tr8, [pc, #240]\t@ 0x930 <main(int, char**)+598>",
     [read(absolute=0x930, size=4)], None),
    ("ldr\tr0, [pc, #32]\t@ (0xe0)", [read(absolute=0xe0, size=4)], None),
    ("add\tr2, pc", [], None),
    ("add.w\tr3, r7, #176\t@ 0xb0", [], None),
    ("add\tr0, pc, #4\t@ (adr r0, 0xa8 <_Z5formsPll+168>)", [address(absolute=0xa8)], None),
    ("str.w\tr3, [r7, #228]\t@ 0xe4", [write("r7", 228, 4)], None),
    ("str.w\tr2, [r3, #-180]", [write("r3", -180, 4)], None),
    ("ldr.w\tr1, [r3, r2, lsl #2]", [read("r3", 0, 4, "r2", 4)], None),
    ("ldrb\tr3, [r3, #0]", [read("r3", 0, 1)], None),
    ("ldrsh.w\tr3, [r7, #26]", [read("r7", 26, 2)], None),
    ("ldrd\tr2, r3, [r7, #8]", [read("r7", 8, 8)], None),
    ("vldr\td7, [r7, #8]", [read("r7", 8, 8)], None),
    ("vstr\ts15, [r7, #4]", [write("r7", 4, 4)], None),
    ("vld1.64\t{d16-d19}, [r2 :128], r3", [read("r2", 0, 32)], None),
    ("vst1.32\t{d0-d2}, [r1]!", [write("r1", 0, 24)], None),
    ("vld1.32\t{d0[1]}, [r0]", [read("r0", 0, 4)], None),
    ("push\t{r7, lr}", [write("sp", -8, 8)], None),
    ("stmdb\tsp!, {r4, r5, r6, r7, r8, lr}", [write("sp", -24, 24)], None),
    ("vpush\t{d8-d15}", [write("sp", -64, 64)], None),
    ("ldmdb\tr1, {r2, r3}", [read("r1", -8, 8)], None),
    ("tbb\t[pc, r0]", [read("pc", 0, 1, "r0")], None),
    ("pld\t[r1, #32]", [address("r1", 32)], None),
    ("strex\tr2, r3, [r1]", [write("r1", 0, 4)], None),
    ("ldreq\tr0, [r1, #0]", [read("r1", 0, 4)], None),
    ("nop", [], None),
    ("ble.n\t0xa96 <_ZN4CopyC2ERKS_+16>", [], None),
    ("blx\t0x47c <memset@plt>", [], call(0x47c)),
    ("blx\tr3", [], call()),
    ("bx\tr3", [], None),
    ("bx\tlr", [], RETURN),
    ("pop\t{r7, pc}", [read("sp", 0, 8)], RETURN),
    ("popne\t{r4, pc}", [read("sp", 0, 8)], RETURN),
    ("ldmia.w\tsp!, {r4, r5, r6, r7, r8, pc}", [read("sp", 0, 24)], RETURN),
    ("ldr.w\tpc, [sp], #4", [read("sp", 0, 4)], RETURN),
    ("ldr.w\tr7, [sp], #4", [read("sp", 0, 4)], None),
    ("mov\tpc, lr", [], RETURN),
    ("\t\t@ <UNDEFINED> instruction: 0xfffffe2b", BAD, None),
    # ARM state, as -marm builds print it.
    ("ldm\tr12!, {r0, r1, r2, r3}", [read("r12", 0, 16)], None),
    ("stmia\tlr!, {r0, r1, r2, r3}", [write("lr", 0, 16)], None),
    ("ldr\tr3, [r11, #-24]\t@ 0xffffffe8", [read("r11", -24, 4)], None),
    ("ldr\tr2, [pc, #796]\t@ 0xad8 <main(int, char**)+824>", [read(absolute=0xad8, size=4)],
     None),
    ("str\tr3, [r1, -r2]", [write("r1", 0, 4, "r2", -1)], None),
    # A shifted index that no scale can say: memory at an address not given.
    ("ldr\tr0, [r1, r2, lsr #2]", [read(size=4)], None),
    ("strd\tr2, [r7, #-8]", [write("r7", -8, 8)], None),
    ("strdeq\tr1, [r0], -r8", [write("r0", 0, 8)], None),
    ("stmib\tr1, {r2, r3}", [write("r1", 4, 8)], None),
    ("ldmda\tr1, {r2, r3}", [read("r1", -4, 8)], None),
    ("push\t{r11}\t\t@ (str r11, [sp, #-4]!)", [write("sp", -4, 4)], None),
    ("pop\t{pc}\t\t@ (ldr pc, [sp], #4)", [read("sp", 0, 4)], RETURN),
    ("stc\t14, cr5, [r1, #4]", [both("r1", 4)], None),
    ("nop\t{0}", [], None),
    ("mrc\t15, 0, r0, cr13, cr0, {3}", [], None),
    ("bl\t0x5d8 <_Z8take_big3Big>", [], call(0x5d8)),
]

S390X = [
    # Records go by address, to a copy the caller makes with mvc (or lmg and
    # stmg for 16 bytes).
    ("mvc\t160(64,%r11),432(%r11)", [write("r11", 160, 64), read("r11", 432, 64)], None),
    ("mvc\t192(32,%r11),0(%r1)", [write("r11", 192, 32), read("r1", 0, 32)], None),
    ("aghik\t%r2,%r11,160", [], None),
    ("brasl\t%r14,0x730 <_Z8take_big3Big>", [], call(0x730)),
    ("lmg\t%r2,%r3,496(%r11)", [read("r11", 496, 16)], None),
    ("stmg\t%r2,%r3,288(%r11)", [write("r11", 288, 16)], None),
    ("stmg\t%r11,%r15,88(%r15)", [write("r15", 88, 40)], None),
    ("stmg\t%r14,%r2,8(%r1)", [write("r1", 8, 40)], None),
    ("lmg\t%r10,%r15,640(%r11)", [read("r11", 640, 48)], None),
    ("larl\t%r1,0x3078 <people>", [address(absolute=0x3078)], None),
    ("la\t%r1,0(%r2,%r1)", [address("r1", 0, "r2")], None),
    ("lay\t%r15,-560(%r15)", [address("r15", -560)], None),
    ("sllg\t%r2,%r2,5", [], None),
    ("srag\t%r1,%r2,3(%r4)", [], None),
    ("lg\t%r1,176(%r11)", [read("r11", 176, 8)], None),
    ("l\t%r1,332(%r11)", [read("r11", 332, 4)], None),
    ("st\t%r1,556(%r11)", [write("r11", 556, 4)], None),
    ("st\t%r2,340(%r1,%r11)", [write("r11", 340, 4, "r1")], None),
    ("l\t%r1,100(%r2,%r0)", [read(None, 100, 4, "r2")], None),
    ("l\t%r1,100", [read(absolute=100, size=4)], None),
    ("mvc\t0(8,%r0),16", [write(absolute=0, size=8), read(absolute=16, size=8)], None),
    ("lgrl\t%r1,0x30f8 <fp>", [read(absolute=0x30f8, size=8)], None),
    ("stgrl\t%r1,0x30f8 <fp>", [write(absolute=0x30f8, size=8)], None),
    ("xc\t432(64,%r11),432(%r11)", [both("r11", 432, 64), read("r11", 432, 64)], None),
    ("mvhi\t180(%r11),0", [write("r11", 180, 4)], None),
    ("asi\t180(%r11),1", [both("r11", 180, 4)], None),
    ("ic\t%r1,0(%r1)", [read("r1", 0, 1)], None),
    ("icm\t%r1,3,0(%r2)", [read("r2")], None),
    ("sth\t%r1,172(%r11)", [write("r11", 172, 2)], None),
    ("ld\t%f2,0(%r13)", [read("r13", 0, 8)], None),
    ("le\t%f0,8(%r13)", [read("r13", 8, 4)], None),
    ("ag\t%r1,192(%r11)", [read("r11", 192, 8)], None),
    ("cs\t%r1,%r2,0(%r3)", [both("r3", 0, 4)], None),
    ("laa\t%r1,%r2,0(%r3)", [both("r3", 0, 4)], None),
    ("vlm\t%v0,%v3,0(%r1)", [read("r1", 0, 64)], None),
    ("mvcle\t%r2,%r4,0", [write("r2"), read("r4")], None),
    ("cvb\t%r1,0(%r2)", [both("r2")], None),
    ("tp\t0(8,%r1)", [both("r1", 0, 8)], None),
    ("ldgr\t%f2,%r11", [], None),
    ("nop\t0", [], None),
    ("nopr", [], None),
    ("j\t0x83c <_Z5formsPll+372>", [], None),
    ("basr\t%r14,%r1", [], call()),
    ("b\t0(%r1)", [], None),
    ("b\t0(%r14)", [], RETURN),
    ("br\t%r14", [], RETURN),
    (".long\t0x00000000", BAD, None),
]

TABLES = {"x86-64": X86_64, "i386": I386, "windows-x86": WINDOWS_X86, "aarch64": AARCH64,
          "armhf": ARMHF, "s390x": S390X}


class Operands(unittest.TestCase):
    def test_accesses(self):
        for arch, table in TABLES.items():
            for text, expected, _ in table:
                with self.subTest(arch=arch, text=text):
                    if expected is BAD:
                        self.assertRaises(ValueError, accesses, arch, text)
                    else:
                        self.assertEqual(accesses(arch, text), expected)

    def test_calls_and_returns(self):
        for arch, table in TABLES.items():
            for text, expected, flow in table:
                with self.subTest(arch=arch, text=text):
                    if expected is BAD:
                        for ask in (is_call, call_target):
                            self.assertRaises(ValueError, ask, arch, text)
                        continue
                    calls = isinstance(flow, tuple)
                    self.assertEqual(is_call(arch, text), calls)
                    if calls:
                        self.assertEqual(call_target(arch, text), flow[1])
                        # The quick look that passes over what is no call
                        # never passes over a call.
                        self.assertTrue(may_call(arch, text))
                    else:
                        self.assertRaises(NotACall, call_target, arch, text)

    def test_an_unknown_target_is_refused(self):
        self.assertRaises(ValueError, accesses, "mips", "lw\t$2,16($fp)")


if __name__ == "__main__":
    unittest.main()
