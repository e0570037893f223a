// A cut-down copy of byvalue whose person holds a pointer to its name, not
// the name itself. Passing by value still copies the record, but the copy of
// a pointer points at the same text: the routine's strcpy writes through it
// into main's text, and line 6 reads "no=20, name=pelirna". The number, held
// inside the record, stays 20.
#include <cstdint>
#include <cstdio>
#include <cstring>

struct person {
    std::int32_t no;
    char* name;
};

person modify_by_value(person p)
{
    p.no = 10;
    std::strcpy(p.name, "pelirna");
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p.no, p.name);
    return p;
}

int main()
{
    char text[10] = "John";
    person boy = {20, text};

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);

    const person boy2 = modify_by_value(boy);

    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    std::printf("no=%d, name=%s\n", boy2.no, boy2.name);
    return 0;
}
