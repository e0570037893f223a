// The call is made by a function other than main, and its result is
// assigned to a record that exists already.
#include <cstdio>

struct card {
    int rank;
    char suit;
};

card promoted(card c)
{
    c.rank += 1;  // @arrived
    return c;  // @returning
}

void play()
{
    card hand = {10, 'D'};
    card next = {0, '?'};
    next = promoted(hand);  // @before
    std::printf("%d%c %d%c\n", hand.rank, hand.suit, next.rank, next.suit);  // @after
}

int main()
{
    play();
    return 0;
}
