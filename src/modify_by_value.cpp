#include "person.h"

#include <cstdio>
#include <cstring>

person modify_by_value(person p)
{
    p.no = 10;
    static_assert(sizeof("pelirna") <= sizeof(p.name),
                  "\"pelirna\" and its terminator fit in name");
    // The assertion above bounds the copy, so strcpy cannot overrun.
    std::strcpy(p.name, "pelirna");
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p.no, p.name);
    return p;
}
