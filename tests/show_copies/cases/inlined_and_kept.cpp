// Built -O1: the routine is put into main, and a copy of it is kept too,
// whose parameter is named only through the inlined one's.
#include <cstdio>

struct trio {
    int a;
    char c;
    int b;
};

trio changed(trio p)
{
    p.a = 7;
    p.c = 'z';
    return p;
}

int main()
{
    trio first{20, 'q', 30};
    trio second = changed(first);
    std::printf("%d %c %d / %d %c %d\n", first.a, first.c, first.b, second.a, second.c,
                second.b);
    return 0;
}
