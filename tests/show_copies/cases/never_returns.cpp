// The routine ends the program before its return statement, for which the
// compiler then makes no code: there is no return to stop at.
#include <cstdio>
#include <cstdlib>

struct point {
    int x;
};

point change(point p)
{
    std::printf("%d\n", p.x);
    std::exit(3);
    return p;
}

int main()
{
    point a = {1};
    point b = change(a);
    std::printf("%d\n", b.x);
    return 0;
}
