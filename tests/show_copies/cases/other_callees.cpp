// The routine called in other ways than by its name: SHAPE picks a
// constructor that takes the record by value, a lambda, a pointer to the
// function, a virtual member through a reference to the base, a macro.
#include <cstdio>

struct pt {
    int x, y;
};

pt f(pt a)
{
    a.x *= 3;
    return a;
}

struct box {
    pt inner;
    explicit box(pt p) : inner(p) {}
};

struct shape {
    virtual pt moved(pt a) { return a; }
    virtual ~shape() {}
};

struct square : shape {
    pt moved(pt a) override
    {
        a.y += 2;
        return a;
    }
};

#define CALL_F(v) f(v)

int main()
{
    pt a = {1, 2};
#if SHAPE == 1
    box b(a);
    std::printf("%d\n", b.inner.x);
#elif SHAPE == 2
    auto g = [](pt p) {
        p.x = 9;
        return p;
    };
    pt r = g(a);
    std::printf("%d\n", r.x);
#elif SHAPE == 3
    pt (*fp)(pt) = f;
    pt r = fp(a);
    std::printf("%d\n", r.x);
#elif SHAPE == 4
    square sq;
    shape& s = sq;
    pt r = s.moved(a);
    std::printf("%d\n", r.y);
#else
    pt r = CALL_F(a);
    std::printf("%d\n", r.x);
#endif
    std::printf("%d\n", a.x);
    return 0;
}
