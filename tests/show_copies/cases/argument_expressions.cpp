// Arguments that are expressions naming a record: an element in a loop,
// one of two records picked by a condition, a callee and an argument in
// parentheses. SHAPE picks the statement.
#include <cstdio>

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
#else
    pt r = (f)((a));
    std::printf("%d\n", r.x);
#endif
    std::printf("%d %d %d\n", a.x, c.x, flag);
    return 0;
}
