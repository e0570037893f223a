// The routine lies in an unnamed namespace: its code names it
// (anonymous namespace)::nudged, and that is the call the statement shows.
#include <cstdio>

struct pos {
    int row;
    int col;
};

namespace {
pos nudged(pos p)
{
    p.row += 1;
    return p;
}
}  // namespace

int main()
{
    pos a = {1, 2};
    pos b = nudged(a);
    std::printf("%d %d\n", a.row, b.row);
    return 0;
}
