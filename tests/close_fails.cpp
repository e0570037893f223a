// Test fixture: runs a program in which close(1) fails with EIO, as on NFS,
// FUSE or a full quota, where a lost write is reported only at close.
// PROGRAM may be an emulator that runs the program: the filter holds for
// every process it executes, and an emulator closes the program's
// descriptors with close(2) itself.
// Usage: close_fails PROGRAM [ARG...]
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>

namespace {

// The system call convention that the kernel reports for this program, on
// the CPUs whose compilers say which it is. A process can enter the kernel
// by another convention, as an x86-64 one can by i386's, and a number then
// names another call: the filter checks the convention where it knows it,
// and goes by the number alone elsewhere.
#if defined(__x86_64__)
#define CLOSE_FAILS_ARCH AUDIT_ARCH_X86_64
#elif defined(__i386__)
#define CLOSE_FAILS_ARCH AUDIT_ARCH_I386
#elif defined(__aarch64__)
#define CLOSE_FAILS_ARCH AUDIT_ARCH_AARCH64
#elif defined(__arm__) && defined(__ARMEB__)
#define CLOSE_FAILS_ARCH AUDIT_ARCH_ARMEB
#elif defined(__arm__)
#define CLOSE_FAILS_ARCH AUDIT_ARCH_ARM
#elif defined(__s390x__)
#define CLOSE_FAILS_ARCH AUDIT_ARCH_S390X
#elif defined(__s390__)
#define CLOSE_FAILS_ARCH AUDIT_ARCH_S390
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define CLOSE_FAILS_ARCH AUDIT_ARCH_PPC64LE
#elif defined(__powerpc64__)
#define CLOSE_FAILS_ARCH AUDIT_ARCH_PPC64
#elif defined(__riscv) && __riscv_xlen == 64
#define CLOSE_FAILS_ARCH AUDIT_ARCH_RISCV64
#endif

constexpr sock_filter statement(unsigned int code, unsigned int k)
{
    return {static_cast<unsigned short>(code), 0, 0, k};
}

constexpr sock_filter jump_if_equal(unsigned int k, unsigned char if_true, unsigned char if_false)
{
    return {static_cast<unsigned short>(BPF_JMP | BPF_JEQ | BPF_K), if_true, if_false, k};
}

constexpr unsigned int load = BPF_LD | BPF_W | BPF_ABS;
constexpr unsigned int ret = BPF_RET | BPF_K;

// The kernel reads a descriptor as the low 32 bits of the 64-bit argument,
// which come first in memory only on a little-endian machine.
constexpr unsigned int first_argument_low_half =
    offsetof(seccomp_data, args) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);

#ifdef CLOSE_FAILS_ARCH
constexpr sock_filter check_arch = jump_if_equal(CLOSE_FAILS_ARCH, 0, 5);
#else
constexpr sock_filter check_arch = statement(BPF_JMP | BPF_JA, 0);  // on to the next
#endif

// Every system call but close(1) goes through.
constexpr std::array<sock_filter, 8> filter{{
    statement(load, offsetof(seccomp_data, arch)),
    check_arch,
    statement(load, offsetof(seccomp_data, nr)),
    jump_if_equal(__NR_close, 0, 3),
    statement(load, first_argument_low_half),
    jump_if_equal(1, 0, 1),
    statement(ret, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
    statement(ret, SECCOMP_RET_ALLOW),
}};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        (void)std::fprintf(stderr, "usage: close_fails PROGRAM [ARG...]\n");
        return 2;
    }
    sock_fprog program{static_cast<unsigned short>(filter.size()),
                       const_cast<sock_filter*>(filter.data())};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::perror("close_fails: seccomp");
        return 2;
    }
    ::execv(argv[1], argv + 1);
    std::perror("close_fails: exec");
    return 2;
}
