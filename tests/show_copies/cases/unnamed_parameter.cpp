// A parameter without a name before the record's: gdb lists only the named.
#include <cstdio>

struct pair {
    int x;
    int y;
};

int second_x(pair, pair q)
{
    q.x += 1;
    return q.x;
}

int main()
{
    pair a = {1, 2};
    pair c = {3, 4};
    int k = second_x(a, c);
    std::printf("%d %d\n", a.x, k);
    return 0;
}
