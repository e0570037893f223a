#include "person.h"

#include <cstdio>
#include <cstring>

person modify_by_value(person p)
{
    // One name for the text, so that the check below bounds the very bytes
    // that strcpy copies.
    constexpr char new_name[] = "pelirna";
    static_assert(sizeof(new_name) <= sizeof(p.name),
                  "the new name and its terminator fit in name");

    p.no = 10;
    std::strcpy(p.name, new_name);
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p.no, p.name);
    return p;
}
