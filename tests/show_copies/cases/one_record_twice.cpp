// One record passed to both reference parameters: neither is a copy, and the
// verdicts say so (status 1), rather than refusing the run.
#include <cstdio>

struct pair {
    int x, y;
};

int sum(const pair& a, const pair& b)
{
    return a.x + b.y;
}

int main()
{
    pair one = {1, 2};
    int total = sum(one, one);
    std::printf("%d\n", total);
    return 0;
}
