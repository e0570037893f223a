#include "run_program.h"

#include "labelled.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
// The C runtime ends each line written to a pipe with "\r\n" here.
constexpr const char* line_end = "\r\n";
#else
constexpr const char* line_end = "\n";
#endif

// The program, after the emulator that runs it when the build is for
// another CPU.
std::vector<std::string> program_command()
{
    std::vector<std::string> words = BYVALUE_EMULATOR;
    words.emplace_back(BYVALUE_PROGRAM);
    return words;
}

// Far longer than the program needs even under valgrind; it only bounds a hang.
constexpr std::chrono::seconds time_limit{30};

std::string read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    const char* out;    // file that standard output must equal, or nullptr for nothing
    const char* error;  // what the write-error line names, or nullptr for no line
    int signal = 0;     // the signal that must end it instead of an exit (POSIX only)
};

void PrintTo(const condition& c, std::ostream* os)
{
    *os << c.label;
}

// Each launch reads {arguments, standard input, standard output, empty environment, launcher}.
std::vector<condition> conditions()
{
    return {
        {"no_arguments", launch{}, 0, BYVALUE_TRANSCRIPT, nullptr},
        {"one_argument", launch{{"--help"}}, 0, BYVALUE_TRANSCRIPT, nullptr},
        {"many_arguments", launch{many_args()}, 0, BYVALUE_TRANSCRIPT, nullptr},
        {"stdin_closed", launch{{}, input::closed}, 0, BYVALUE_TRANSCRIPT, nullptr},
        {"stdin_at_end_of_file", launch{{}, input::at_end_of_file}, 0, BYVALUE_TRANSCRIPT, nullptr},
        {"stdin_open_pipe_never_written", launch{{}, input::open_pipe}, 0, BYVALUE_TRANSCRIPT,
         nullptr},
        {"empty_environment", launch{{}, input::null_device, output::captured, true}, 0,
         BYVALUE_TRANSCRIPT, nullptr},
        // No descriptor on POSIX, no handle on Windows: the C runtime says the same on both.
        {"stdout_closed", launch{{}, input::null_device, output::closed}, 1, nullptr,
         "Bad file descriptor"},
    };
}

#ifndef _WIN32
// Ways out that only POSIX has: a full device, terminals, a reader that went
// away, and on Linux a file whose close fails.
std::vector<condition> posix_conditions()
{
    std::vector<condition> rows = {
        {"stdout_full_device", launch{{}, input::null_device, output::full_device}, 1, nullptr,
         "No space left on device"},
        // The terminal's output processing turns each "\n" into "\r\n".
        {"terminal", launch{{}, input::terminal, output::terminal}, 0, BYVALUE_TRANSCRIPT_CRLF,
         nullptr},
        // Every line's write fails: only the stream's error state remembers it.
        {"hung_up_terminal", launch{{}, input::null_device, output::hung_up_terminal}, 1, nullptr,
         "Input/output error"},
        // A reader that went away ends a Unix program by SIGPIPE, as it ends cat.
        {"stdout_reader_gone", launch{{}, input::null_device, output::reader_gone}, -1, nullptr,
         nullptr, SIGPIPE},
        // With SIGPIPE ignored the write fails instead, and that is a write error.
        {"stdout_reader_gone_sigpipe_ignored",
         launch{{}, input::null_device, output::reader_gone, false, {}, sigpipe::ignored}, 1,
         nullptr, "Broken pipe"},
    };
#ifdef BYVALUE_CLOSE_FAILS
    // The lines arrive; only the close reports the loss, as NFS or a quota may.
    rows.push_back({"stdout_close_fails",
                    launch{{}, input::null_device, output::captured, false, BYVALUE_CLOSE_FAILS}, 1,
                    BYVALUE_TRANSCRIPT, "Input/output error"});
#endif
    return rows;
}
#endif

std::string ending_by_exit(int status)
{
    return "exit status " + std::to_string(status);
}

std::string ending_by_signal(int signal)
{
    return "ended by signal " + std::to_string(signal);
}

class Transcript : public testing::TestWithParam<condition> {};

TEST_P(Transcript, IsExactAndEndsAtOnce)
{
    const condition& c = GetParam();
    const outcome run = run_program(program_command(), c.how, time_limit);

    ASSERT_TRUE(run.finished) << "still running after " << time_limit.count() << " s";
    EXPECT_EQ(c.signal != 0 ? ending_by_signal(c.signal) : ending_by_exit(c.status),
              run.exited ? ending_by_exit(run.status) : ending_by_signal(run.signal));
    EXPECT_EQ(c.out != nullptr ? read_file(c.out) : std::string(), run.out);
    const std::string expected_err =
        c.error != nullptr ? "byvalue: write error: " + std::string(c.error) + line_end
                           : std::string();
    EXPECT_EQ(expected_err, run.err);
}

INSTANTIATE_TEST_SUITE_P(Conditions, Transcript, testing::ValuesIn(conditions()), by_label());
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(Posix, Transcript, testing::ValuesIn(posix_conditions()), by_label());
#endif

}  // namespace
