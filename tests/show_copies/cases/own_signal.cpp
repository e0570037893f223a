// The program raises a signal of its own (WHICH) before the call, after it
// (AFTER), or as the call's statement copies the argument (IN_COPY), and
// handles it: the run shown must be the one it has alone, in which the
// handler runs.
#include <csignal>
#include <cstdio>

struct point {
    int x;
    int y;
#ifdef IN_COPY
    point(int x_, int y_) : x(x_), y(y_) {}
    point(const point& other) : x(other.x), y(other.y) { std::raise(WHICH); }
    point(point&&) = default;   // the return moves p, and raises nothing
#endif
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
#if !defined(AFTER) && !defined(IN_COPY)
    std::raise(WHICH);
#endif
    point b = moved(a);
#ifdef AFTER
    std::raise(WHICH);
#endif
    std::printf("caught %d: %d %d\n", static_cast<int>(caught), a.x, b.x);
    return 0;
}
