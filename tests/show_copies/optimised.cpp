// Test fixture for show-copies: byvalue with its routine optimised in a way
// that hides it: inlined into main (OPTIMISED_BY_always_inline, in a build
// with the optimiser on), or optimised on its own in an -O0 build, by a
// pragma or an attribute. Either way show-copies must refuse, never judge.
#include <cstdint>
#include <cstdio>
#include <cstring>

struct person {
    std::int32_t no;
    char name[10];
};

#if defined(OPTIMISED_BY_pragma)
#pragma GCC optimize("O2")
#define ROUTINE
#elif defined(OPTIMISED_BY_attribute)
#define ROUTINE __attribute__((optimize("O2"), noinline))
#else
#define ROUTINE __attribute__((always_inline)) inline
#endif

ROUTINE person modify_by_value(person p)
{
    p.no = 10;
    std::strcpy(p.name, "pelirna");
    std::printf("in function:\nno=%d, name=%c...\n", p.no, p.name[0]);
    return p;
}

#if defined(OPTIMISED_BY_pragma)
#pragma GCC reset_options
#endif

int main()
{
    const person boy = {20, "John"};

    std::printf("before function\nno=%d, name=%c...\n", boy.no, boy.name[0]);

    const person boy2 = modify_by_value(boy);

    std::printf("after function\nno=%d, name=%c...\n", boy.no, boy.name[0]);
    std::printf("no=%d, name=%c...\n", boy2.no, boy2.name[0]);
    return 0;
}
