// The argument's class has the parameter's class as a virtual base: where
// that part lies differs from one object to another.
#include <cstdio>

struct core {
    int k;
    int m;
};

struct middle : virtual core {
    int own;
};

core bump(core c)
{
    c.k += 100;
    return c;
}

int main()
{
    middle mid;
    mid.k = 5;
    mid.m = 6;
    mid.own = 9;
    core result = bump(mid);
    std::printf("%d %d %d | %d %d\n", mid.k, mid.m, mid.own, result.k, result.m);
    return 0;
}
