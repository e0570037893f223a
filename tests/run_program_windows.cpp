#include "run_program.h"

#include <windows.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace {

[[noreturn]] void fail(const char* what)
{
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

class handle {
public:
    handle() = default;
    ~handle() { close(); }
    handle(const handle&) = delete;
    handle& operator=(const handle&) = delete;

    HANDLE* out() { return &h_; }
    HANDLE get() const { return h_; }
    void close()
    {
        if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) {
            CloseHandle(h_);
        }
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

SECURITY_ATTRIBUTES inheritable()
{
    SECURITY_ATTRIBUTES sa{};
    sa.nLength = sizeof sa;
    sa.bInheritHandle = TRUE;
    return sa;
}

// A pipe whose child end is inherited and whose parent end is not. The buffer
// is far larger than anything the program writes, so the child never blocks
// on a full pipe while the parent waits for it to end.
void make_pipe(handle& read_end, handle& write_end, bool child_reads)
{
    SECURITY_ATTRIBUTES sa = inheritable();
    if (!CreatePipe(read_end.out(), write_end.out(), &sa, 1 << 16)) {
        fail("CreatePipe");
    }
    HANDLE parent_end = child_reads ? write_end.get() : read_end.get();
    if (!SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0)) {
        fail("SetHandleInformation");
    }
}

// Quotes one argument so that the child's C runtime splits it back out unchanged.
void append_argument(std::string& line, const std::string& arg)
{
    line += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += arg;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only where a quote follows them.
        line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        line += c;
        backslashes = 0;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

std::string read_all(handle& h)
{
    std::string bytes;
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(h.get(), chunk, sizeof chunk, &n, nullptr) && n > 0) {
        bytes.append(chunk, n);
    }
    h.close();
    return bytes;
}

}  // namespace

outcome run_program(const std::string& path, const launch& how, std::chrono::milliseconds limit)
{
    if (how.out != output::captured) {
        throw std::invalid_argument("run_program: Windows has no full device or closed descriptor");
    }

    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;

    handle in_read;
    handle in_write;
    handle null_device;
    switch (how.in) {
    case input::empty: {
        SECURITY_ATTRIBUTES sa = inheritable();
        *null_device.out() = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &sa, OPEN_EXISTING, 0, nullptr);
        if (null_device.get() == INVALID_HANDLE_VALUE) {
            fail("CreateFile NUL");
        }
        si.hStdInput = null_device.get();
        break;
    }
    case input::closed:
        si.hStdInput = nullptr;
        break;
    case input::open_pipe:
        make_pipe(in_read, in_write, true);
        si.hStdInput = in_read.get();
        break;
    }

    handle out_read;
    handle out_write;
    handle err_read;
    handle err_write;
    make_pipe(out_read, out_write, false);
    make_pipe(err_read, err_write, false);
    si.hStdOutput = out_write.get();
    si.hStdError = err_write.get();

    std::string line = "byvalue";
    for (const std::string& a : how.args) {
        append_argument(line, a);
    }
    // An environment block is a list of strings ended by an empty one.
    char no_environment[2] = {'\0', '\0'};

    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(path.c_str(), &line[0], nullptr, nullptr, TRUE, 0,
                        how.empty_environment ? no_environment : nullptr, nullptr, &si, &pi)) {
        fail("CreateProcess");
    }
    CloseHandle(pi.hThread);
    // The child holds its own copies; keeping ours would hide its end of file.
    in_read.close();
    null_device.close();
    out_write.close();
    err_write.close();

    outcome result;
    const DWORD waited = WaitForSingleObject(pi.hProcess, static_cast<DWORD>(limit.count()));
    if (waited == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        result.finished = true;
        result.exited = true;
        result.status = static_cast<int>(code);
    } else {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, INFINITE);
    }
    CloseHandle(pi.hProcess);
    result.out = read_all(out_read);
    result.err = read_all(err_read);
    return result;
}
