#include "run_program.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what, int err = errno)
{
    throw std::system_error(err, std::generic_category(), what);
}

// A descriptor that is closed when it goes out of scope.
class descriptor {
public:
    descriptor() = default;
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor() { reset(); }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    descriptor(descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    descriptor& operator=(descriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool open() const { return fd_ >= 0; }
    void reset()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

// Both ends are closed on exec, so the child keeps only what it is given.
struct pipe_ends {
    descriptor read;
    descriptor write;
};

pipe_ends make_pipe()
{
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    return {descriptor(fds[0]), descriptor(fds[1])};
}

// A pseudo-terminal with the usual settings of a new one, output processing
// (each "\n" leaves as "\r\n") included.
struct terminal_ends {
    descriptor master;
    descriptor slave;
};

terminal_ends make_terminal()
{
    descriptor master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master.open()) {
        fail("posix_openpt");
    }
    std::array<char, 128> name{};
    if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0 ||
        ::ptsname_r(master.get(), name.data(), name.size()) != 0) {
        fail("pseudo-terminal");
    }
    descriptor slave(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!slave.open()) {
        fail("open pseudo-terminal");
    }
    return {std::move(master), std::move(slave)};
}

class file_actions {
public:
    file_actions() { posix_spawn_file_actions_init(&actions_); }
    ~file_actions() { posix_spawn_file_actions_destroy(&actions_); }
    file_actions(const file_actions&) = delete;
    file_actions& operator=(const file_actions&) = delete;

    void open(int fd, const char* path, int flags)
    {
        check(posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0));
    }
    void dup(const descriptor& from, int fd)
    {
        check(posix_spawn_file_actions_adddup2(&actions_, from.get(), fd));
    }
    void close(int fd) { check(posix_spawn_file_actions_addclose(&actions_, fd)); }
    [[nodiscard]] const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    static void check(int err)
    {
        if (err != 0) {
            fail("posix_spawn_file_actions", err);
        }
    }
    posix_spawn_file_actions_t actions_{};
};

// The parent's ends of everything the child is given: what it reads from,
// and what it holds open only until the child has started.
struct plumbing {
    descriptor out;       // captured output or the terminal's master side
    descriptor err;       // captured standard error
    descriptor in_write;  // the open pipe's writer, kept until the end
    std::vector<descriptor> child_only;
};

void set_up_terminal(plumbing& p, file_actions& fa, const launch& how)
{
    terminal_ends t = make_terminal();
    if (how.in == input::terminal) {
        fa.dup(t.slave, 0);
    }
    if (how.out == output::terminal) {
        fa.dup(t.slave, 1);
    }
    p.out = std::move(t.master);
    p.child_only.push_back(std::move(t.slave));
}

void set_up_input(plumbing& p, file_actions& fa, input in)
{
    switch (in) {
    case input::null_device:
        fa.open(0, "/dev/null", O_RDONLY);
        break;
    case input::closed:
        fa.close(0);
        break;
    case input::at_end_of_file:
    case input::open_pipe: {
        pipe_ends pipe = make_pipe();
        fa.dup(pipe.read, 0);
        p.child_only.push_back(std::move(pipe.read));
        if (in == input::open_pipe) {
            p.in_write = std::move(pipe.write);
        }
        break;
    }
    case input::terminal:
        break;  // set up with the terminal
    }
}

void set_up_output(plumbing& p, file_actions& fa, output out)
{
    switch (out) {
    case output::captured: {
        pipe_ends pipe = make_pipe();
        fa.dup(pipe.write, 1);
        p.out = std::move(pipe.read);
        p.child_only.push_back(std::move(pipe.write));
        break;
    }
    case output::closed:
        fa.close(1);
        break;
    case output::full_device:
        fa.open(1, "/dev/full", O_WRONLY);
        break;
    case output::hung_up_terminal: {
        terminal_ends t = make_terminal();
        fa.dup(t.slave, 1);
        p.child_only.push_back(std::move(t.slave));
        break;  // the master closes here: every write to the slave fails
    }
    case output::reader_gone: {
        pipe_ends pipe = make_pipe();
        fa.dup(pipe.write, 1);
        p.child_only.push_back(std::move(pipe.write));
        break;  // the read end closes here: the first write raises SIGPIPE
    }
    case output::terminal:
        break;  // set up with the terminal
    }
}

// Spawn attributes that give the child SIGPIPE's default action, whatever
// this process does with it, unless it is to be ignored.
class spawn_attributes {
public:
    explicit spawn_attributes(sigpipe on_sigpipe)
    {
        check(posix_spawnattr_init(&attributes_));
        if (on_sigpipe == sigpipe::default_action) {
            sigset_t signals;
            sigemptyset(&signals);
            sigaddset(&signals, SIGPIPE);
            check(posix_spawnattr_setsigdefault(&attributes_, &signals));
            check(posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF));
        }
    }
    ~spawn_attributes() { posix_spawnattr_destroy(&attributes_); }
    spawn_attributes(const spawn_attributes&) = delete;
    spawn_attributes& operator=(const spawn_attributes&) = delete;
    spawn_attributes(spawn_attributes&&) = delete;
    spawn_attributes& operator=(spawn_attributes&&) = delete;

    [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

private:
    static void check(int err)
    {
        if (err != 0) {
            fail("posix_spawnattr", err);
        }
    }
    posix_spawnattr_t attributes_{};
};

