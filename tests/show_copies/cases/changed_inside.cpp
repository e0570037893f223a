// An argument that the call's text does not name as a variable: changed
// inside the statement before the call through a macro that assigns and then
// names it (HOW 1), or through a function that changes it and returns a
// reference to it (HOW 2); converted to its own type, which copies it (HOW
// 3); passed through a function that returns a reference to it (HOW 4);
// one of its fields read into a braced list (HOW 5).
#include <cstdio>

struct pair {
    int x;
    int y;
};

#define ARG(v) (v.x = 99, v)

pair& bump(pair& q)
{
    q.x = 50;
    return q;
}

const pair& same(const pair& q)
{
    return q;
}

pair changed(pair p)
{
    p.y = 5;
    return p;
}

int main()
{
    pair a = {1, 2};
#if HOW == 1
    pair b = changed(ARG(a));
#elif HOW == 2
    pair b = changed(bump(a));
#elif HOW == 3
    pair b = changed(pair(a));
#elif HOW == 4
    pair b = changed(same(a));
#else
    pair b = changed(pair{a.x, 2});
#endif
    std::printf("%d %d %d\n", a.x, b.x, b.y);
    return 0;
}
