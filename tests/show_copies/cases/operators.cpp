// Operators that take records by value, called as operators: SHAPE picks
// the expression.
#include <cstdio>
#include <iostream>

struct cx {
    double re;
    double im;
};

cx operator+(cx a, cx b)
{
    cx r = {a.re + b.re, a.im + b.im};
    return r;
}

struct dist {
    double m;
    dist(double v) : m(v) {}
};

dist operator+(dist a, dist b)
{
    return dist(a.m + b.m);
}

struct pt {
    int x;
    int y;
};

bool operator==(pt a, pt b)
{
    return a.x == b.x && a.y == b.y;
}

std::ostream& operator<<(std::ostream& os, pt p)
{
    return os << p.x << "," << p.y;
}

int main()
{
    cx c1 = {1.0, 2.0};
    cx c2 = {3.0, 4.0};
    pt p = {3, 4};
    pt q = {3, 4};
#if SHAPE == 1
    cx c3 = c1 + c2;
    std::printf("%g %g\n", c3.re, c3.im);
#elif SHAPE == 2
    dist d1(2.0);
    dist d2 = d1 + 10.0;
    std::printf("%g\n", d2.m);
#elif SHAPE == 3
    bool same = p == q;
    std::printf("%d\n", same);
#elif SHAPE == 4
    std::cout << "p=" << p << "\n";
#else
    cx c3 = c1 + c2 + c1;
    std::printf("%g %g\n", c3.re, c3.im);
#endif
    std::printf("%g %d\n", c1.re + c2.re, p.x + q.x);
    return 0;
}
