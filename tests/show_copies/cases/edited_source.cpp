// Built as it is here; then edited, keeping its old time stamp: the call
// passes hand[1], which holds the same values, or two lines go.
#include <cstdio>

struct card {
    int rank;
    int suit;
    bool face;
};

card promoted(card c)
{
    c.rank += 1;
    c.face = c.rank > 10;
    return c;
}

int main()
{
    card hand[2] = {{12, 3, true}, {12, 3, true}};
    card next = promoted(hand[0]);
    std::printf("%d %d\n", hand[0].rank, next.rank);
    return 0;
}
