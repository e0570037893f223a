// Test fixture for show-copies: main ends before it calls the routine,
// with a status of its own. show-copies must say so, not give a report. The
// test is one no compiler can settle, so the call stays in the code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct person {
    std::int32_t no;
    char name[10];
};

person modify_by_value(person p)
{
    p.no = 10;
    std::strcpy(p.name, "pelirna");
    return p;
}

int main()
{
    const person boy = {20, "John"};

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    if (std::getenv("BYVALUE_GO_ON") == nullptr) {
        return 3;
    }

    const person boy2 = modify_by_value(boy);
    std::printf("no=%d, name=%s\n", boy2.no, boy2.name);
    return 0;
}
