// The first call throws, and never returns; the loop calls the routine again
// from the same place of the stack. What the second call does is not the
// first call's.
#include <cstdio>
#include <stdexcept>

struct point {
    int x;
    int y;
};

point careful(point p)
{
    if (p.x < 0) {
        throw std::runtime_error("negative");
    }
    p.y = p.x;
    return p;
}

int main()
{
    point values[2] = {{-1, 5}, {4, 5}};
    for (const point& value : values) {
        try {
            point kept = careful(value);
            std::printf("%d %d\n", kept.x, kept.y);
        } catch (const std::exception& error) {
            std::printf("caught %s\n", error.what());
        }
    }
    return 0;
}
