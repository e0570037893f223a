// The argument is what a function returns a reference to: a record that main
// does not name, and no temporary.
#include <cstdio>

struct pair {
    int x;
    int y;
};

pair kept = {1, 2};

pair& pick()
{
    return kept;
}

pair changed(pair p)
{
    p.x = 5;
    return p;
}

int main()
{
    pair b = changed(pick());
    std::printf("%d %d\n", kept.x, b.x);
    return 0;
}
