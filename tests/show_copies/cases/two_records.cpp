// Two records passed by value, and a third record for the result.
#include <cstdio>

struct card {
    int rank;
    char suit;
};

card better(card first, card second)
{
    first.rank += 1;
    second.rank -= 1;
    return first.rank >= second.rank ? first : second;  // @returning
}

int main()
{
    card ace = {14, 'S'};
    card king = {13, 'H'};
    card pick = better(ace, king);  // @before
    std::printf("%d%c %d%c %d%c\n", ace.rank, ace.suit, king.rank, king.suit, pick.rank,
                pick.suit);
    return 0;
}
