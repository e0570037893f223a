// A learner's record in their own words: a name in UTF-8, a float and a
// double as the program writes them, an int behind a pointer, and a call
// and an output whose quotes and backslashes are the program's own.
#include <cstdio>
#include <cstring>

struct player {
    char name[24];
    float height;
    double weight;
    int* goals;
    char end;
};

player renamed(player p, char end)
{
    std::strcpy(p.name, "\xe6\x9d\x8e\xe5\xa8\x9c \xf0\x9f\x8e\xbe");
    p.height = 1.75f;
    p.end = end;
    return p;
}

int main()
{
    int goals = 7;
    player one = {"\xe5\xbc\xa0\xe4\xbc\x9f \xf0\x9f\x98\x80", 1.6f, 0.1, &goals, '.'};
    player two = renamed(one, '\n');
    std::printf("%s is 6'-3.25\" tall, %.1f m, then %s\n", one.name, one.height, two.name);
    return 0;
}
