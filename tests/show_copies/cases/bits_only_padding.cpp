// A record whose only padding is the bit its bit-fields leave unused.
#include <cstdio>

struct small {
    unsigned char low : 3;
    unsigned char high : 4;
};

small same(small s)
{
    return s;
}

int main()
{
    small a{};
    a.low = 5;
    a.high = 9;
    small b = same(a);
    std::printf("%d %d\n", b.low, b.high);
    return 0;
}
