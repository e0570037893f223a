#ifndef BYVALUE_PERSON_H
#define BYVALUE_PERSON_H

#include <cstdint>
#include <type_traits>

// A plain record: the name lives inside it, so copying a person copies
// everything and shares nothing with the original.
struct person {
    std::int32_t no;
    char name[10];
};

static_assert(std::is_trivially_copyable<person>::value, "person copies as plain bytes");
static_assert(std::is_standard_layout<person>::value, "person is a plain C-style record");
static_assert(std::is_same<std::int32_t, int>::value, "no prints with %d");

// Takes a copy of p, changes and prints that copy, and returns it.
person modify_by_value(person p);

#endif
