// The routine takes the record's address: it works on the caller's record
// itself, not on a copy.
#include <cstdio>

struct counter {
    int count;
};

counter bump(counter* c)
{
    c->count += 1;
    return *c;
}

int main()
{
    counter clicks = {41};
    counter seen = bump(&clicks);
    std::printf("%d %d\n", clicks.count, seen.count);
    return 0;
}
