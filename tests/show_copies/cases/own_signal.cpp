// The program raises a signal of its own (WHICH) before the call or after it
// (AFTER), and handles it: the run shown must be the one it has alone, in
// which the handler runs.
#include <csignal>
#include <cstdio>

struct point {
    int x;
    int y;
};

static volatile std::sig_atomic_t caught = 0;

extern "C" void on_signal(int)
{
    caught = caught + 1;
}

point moved(point p)
{
    p.x += 10;
    return p;
}

int main()
{
    std::signal(WHICH, on_signal);
    point a = {1, 2};
#ifndef AFTER
    std::raise(WHICH);
#endif
    point b = moved(a);
#ifdef AFTER
    std::raise(WHICH);
#endif
    std::printf("caught %d: %d %d\n", static_cast<int>(caught), a.x, b.x);
    return 0;
}
