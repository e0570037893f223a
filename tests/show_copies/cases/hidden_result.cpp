// A result that goes back through a hidden pointer: a record with one pointer
// field and a copy constructor, made straight into b (HOW 1), and a 24-byte
// record assigned to b, which main makes in a temporary first (HOW 2).
#include <cstdio>

int shared = 5;

#if HOW == 1
struct holder {
    int* at;
    explicit holder(int* p) : at(p) {}
    holder(const holder& other) : at(other.at) {}
};
#else
struct holder {
    long a;
    long b;
    long c;
};
#endif

holder passed(holder p)
{
    return p;
}

int main()
{
#if HOW == 1
    holder a(&shared);
    holder b = passed(a);
    std::printf("%d\n", *b.at);
#else
    holder a = {1, 2, 3};
    holder b = {0, 0, 0};
    b = passed(a);
    std::printf("%ld %ld\n", a.a, b.c);
#endif
    return 0;
}
