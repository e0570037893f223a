// Another argument's call changes the record before the call is made: that
// change is the statement's, not the call's.
#include <cstdio>

struct pair {
    int x;
    int y;
};

pair changed(pair p, int by)
{
    p.x += by;
    return p;
}

int bump(pair& q)
{
    q.x = 50;
    return 1;
}

int main()
{
    pair a = {1, 2};
    pair b = changed(a, bump(a));
    std::printf("%d %d %d\n", a.x, b.x, b.y);
    return 0;
}
