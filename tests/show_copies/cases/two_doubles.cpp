// A learner's own record and routine: a point of two doubles, moved by value.
#include <cstdio>

struct point {
    double x;
    double y;
};

point moved(point q)
{
    q.x += 1.5;
    return q;
}

int main()
{
    point a = {1.0, 2.0};
    point b = moved(a);
    std::printf("%g %g %g %g\n", a.x, a.y, b.x, b.y);
    return 0;
}
