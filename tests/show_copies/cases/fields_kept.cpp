// A double and a float come back in two SSE registers, and the caller stores
// the 12 bytes of the fields only: the result's padding keeps what it held.
#include <cstdio>
#include <cstring>

struct reading {
    double value;
    float weight;
};

reading scaled(reading r)
{
    r.value *= 2;
    return r;
}

int main()
{
    reading a;
    std::memset(&a, 0x11, sizeof a);
    a.value = 0.5;
    a.weight = 1.0F;
    reading b;
    std::memset(&b, 0xab, sizeof b);
    b = scaled(a);
    std::printf("%g %g %g %g\n", a.value, static_cast<double>(a.weight), b.value,
                static_cast<double>(b.weight));
    return 0;
}
