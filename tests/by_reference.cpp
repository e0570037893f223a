// Test fixture for tools/show-copies: byvalue as it would be if the routine
// took its argument by reference. The routine then changes the caller's own
// record, and show-copies must say so. Built only for that test.
#include <cstdint>
#include <cstdio>
#include <cstring>

struct person {
    std::int32_t no;
    char name[10];
};

person modify_by_value(person& p)
{
    p.no = 10;
    std::strcpy(p.name, "pelirna");
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p.no, p.name);
    return p;
}

int main()
{
    person boy = {20, "John"};

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);

    const person boy2 = modify_by_value(boy);

    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    std::printf("no=%d, name=%s\n", boy2.no, boy2.name);
    return 0;
}
