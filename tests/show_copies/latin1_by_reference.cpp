// Test fixture for show-copies: the by-reference routine, with names in
// Latin-1, as a program written on an old Windows machine might hold them.
// Their bytes are not UTF-8: show-copies must show them, not choke on them.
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
    std::strcpy(p.name, "Ren\xe9");
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p.no, p.name);
    return p;
}

int main()
{
    person boy = {20, "Jos\xe9"};

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);

    const person boy2 = modify_by_value(boy);

    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    std::printf("no=%d, name=%s\n", boy2.no, boy2.name);
    return 0;
}
