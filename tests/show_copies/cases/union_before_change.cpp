// A union that may hold a pointer cannot be compared, but a field after it
// that the routine changes in the caller's record is: that verdict fails
// (status 1), for all that the union leaves unknown.
#include <cstdio>

struct tagged {
    union {
        int* where;
        long number;
    } u;
    int count;
};

int* counter;

int same(tagged t)
{
    *counter += 1;
    return t.count;
}

int main()
{
    tagged a;
    a.u.number = 7;
    a.count = 1;
    counter = &a.count;
    int seen = same(a);
    std::printf("%d %d\n", a.count, seen);
    return 0;
}
