// A class that owns an int and frees it in its destructor, passed by value
// to a routine that only reads it: the shallow copy shares the int, and the
// copy's destructor, which main runs once the call has returned, frees it.
#include <cstdio>

struct owner {
    int* count;
    explicit owner(int n) : count(new int(n)) {}
    owner(const owner& other) : count(other.count) {}
    ~owner() { delete count; }
};

int read(owner o)
{
    return *o.count;
}

int main()
{
    owner a(5);
    int seen = read(a);
    std::printf("%d\n", seen);
    a.count = nullptr;
    return 0;
}
