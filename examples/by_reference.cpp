// A cut-down copy of byvalue whose routine takes its person by reference. p is
// then another name for main's boy, so the routine's changes land in boy and
// line 6 reads "no=10, name=pelirna". Compare show-copies on it with
// the real program.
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
