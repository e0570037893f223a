#include "run_program.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

using clock_type = std::chrono::steady_clock;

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
    handle(handle&&) = delete;
    handle& operator=(handle&&) = delete;

    HANDLE* out() { return &h_; }
    [[nodiscard]] HANDLE get() const { return h_; }
    [[nodiscard]] bool open() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    void close()
    {
        if (open()) {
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

// A pipe whose child end is inherited and whose parent end is not.
struct pipe_ends {
    handle read;
    handle write;
};

void make_pipe(pipe_ends& pipe, bool child_reads)
{
    SECURITY_ATTRIBUTES sa = inheritable();
    if (CreatePipe(pipe.read.out(), pipe.write.out(), &sa, 0) == FALSE) {
        fail("CreatePipe");
    }
    HANDLE parent_end = child_reads ? pipe.write.get() : pipe.read.get();
    if (SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0) == FALSE) {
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

// Reads whatever the pipe holds now without blocking; closes it once the
// writer has gone and nothing is left.
void drain(handle& from, std::string& into)
{
    char chunk[4096];
    DWORD ready = 0;
    while (from.open()) {
        if (PeekNamedPipe(from.get(), nullptr, 0, nullptr, &ready, nullptr) == FALSE) {
            from.close();  // broken: the writer has gone and the pipe is empty
            return;
        }
        if (ready == 0) {
            return;
        }
        DWORD n = 0;
        if (ReadFile(from.get(), chunk, std::min<DWORD>(ready, sizeof chunk), &n, nullptr) ==
            FALSE) {
            from.close();
            return;
        }
        into.append(chunk, n);
    }
}

// The parent's ends of everything the child is given.
struct plumbing {
    pipe_ends in;
    handle null_device;
    pipe_ends out;
    pipe_ends err;
};

HANDLE set_up_input(plumbing& p, input in)
{
    switch (in) {
    case input::null_device: {
        SECURITY_ATTRIBUTES sa = inheritable();
        *p.null_device.out() = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &sa, OPEN_EXISTING, 0, nullptr);
        if (!p.null_device.open()) {
            fail("CreateFile NUL");
        }
        return p.null_device.get();
    }
    case input::closed:
        return nullptr;
    case input::at_end_of_file:
    case input::open_pipe:
        make_pipe(p.in, true);
        if (in == input::at_end_of_file) {
            p.in.write.close();
        }
        return p.in.read.get();
    case input::terminal:
        break;
    }
    throw std::invalid_argument("run_program: Windows has no pseudo-terminal");
}

HANDLE set_up_output(plumbing& p, output out)
{
    switch (out) {
    case output::captured:
        make_pipe(p.out, false);
        return p.out.write.get();
    case output::closed:
        return nullptr;
    case output::full_device:
    case output::terminal:
    case output::hung_up_terminal:
    case output::reader_gone:
        break;
    }
    throw std::invalid_argument(
        "run_program: Windows has no full device, pseudo-terminal or SIGPIPE");
}

}  // namespace

outcome run_program(const std::vector<std::string>& command, const launch& how,
                    std::chrono::milliseconds limit)
{
    if (command.size() != 1 || !how.launcher.empty() || how.on_sigpipe != sigpipe::default_action) {
        throw std::invalid_argument(
            "run_program: no emulator, no launcher and no SIGPIPE on Windows");
    }
    const std::string& path = command.front();
    const auto deadline = clock_type::now() + limit;

    plumbing p;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = set_up_input(p, how.in);
    si.hStdOutput = set_up_output(p, how.out);
    make_pipe(p.err, false);
    si.hStdError = p.err.write.get();

    std::string line = "byvalue";
    for (const std::string& a : how.args) {
        append_argument(line, a);
    }
    // An environment block is a list of strings ended by an empty one.
    char no_environment[2] = {'\0', '\0'};

    PROCESS_INFORMATION pi{};
    if (CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                       how.empty_environment ? no_environment : nullptr, nullptr, &si,
                       &pi) == FALSE) {
        fail("CreateProcess");
    }
    CloseHandle(pi.hThread);
    // The child holds its own copies; keeping ours would hide its end of file.
    p.in.read.close();
    p.null_device.close();
    p.out.write.close();
    p.err.write.close();

    // Read while the child runs, so that it never waits on a full pipe.
    outcome result;
    DWORD waited = WAIT_TIMEOUT;
    while (waited == WAIT_TIMEOUT) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
        drain(p.out.read, result.out);
        drain(p.err.read, result.err);
        if (left.count() <= 0) {
            break;
        }
        waited = WaitForSingleObject(pi.hProcess,
                                     static_cast<DWORD>(std::min<long long>(left.count(), 5)));
    }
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
    // What the child wrote last, until its pipes report their writer gone.
    while (p.out.read.open() || p.err.read.open()) {
        drain(p.out.read, result.out);
        drain(p.err.read, result.err);
        if (clock_type::now() > deadline + std::chrono::seconds(1)) {
            break;
        }
        Sleep(1);
    }
    return result;
}
