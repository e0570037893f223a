// The statement after the call changes the argument, on the call's line or
// on the next: that change is the next statement's, not the call's. THEN
// picks how.
#include <cstdio>

struct point {
    int x;
    int y;
};

void show(point p)
{
    std::printf("%d %d\n", p.x, p.y);
}

void change(point& p)
{
    p.x = 7;
}

int main()
{
    point a = {1, 2};
#if THEN == 1
    show(a); change(a);
#elif THEN == 2
    show(a);
    change(a);
#else
    show(a); a.x = 5;
#endif
    std::printf("%d\n", a.x);
    return 0;
}
