#ifndef BYVALUE_TESTS_RUN_PROGRAM_H
#define BYVALUE_TESTS_RUN_PROGRAM_H

#include <chrono>
#include <string>
#include <vector>

// What the child's standard input is.
enum class input {
    empty,      // at end of file from the start
    closed,     // no descriptor at all
    open_pipe,  // a pipe that stays open and is never written
};

// Where the child's standard output goes.
enum class output {
    captured,     // a pipe read by the caller
    full_device,  // /dev/full: every write fails with ENOSPC
    closed,       // no descriptor at all
};

struct launch {
    std::vector<std::string> args;  // argv[1] onwards
    input in = input::empty;
    output out = output::captured;
    bool empty_environment = false;
};

struct outcome {
    bool finished = false;  // false: still running at the time limit, and killed
    bool exited = false;    // ended by exit, not by a signal
    int status = -1;        // exit status, when exited
    std::string out;
    std::string err;
};

// Runs the program at path as launched and waits at most limit for it to end.
outcome run_program(const std::string& path, const launch& how, std::chrono::milliseconds limit);

#endif
