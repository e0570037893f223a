// A packed record: its int lies out of line, so the convention passes it on
// the stack, not in registers.
#include <cstdio>

struct __attribute__((packed)) rec {
    char c;
    int n;
    short s;
};

rec same(rec r)
{
    r.n += 1;
    return r;
}

int main()
{
    rec a = {'a', 7, 2};
    rec b = same(a);
    std::printf("%d\n", b.n);
    return 0;
}
