// Test fixture for the DWARF reader (test_dwarf.py): built -O0, but the
// optimiser works on one function, as a learner's pragma makes it.
#include <cstdio>

static int twice(int x)
{
    return 2 * x;
}

int plain(int x)
{
    std::printf("plain %d\n", x);
    return twice(x);
}

#pragma GCC push_options
#pragma GCC optimize("O2")
int fast(int x)
{
    std::printf("fast %d\n", x);
    return twice(x) + 1;
}
#pragma GCC pop_options

int main()
{
    return plain(1) + fast(2) > 0 ? 0 : 1;
}
