// A pointer to a polymorphic base may point at a larger derived object:
// nothing says how much memory it points at, and the routine changes it.
#include <cstdio>

struct shape {
    virtual ~shape() {}
    int sides = 3;
};

struct square : shape {
    int extra = 9;
};

struct holder {
    int n;
    shape* s;
};

holder grown(holder h)
{
    h.s->sides = 4;
    return h;
}

int main()
{
    square q;
    holder a = {1, &q};
    holder b = grown(a);
    std::printf("%d %d\n", a.s->sides, b.n);
    return 0;
}
