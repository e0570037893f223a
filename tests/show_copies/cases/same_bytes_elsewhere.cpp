// A parameter before the record holds the record's very bytes, in the
// register before the record's own: the record's place is where the calling
// convention puts it, not where its bytes happen to be.
#include <cstdio>

struct point {
    int x;
    int y;
};

point step(long key, point p)
{
    p.x += static_cast<int>(key & 1);
    return p;
}

int main()
{
    point a = {1, 2};
    long key = 0x0000000200000001L;
    point b = step(key, a);
    std::printf("%d %d | %d %d\n", a.x, a.y, b.x, b.y);
    return 0;
}
