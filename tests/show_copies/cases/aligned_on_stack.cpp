// Seven integers fill the registers that carry them, and the record goes on
// the stack, aligned to 16 as the stack pointer was at the call.
#include <cstdio>

struct alignas(16) wide {
    long a;
    long b;
};

wide change(long p1, long p2, long p3, long p4, long p5, long p6, long p7, wide w)
{
    w.a += p1 + p2 + p3 + p4 + p5 + p6 + p7;
    return w;
}

int main()
{
    wide x = {1, 2};
    wide y = change(1, 2, 3, 4, 5, 6, 7, x);
    std::printf("%ld %ld %ld %ld\n", x.a, x.b, y.a, y.b);
    return 0;
}
