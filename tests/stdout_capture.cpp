#include "stdout_capture.h"

#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#define CAPTURE_DUP _dup
#define CAPTURE_DUP2 _dup2
#define CAPTURE_CLOSE _close
#define CAPTURE_FILENO _fileno
#else
#include <unistd.h>
#define CAPTURE_DUP dup
#define CAPTURE_DUP2 dup2
#define CAPTURE_CLOSE close
#define CAPTURE_FILENO fileno
#endif

stdout_capture::stdout_capture() : file_(std::tmpfile()), saved_fd_(-1)
{
    if (file_ == nullptr) {
        throw std::runtime_error("stdout_capture: no temporary file");
    }
    std::fflush(stdout);
    saved_fd_ = CAPTURE_DUP(CAPTURE_FILENO(stdout));
    if (saved_fd_ < 0 || CAPTURE_DUP2(CAPTURE_FILENO(file_), CAPTURE_FILENO(stdout)) < 0) {
        if (saved_fd_ >= 0) {
            CAPTURE_CLOSE(saved_fd_);
        }
        std::fclose(file_);
        throw std::runtime_error("stdout_capture: cannot redirect standard output");
    }
}

stdout_capture::~stdout_capture()
{
    release();
}

std::string stdout_capture::release()
{
    std::string bytes;
    if (saved_fd_ < 0) {
        return bytes;
    }
    std::fflush(stdout);
    CAPTURE_DUP2(saved_fd_, CAPTURE_FILENO(stdout));
    CAPTURE_CLOSE(saved_fd_);
    saved_fd_ = -1;

    std::rewind(file_);
    char chunk[256];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) {
        bytes.append(chunk, n);
    }
    std::fclose(file_);
    file_ = nullptr;
    return bytes;
}
