// A learner's bug: a pointer member holding an address where no memory is
// mapped (the first page never is). The copy holds the same address, and
// nothing can be read there at any moment.
#include <cstdio>

struct cell {
    long id;
    int* value;
};

void show(cell c)
{
    std::printf("%ld\n", c.id);
}

int main()
{
    cell a = {7, reinterpret_cast<int*>(16)};
    show(a);
    std::printf("%ld\n", a.id);
    return 0;
}
