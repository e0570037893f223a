// The call is made by a function other than main, and the copy is a
// temporary in that function's frame: the caller's frame is its, not main's.
#include <cstdio>

struct pair {
    int x, y;
    pair(int a, int b) : x(a), y(b) {}
    pair(const pair& other) : x(other.x), y(other.y) {}
};

pair changed(pair p)
{
    p.x = 5;
    return p;
}

pair helper()
{
    pair a(1, 2);
    pair b = changed(a);
    return b;
}

int main()
{
    pair r = helper();
    std::printf("%d\n", r.x);
    return 0;
}
