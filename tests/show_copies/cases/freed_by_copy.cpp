// A class that owns an int and releases it in its destructor, passed by
// value to a routine that only reads it (with WRITES, that writes into it
// first): the shallow copy shares the int, and the copy's destructor, which
// main runs once the call has returned, writes into it. With MARKS the copy
// constructor, which main runs before the call, writes into it too. It marks the int
// released rather than deleting it, so that the bytes compared are the
// program's own, not the allocator's.
#include <cstdio>

struct owner {
    int* count;
    explicit owner(int* shared) : count(shared) {}
    owner(const owner& other) : count(other.count)
    {
#ifdef MARKS
        *count = 9;
#endif
    }
    ~owner() { *count = -1; }
};

int kept = 5;

int read(owner o)
{
#ifdef WRITES
    *o.count = 6;
#endif
    return *o.count;
}

int main()
{
    owner a(&kept);
    int seen = read(a);
    std::printf("%d %d\n", seen, kept);
    return 0;
}
