// Operators that take records by value, called as operators, free or
// members: SHAPE picks the expression.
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
    // Not explicit, so a plain double can stand as an operand: d1 + 10.0 makes a dist from 10.0
    // for the second parameter.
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

// The stream goes by reference because it cannot be copied; returning it lets the next << in a
// chain write to it.
std::ostream& operator<<(std::ostream& os, pt p)
{
    return os << p.x << "," << p.y;
}

// Members that take the right operand by value; the left one is this.
struct v2 {
    long x, y;
    v2(long a, long b) : x(a), y(b) {}
    v2(const v2&) = default;
    v2 operator-(v2 o) const { return v2{x - o.x, y - o.y}; }
    v2& operator+=(v2 o)
    {
        x += o.x;
        return *this;
    }
    // o is already a separate copy when the body runs, so a record assigned to itself keeps its
    // values.
    v2& operator=(v2 o)
    {
        x = o.x;
        y = o.y;
        return *this;
    }
};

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
#elif SHAPE == 5
    // Groups from the left: c1 + c2 gives a temporary {4, 6}, the left operand of the second call,
    // which yields {5, 8}.
    cx c3 = c1 + c2 + c1;
    std::printf("%g %g\n", c3.re, c3.im);
#else
    v2 u = {5, 6};
    v2 w = {1, 2};
#if SHAPE == 6
    v2 d = u - w;
    std::printf("%ld\n", d.x);
#elif SHAPE == 7
    u += w;
#else
    u = w;
#endif
    std::printf("%ld %ld\n", u.x, w.x);
#endif
    std::printf("%g %d\n", c1.re + c2.re, p.x + q.x);
    return 0;
}
