// A member function that returns a record: on 32-bit Windows the address
// of the result goes in ecx and this on the stack.
#include <cstdio>

struct big {
    int a;
    int b;
    int c;
};

struct counter {
    int total;

    big change(big m)
    {
        m.a += total;
        return m;
    }
};

int main()
{
    counter tally = {10};
    big x = {1, 2, 3};
    big y = tally.change(x);
    std::printf("%d %d\n", x.a, y.a);
    return 0;
}
