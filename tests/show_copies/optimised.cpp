// Test fixture for show-copies: byvalue built with the optimiser on,
// and nothing takes boy's address. Built with ROUTINE=noinline, boy and the
// copy live in registers only; with ROUTINE=always_inline, there is no call
// at all. Either way show-copies must refuse, never judge.
#include <cstdint>
#include <cstdio>
#include <cstring>

struct person {
    std::int32_t no;
    char name[10];
};

__attribute__((ROUTINE)) inline person modify_by_value(person p)
{
    p.no = 10;
    std::strcpy(p.name, "pelirna");
    std::printf("in function:\nno=%d, name=%c...\n", p.no, p.name[0]);
    return p;
}

int main()
{
    const person boy = {20, "John"};

    std::printf("before function\nno=%d, name=%c...\n", boy.no, boy.name[0]);

    const person boy2 = modify_by_value(boy);

    std::printf("after function\nno=%d, name=%c...\n", boy.no, boy.name[0]);
    std::printf("no=%d, name=%c...\n", boy2.no, boy2.name[0]);
    return 0;
}
