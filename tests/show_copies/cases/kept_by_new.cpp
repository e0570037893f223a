// The result becomes an object that new makes: the text reads as a call of
// the type's name, but a record of plain bytes is stored there, not passed.
#include <cstdio>

struct spot {
    int row;
    int col;
};

spot nudged(spot s)
{
    s.col += 1;
    return s;
}

int main()
{
    spot a = {3, 4};
    spot* kept = new spot(nudged(a));
    std::printf("%d %d %d %d\n", a.row, a.col, kept->row, kept->col);
    delete kept;
    return 0;
}
