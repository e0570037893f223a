// A return statement that changes the copy as it returns it: the copy is
// shown as the statement begins, and said to be so.
#include <cstdio>

struct pair {
    int x;
    int y;
};

pair changed(pair p)
{
    p.y = 3;
    return p.x = 5, p;
}

int main()
{
    pair a = {1, 2};
    pair b = changed(a);
    std::printf("%d %d %d %d\n", a.x, a.y, b.x, b.y);
    return 0;
}