// A child inherits an ignored signal: ignores SIGPIPE here while it starts.
class sigpipe_ignored_for_spawn {
public:
    explicit sigpipe_ignored_for_spawn(sigpipe on_sigpipe) : active_(on_sigpipe == sigpipe::ignored)
    {
        if (active_) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            if (::sigaction(SIGPIPE, &ignore, &saved_) != 0) {
                fail("sigaction");
            }
        }
    }
    ~sigpipe_ignored_for_spawn()
    {
        if (active_) {
            ::sigaction(SIGPIPE, &saved_, nullptr);
        }
    }
    sigpipe_ignored_for_spawn(const sigpipe_ignored_for_spawn&) = delete;
    sigpipe_ignored_for_spawn& operator=(const sigpipe_ignored_for_spawn&) = delete;
    sigpipe_ignored_for_spawn(sigpipe_ignored_for_spawn&&) = delete;
    sigpipe_ignored_for_spawn& operator=(sigpipe_ignored_for_spawn&&) = delete;

private:
    bool active_;
    struct sigaction saved_ {};
};

pid_t spawn(const std::vector<std::string>& command, const launch& how, const file_actions& fa)
{
    std::vector<std::string> words;
    if (!how.launcher.empty()) {
        words.push_back(how.launcher);
    }
    words.insert(words.end(), command.begin(), command.end());
    words.insert(words.end(), how.args.begin(), how.args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    std::array<char*, 1> no_environment{nullptr};

    const std::string& file = words.front();
    const spawn_attributes attributes(how.on_sigpipe);
    const sigpipe_ignored_for_spawn ignoring(how.on_sigpipe);
    pid_t pid = -1;
    const int err = posix_spawn(&pid, file.c_str(), fa.get(), attributes.get(), argv.data(),
                                how.empty_environment ? no_environment.data() : environ);
    if (err != 0) {
        fail("posix_spawn", err);
    }
    return pid;
}

// Reads what is ready on one descriptor; closes it at end of file. A
// terminal's master reports EIO once no one holds the other side.
void drain(descriptor& from, std::string& into)
{
    std::array<char, 4096> chunk{};
    const ssize_t n = ::read(from.get(), chunk.data(), chunk.size());
    if (n > 0) {
        into.append(chunk.data(), static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        from.reset();
    }
}

// Reads the child's output until it has ended and closed it, or until the
// deadline, when it is killed. Returns whether it ended by itself; wstatus
// then holds how.
bool collect(pid_t pid, plumbing& p, outcome& result, clock_type::time_point deadline, int& wstatus)
{
    bool reaped = false;
    while (!reaped || p.out.open() || p.err.open()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
        if (left.count() <= 0) {
            break;
        }
        std::array<pollfd, 2> fds{{{p.out.get(), POLLIN, 0}, {p.err.get(), POLLIN, 0}}};
        // The child's end is looked for between reads, and often once there
        // is nothing left to read: a child may close its output and go on.
        const bool reading = p.out.open() || p.err.open();
        const auto wait = std::min<long long>(left.count(), reading ? 100 : 5);
        if (::poll(fds.data(), fds.size(), static_cast<int>(wait)) < 0 && errno != EINTR) {
            fail("poll");
        }
        if (fds[0].revents != 0) {
            drain(p.out, result.out);
        }
        if (fds[1].revents != 0) {
            drain(p.err, result.err);
        }
        if (!reaped) {
            const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
            if (done < 0 && errno != EINTR) {
                fail("waitpid");
            }
            reaped = done == pid;
        }
    }
    if (!reaped) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
    }
    return reaped;
}

}  // namespace

outcome run_program(const std::vector<std::string>& command, const launch& how,
                    std::chrono::milliseconds limit)
{
    if (command.empty()) {
        throw std::invalid_argument("run_program: no command");
    }
    const auto deadline = clock_type::now() + limit;

    plumbing p;
    file_actions fa;
    if (how.in == input::terminal || how.out == output::terminal) {
        set_up_terminal(p, fa, how);
    }
    set_up_input(p, fa, how.in);
    set_up_output(p, fa, how.out);
    pipe_ends err = make_pipe();
    fa.dup(err.write, 2);
    p.err = std::move(err.read);
    p.child_only.push_back(std::move(err.write));

    const pid_t pid = spawn(command, how, fa);
    // The child holds its own copies; keeping ours would hide its end of file.
    p.child_only.clear();

    outcome result;
    int wstatus = 0;
    result.finished = collect(pid, p, result, deadline, wstatus);
    result.exited = result.finished && WIFEXITED(wstatus);
    result.status = result.exited ? WEXITSTATUS(wstatus) : -1;
    result.signal = result.finished && WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    return result;
}
