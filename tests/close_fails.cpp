// Test fixture: runs a program in which close(1) fails with EIO, as on NFS,
// FUSE or a full quota, where a lost write is reported only at close.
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

#if defined(__x86_64__)
constexpr unsigned int this_arch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr unsigned int this_arch = AUDIT_ARCH_I386;
#else
#error "close_fails knows only x86 and x86-64"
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

// Every system call but close(1) goes through; the low half of the first
// argument is enough on these little-endian machines.
constexpr std::array<sock_filter, 8> filter{{
    statement(load, offsetof(seccomp_data, arch)),
    jump_if_equal(this_arch, 0, 5),
    statement(load, offsetof(seccomp_data, nr)),
    jump_if_equal(__NR_close, 0, 3),
    statement(load, offsetof(seccomp_data, args)),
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
