// A result that goes straight on, into another call, an operator or a
// return, or is kept through a conditional; and a call that ends main, alone
// or in its return statement.
// SHAPE picks the statement.
#include <cstdio>
#include <iostream>

struct pt {
    int x;
    int y;
};

pt addpoints(pt a, pt b)
{
    pt r = {a.x + b.x, a.y + b.y};
    return r;
}

void show(pt p)
{
    std::printf("%d %d\n", p.x, p.y);
}

pt f(pt a)
{
    a.x += 1;
    return a;
}

std::ostream& operator<<(std::ostream& os, pt p)
{
    return os << p.x << "," << p.y;
}

pt helper(pt a)
{
    return f(a);
}

int main()
{
    pt a = {1, 2};
    pt b = {3, 4};
    bool c = true;
#if SHAPE == 1
    show(addpoints(a, b));
#elif SHAPE == 2
    pt s = addpoints(addpoints(a, b), a);
    show(s);
#elif SHAPE == 3
    std::cout << f(a) << "\n";
#elif SHAPE == 4
    show(helper(a));
#elif SHAPE == 5
    pt h = f(f(a));
    show(h);
#elif SHAPE == 6
    b = c ? f(a) : a;
    show(b);
#endif
    std::printf("%d %d %d\n", a.x, b.x, c);
#if SHAPE == 7
    f(a);
#elif SHAPE == 8
    return f(a).y;
#endif
}
