// Arguments that are expressions naming a record: an element in a loop,
// one of two records picked by a condition, a callee and an argument in
// parentheses, an element of a std::vector and of a std::array (whose
// operator[] finds it). SHAPE picks the statement.
#include <array>
#include <cstdio>
#include <vector>

struct pt {
    int x, y;
};

pt f(pt a)
{
    a.y -= a.x;
    return a;
}

int main()
{
    bool flag = true;
    pt a = {1, 2}, c = {5, 6};
#if SHAPE == 1
    pt arr[3] = {{1, 2}, {3, 4}, {5, 6}};
    pt out[3];
    for (int i = 0; i < 3; i++) {
        out[i] = f(arr[i]);
    }
    std::printf("%d %d\n", out[0].x, out[2].x);
#elif SHAPE == 2
    pt r = f(flag ? c : a);
    std::printf("%d\n", r.x);
#elif SHAPE == 3
    pt r = (f)((a));
    std::printf("%d\n", r.x);
#elif SHAPE == 4
    std::vector<pt> v = {{1, 2}, {3, 4}};
    pt r = f(v[1]);
    std::printf("%d %d\n", r.x, v[1].x);
#else
    std::array<pt, 2> w = {{{1, 2}, {3, 4}}};
    pt r = f(w[1]);
    std::printf("%d %d\n", r.x, w[1].x);
#endif
    std::printf("%d %d %d\n", a.x, c.x, flag);
    return 0;
}
