// A long double keeps its value in 10 bytes: the rest of its 16 is padding,
// which the routine sets in its copy and in the caller's record, and which
// no verdict compares.
#include <cstdio>
#include <cstring>

struct measure {
    long double x;
    int n;
};

unsigned char* spare;

measure same(measure m)
{
    std::memset(reinterpret_cast<unsigned char*>(&m.x) + 10, 0x55, 6);
    spare[12] = 0x77;
    return m;
}

int main()
{
    measure a;
    std::memset(&a, 0, sizeof a);
    a.x = 1.5L;
    a.n = 3;
    spare = reinterpret_cast<unsigned char*>(&a.x);
    measure b = same(a);
    std::printf("%Lg %d\n", b.x, b.n);
    return 0;
}
