/*
 * Points the descriptor under stdout at a temporary file, then restores it and reads the file
 * back. A saved_fd_ of 0 or more marks a capture in progress. The destructor also ends through
 * release(), which resets each field it cleans up, so a second call returns an empty string.
 */
#include "stdout_capture.h"

#include <cstdio>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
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

namespace {

#ifdef _WIN32
// Microsoft's tmpfile() creates its file in the root of the current drive,
// which only an administrator may write to: use the user's own folder.
std::FILE* open_temporary(std::string& path)
{
    char folder[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n > sizeof folder || GetTempFileNameA(folder, "bvc", 0, name) == 0) {
        return nullptr;
    }
    path = name;
    return std::fopen(name, "w+b");
}
#else
std::FILE* open_temporary(std::string& /*path*/)
{
    return std::tmpfile();
}
#endif

}  // namespace

stdout_capture::stdout_capture() : file_(open_temporary(path_))
{
    if (file_ == nullptr) {
        throw std::runtime_error("stdout_capture: no temporary file");
    }
    (void)std::fflush(stdout);
    // The flush comes first, or text buffered before the capture would land in the file.
    saved_fd_ = CAPTURE_DUP(CAPTURE_FILENO(stdout));
    if (saved_fd_ < 0 || CAPTURE_DUP2(CAPTURE_FILENO(file_), CAPTURE_FILENO(stdout)) < 0) {
        if (saved_fd_ >= 0) {
            CAPTURE_CLOSE(saved_fd_);
            saved_fd_ = -1;
        }
        // No destructor runs when a constructor throws; with saved_fd_ at -1 this only closes and
        // removes the file.
        release();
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
    if (saved_fd_ >= 0) {
        (void)std::fflush(stdout);
        CAPTURE_DUP2(saved_fd_, CAPTURE_FILENO(stdout));
        CAPTURE_CLOSE(saved_fd_);
        saved_fd_ = -1;

        // The redirected descriptor shared its offset with file_, which now stands after the last
        // captured byte.
        std::rewind(file_);
        char chunk[256];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) {
            bytes.append(chunk, n);
        }
    }
    if (file_ != nullptr) {
        (void)std::fclose(file_);
        file_ = nullptr;
    }
    // Empty where tmpfile() made the file, since that one vanishes on close.
    if (!path_.empty()) {
        (void)std::remove(path_.c_str());
        path_.clear();
    }
    return bytes;
}
