// A signal during the call: its handler runs, as it would without a
// debugger, and changes the caller's record.
#include <csignal>
#include <cstdio>

struct point {
    int x;
    int y;
};

static point* target = nullptr;

extern "C" void on_signal(int)
{
    target->y = 1234;
}

point ping(point p)
{
    p.x = 8;
    std::raise(SIGUSR1);
    return p;
}

int main()
{
    point a = {1, 2};
    target = &a;
    std::signal(SIGUSR1, on_signal);
    point b = ping(a);
    std::printf("%d %d | %d %d\n", a.x, a.y, b.x, b.y);
    return 0;
}
