#include "person.h"
#include "stdout_capture.h"

#include "labelled.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct argument {
    const char* label;
    person value;
};

// gtest prints the parameter of a failing case; the label says which row it was.
void PrintTo(const argument& a, std::ostream* os)
{
    *os << a.label;
}

const argument arguments[] = {
    {"set_up_as_boy", {20, "John"}},
    {"int32_max", {std::numeric_limits<std::int32_t>::max(), "max"}},
    {"int32_min", {std::numeric_limits<std::int32_t>::min(), "min"}},
    {"negative", {-1, "neg"}},
    {"nine_letters", {0, "Alexandra"}},
    {"no_terminator", {7, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}}},
    {"distinct_tail_bytes", {5, {'a', 'b', '\0', '\0', '\0', '\0', '\0', '\0', '\x5a', '\xa5'}}},
};

class ModifyByValue : public testing::TestWithParam<argument> {};

TEST_P(ModifyByValue, ChangesAndPrintsOnlyItsOwnCopy)
{
    // Not const: a routine that took its argument by reference would still
    // compile, and fail here.
    person caller = GetParam().value;
    const person saved = caller;

    stdout_capture capture;
    const person result = modify_by_value(caller);
    const std::string printed = capture.release();

    // The record's fields, every byte of name included; its padding holds no value.
    EXPECT_EQ(saved.no, caller.no) << "the caller's number changed";
    EXPECT_EQ(0, std::memcmp(saved.name, caller.name, sizeof caller.name))
        << "the caller's name changed";

    EXPECT_EQ(10, result.no);
    EXPECT_EQ(0, std::memcmp(result.name, "pelirna", sizeof("pelirna")));
    // Only "pelirna" and its terminator are written; the last two bytes ride along.
    EXPECT_EQ(GetParam().value.name[8], result.name[8]);
    EXPECT_EQ(GetParam().value.name[9], result.name[9]);

    EXPECT_EQ("in function:\nno=10, name=pelirna\n", printed);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ModifyByValue, testing::ValuesIn(arguments), by_label());

}  // namespace
