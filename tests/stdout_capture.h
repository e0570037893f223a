#ifndef BYVALUE_TESTS_STDOUT_CAPTURE_H
#define BYVALUE_TESTS_STDOUT_CAPTURE_H

#include <cstdio>
#include <string>

// Sends everything written to standard output, by stdio or straight to the
// descriptor, into a temporary file for the lifetime of the object.
class stdout_capture {
public:
    stdout_capture();
    ~stdout_capture();
    stdout_capture(const stdout_capture&) = delete;
    stdout_capture& operator=(const stdout_capture&) = delete;
    stdout_capture(stdout_capture&&) = delete;
    stdout_capture& operator=(stdout_capture&&) = delete;

    // Ends the capture and returns the bytes written while it lasted.
    std::string release();

private:
    // Declared before file_, so that it exists when the constructor opens
    // file_ and stores the new file's name in it.
    std::string path_;  // the file's name where it must be removed by hand
    std::FILE* file_ = nullptr;
    int saved_fd_ = -1;
};

#endif
