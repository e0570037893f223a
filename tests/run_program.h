#ifndef BYVALUE_TESTS_RUN_PROGRAM_H
#define BYVALUE_TESTS_RUN_PROGRAM_H

#include <chrono>
#include <string>
#include <vector>

// What the child's standard input is.
enum class input {
    null_device,     // the null device: at end of file from the start
    at_end_of_file,  // a pipe whose writer has already gone
    closed,          // no descriptor or handle at all
    open_pipe,       // a pipe that stays open and is never written
    terminal,        // the pseudo-terminal that standard output also uses (POSIX only)
};

// Where the child's standard output goes.
enum class output {
    captured,          // a pipe read by the caller
    closed,            // no descriptor or handle at all
    full_device,       // /dev/full: every write fails with ENOSPC (POSIX only)
    terminal,          // a pseudo-terminal, read by the caller (POSIX only)
    hung_up_terminal,  // a pseudo-terminal whose other side has closed (POSIX only)
    reader_gone,       // a pipe whose reader has already closed it (POSIX only)
};

// What the child does on SIGPIPE: the default (it ends), whatever the caller
// itself does with it, or ignore it (the write fails with EPIPE instead).
enum class sigpipe {
    default_action,
    ignored,  // POSIX only
};

struct launch {
    std::vector<std::string> args;  // argv[1] onwards
    input in = input::null_device;
    output out = output::captured;
    bool empty_environment = false;
    // When set, runs "launcher COMMAND ARGS...", a test fixture that prepares
    // the process and then executes the command (POSIX only).
    std::string launcher = {};
    sigpipe on_sigpipe = sigpipe::default_action;
};

struct outcome {
    bool finished = false;  // false: still running at the time limit, and killed
    bool exited = false;    // ended by exit, not by a signal
    int status = -1;        // exit status, when exited
    int signal = 0;         // the signal that ended it, when not exited (POSIX only)
    std::string out;        // what a captured output or a terminal received
    std::string err;
};

// Runs command, the program's path after the emulator that runs it if any
// (POSIX only), as launched, and waits at most limit for it to end, however
// long it holds its standard output and error open.
outcome run_program(const std::vector<std::string>& command, const launch& how,
                    std::chrono::milliseconds limit);

#endif
