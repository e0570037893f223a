// Three functions of one name, two of them in a namespace: which one is
// meant must be said.
#include <cstdio>

struct point {
    int x;
};

namespace geo {
point moved(point p)
{
    p.x += 1;
    return p;
}

point moved(point p, int by)
{
    p.x += by;
    return p;
}
}  // namespace geo

int moved(int x)
{
    return x + 1;
}

int main()
{
    point a = {1};
    point b = geo::moved(a);
    point c = geo::moved(a, 2);
    std::printf("%d %d %d %d\n", a.x, b.x, c.x, moved(3));
    return 0;
}
