// The argument is a temporary: one that C++ makes as the parameter itself
// (MADE 1, a function's result; 2, a braced list), or a copy of a record
// that main names (3), which is no elided copy. MADE picks the call.
#include <cstdio>

struct person {
    int no;
    char name[10];
};

person make(int no)
{
    person made = {no, "John"};
    return made;
}

int shown(person p)
{
    p.no += 1;
    return p.no;
}

int main()
{
    person boy = {7, "Ann"};
#if MADE == 1
    int n = shown(make(20));
#elif MADE == 2
    int n = shown({20, "John"});
#else
    int n = shown(person(boy));
#endif
    std::printf("%d %d\n", n, boy.no);
    return 0;
}
