// A cut-down copy of byvalue whose routine takes its person as a reference
// to const: it may read the caller's record but not change it. The routine
// below still writes to it, so this file does not compile, on purpose: the
// compiler's errors are the lesson. A routine that only reads a record
// takes it so, and no copy is made.
#include <cstdint>
#include <cstdio>
#include <cstring>

struct person {
    std::int32_t no;
    char name[10];
};

person modify_by_value(const person& p)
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
