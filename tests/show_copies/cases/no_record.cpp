// The routine takes no record at all: there is no copy of one to show.
#include <cstdio>

int twice(int x)
{
    return 2 * x;
}

int main()
{
    int n = twice(21);
    std::printf("%d\n", n);
    return 0;
}
