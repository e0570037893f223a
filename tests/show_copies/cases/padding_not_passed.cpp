// A record of one long, aligned to 16: its second eightbyte is padding, and
// no register carries it.
#include <cstdio>

struct alignas(16) lone {
    long a;
};

lone change(int n, lone m)
{
    m.a += n;
    return m;
}

int main()
{
    lone x = {5};
    lone y = change(3, x);
    std::printf("%ld %ld\n", x.a, y.a);
    return 0;
}
