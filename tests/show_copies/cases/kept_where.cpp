// The result kept where no variable of its own holds it, or in the argument
// itself: KEPT picks the statement.
#include <cstdio>

struct pair {
    int x;
    int y;
};

struct holder {
    int tag;
    pair kept;
};

pair changed(pair p)
{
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
#else
    a = changed(a);
    std::printf("%d %d\n", a.x, a.y);
#endif
    return 0;
}
