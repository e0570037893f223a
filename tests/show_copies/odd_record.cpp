// Test fixture for show-copies: a person with one of each kind of part
// it must lay out from the debug information: a nested record, an array of
// them, an int array, a bool, a union, a function pointer and a pointer to
// text. The copy is plain data again (the pointer is never written through),
// so every verdict holds.
#include <cstdint>
#include <cstdio>
#include <cstring>

struct date {
    std::int16_t year;
    std::int8_t month;
};

union tag {
    std::int32_t number;
    char letters[4];
};

struct person {
    std::int32_t no;
    char name[10];
    date born;
    date pets[2];
    std::int32_t scores[3];
    bool active;
    tag label;
    int (*greet)(const char*, ...);
    const char* town;
};

person modify_by_value(person p)
{
    p.no = 10;
    std::strcpy(p.name, "pelirna");
    p.born.year = 1999;
    p.pets[1].month = 12;
    p.scores[2] = -7;
    p.active = false;
    p.town = "Oslo";
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p.no, p.name);
    return p;
}

int main()
{
    person boy = {
        20,           "John",      {1970, 1}, {{2001, 2}, {2002, 3}}, {1, 2, 3}, true,
        {0x41424344}, std::printf, "Bergen",
    };

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);

    const person boy2 = modify_by_value(boy);

    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    std::printf("no=%d, name=%s\n", boy2.no, boy2.name);
    return 0;
}
