// The argument is named through a pointer that the routine moves: after the
// call the same words name another record.
#include <cstdio>

struct pair {
    int x;
    int y;
};

pair first = {1, 2};
pair second = {7, 8};
pair* current = &first;

pair changed(pair p)
{
    current = &second;
    p.x = 5;
    return p;
}

int main()
{
    pair b = changed(*current);
    std::printf("%d %d %d\n", first.x, current->x, b.x);
    return 0;
}
