// The result kept where no variable of its own holds it, in the argument
// itself, or where the routine moves the index that names it: KEPT picks the
// statement.
#include <cstdio>

struct pair {
    int x;
    int y;
};

struct holder {
    int tag;
    pair kept;
};

pair slots[4];
int at = 0;

pair changed(pair p)
{
    at = 3;
    p.x = 5;
    return p;
}

int main()
{
    pair a = {1, 2};
#if KEPT == 1
    const pair& b = changed(a);
    std::printf("%d %d\n", a.x, b.x);
#elif KEPT == 2
    holder h{7, changed(a)};
    std::printf("%d %d %d\n", a.x, h.tag, h.kept.x);
#elif KEPT == 3
    a = changed(a);
    std::printf("%d %d\n", a.x, a.y);
#else
    slots[at] = changed(a);
    std::printf("%d %d %d\n", a.x, slots[0].x, slots[3].x);
#endif
    return 0;
}
