// The program starts itself again (exec of /proc/self/exe, or of argv[0]
// with BY_NAME) before the call: the call is then another program's.
#include <cstdio>
#include <unistd.h>

struct point {
    int x;
    int y;
};

point moved(point p)
{
    p.x += 10;
    p.y -= 1;
    return p;
}

int main(int argc, char** argv)
{
    if (argc == 1) {
        char again[] = "again";
        char* arguments[] = {argv[0], again, nullptr};
#ifdef BY_NAME
        execv(argv[0], arguments);
#else
        execv("/proc/self/exe", arguments);
#endif
        return 1;
    }
    point a = {1, 2};
    point b = moved(a);
    std::printf("%d %d\n", a.x, b.x);
    return 0;
}
