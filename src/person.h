#ifndef BYVALUE_PERSON_H
#define BYVALUE_PERSON_H

#include <cstddef>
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
static_assert(std::is_same<decltype(person::no), std::int32_t>::value,
              "no is a signed 32-bit integer");
static_assert(std::is_same<std::int32_t, int>::value, "no prints with %d");
static_assert(std::is_same<decltype(person::name), char[10]>::value,
              "name is ten characters held inside the record");
static_assert(offsetof(person, no) < offsetof(person, name), "no comes before name");

// Takes a copy of p, changes and prints that copy, and returns it.
person modify_by_value(person p);

#endif
