#include "run_program.h"

#include "labelled.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Far longer than the program needs even under valgrind; it only bounds a hang.
constexpr std::chrono::seconds time_limit{30};

std::string read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return std::string();
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hundreds of arguments: empty ones, ones that look like options, and ones
// that look like printf conversions.
std::vector<std::string> many_args()
{
    const char* const samples[] = {"",       "-h", "--help", "--version", "-", "--", "-v",
                                   "%s%s%n", "%d", "no=0",   "name=x",    " ", "-1"};
    std::vector<std::string> args;
    for (std::size_t i = 0; i < 300; ++i) {
        args.emplace_back(samples[i % std::size(samples)]);
    }
    args.emplace_back(4096, 'x');
    return args;
}

struct condition {
    const char* label;
    launch how;
    int status;
    bool transcript;  // standard output carries the whole transcript
    int write_error;  // errno that the write-error line names, or 0 for none
};

void PrintTo(const condition& c, std::ostream* os)
{
    *os << c.label;
}

// Each launch reads {arguments, standard input, standard output, empty environment}.
const condition conditions[] = {
    {"no_arguments", launch{}, 0, true, 0},
    {"one_argument", launch{{"--help"}}, 0, true, 0},
    {"many_arguments", launch{many_args()}, 0, true, 0},
    {"stdin_closed", launch{{}, input::closed}, 0, true, 0},
    {"stdin_empty", launch{{}, input::empty}, 0, true, 0},
    {"stdin_open_pipe_never_written", launch{{}, input::open_pipe}, 0, true, 0},
    {"empty_environment", launch{{}, input::empty, output::captured, true}, 0, true, 0},
};

#ifndef _WIN32
// These need POSIX descriptors: a device that is always full, and none at all.
const condition posix_only_conditions[] = {
    {"stdout_full_device", launch{{}, input::empty, output::full_device}, 1, false, ENOSPC},
    {"stdout_closed", launch{{}, input::empty, output::closed}, 1, false, EBADF},
};
#endif

class Transcript : public testing::TestWithParam<condition> {};

TEST_P(Transcript, IsExactAndEndsAtOnce)
{
    const condition& c = GetParam();
    const outcome run = run_program(BYVALUE_PROGRAM, c.how, time_limit);

    ASSERT_TRUE(run.finished) << "still running after " << time_limit.count() << " s";
    ASSERT_TRUE(run.exited) << "ended by a signal";
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.transcript ? read_file(BYVALUE_TRANSCRIPT) : std::string(), run.out);
    const std::string expected_err =
        c.write_error == 0
            ? std::string()
            : "byvalue: write error: " + std::string(std::strerror(c.write_error)) + "\n";
    EXPECT_EQ(expected_err, run.err);
}

INSTANTIATE_TEST_SUITE_P(Conditions, Transcript, testing::ValuesIn(conditions), by_label());
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(PosixOnly, Transcript, testing::ValuesIn(posix_only_conditions),
                         by_label());
#endif

}  // namespace
