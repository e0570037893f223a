// An argument of another type, which the call converts into a temporary of
// the parameter's: an int or a double through a converting constructor
// (FROM 1, 2), a record through its conversion operator (FROM 3), a record
// through the parameter type's converting constructor (FROM 4).
#include <cstdio>

struct point {
    int x;
    int y;
    point(int n) : x(n), y(-n) {}
    point(double d) : x(static_cast<int>(d)), y(0) {}
};

struct tag {
    int id;
    operator point() const { return point(id); }
};

struct size {
    int w;
    int h;
};

struct box {
    point corner;
    box(size s) : corner(s.w) {}
};

point moved(point p)
{
    p.x += 1;
    return p;
}

int keep(box c)
{
    return c.corner.x;
}

int main()
{
#if FROM == 1
    int n = 3;
    point b = moved(n);
    std::printf("%d %d %d\n", n, b.x, b.y);
#elif FROM == 2
    double n = 2.5;
    point b = moved(n);
    std::printf("%g %d %d\n", n, b.x, b.y);
#elif FROM == 3
    tag n = {4};
    point b = moved(n);
    std::printf("%d %d %d\n", n.id, b.x, b.y);
#else
    size n = {6, 7};
    int b = keep(n);
    std::printf("%d %d %d\n", n.w, n.h, b);
#endif
    return 0;
}
