// Functions that --call names by their signatures as a learner writes them:
// a template's instances without their arguments, a parameter's top-level
// const, and a bare name where only one function of that name takes a record.
#include <cstdio>

struct point {
    int x;
    int y;
};

template <typename T, typename U>
struct pair_of {
    T first;
    U second;
};

template <typename T>
void print(T t)
{
    std::printf("%d\n", static_cast<int>(sizeof t));
}

int f(int n)
{
    return n + 1;
}

namespace geo {
point f(const point p)
{
    point q = {p.x + 1, p.y};
    return q;
}
} // namespace geo

int main()
{
    point a = {1, 2};
    pair_of<double, int> w = {1.5, 7};
    print(a);
    print(w);
    int n = f(3);
    point b = geo::f(a);
    std::printf("%d %d %d %g\n", n, b.x, a.x, w.first);
    return 0;
}
