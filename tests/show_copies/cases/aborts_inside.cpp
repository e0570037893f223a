// The routine aborts: it never returns, and the program dies of SIGABRT.
#include <cstdio>
#include <cstdlib>

struct point {
    int x;
    int y;
};

point change(point p)
{
    if (p.y == 2) {
        std::abort();
    }
    return p;
}

int main()
{
    point a = {1, 2};
    point b = change(a);
    std::printf("%d %d\n", a.x, b.x);
    return 0;
}
