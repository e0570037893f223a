#include "run_program.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace {

[[noreturn]] void fail(const char* what, int err = errno)
{
    throw std::system_error(err, std::generic_category(), what);
}

// A pipe whose ends are closed on exec, so the child keeps only what it is given.
struct pipe_pair {
    int read_end = -1;
    int write_end = -1;

    pipe_pair()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            fail("pipe2");
        }
        read_end = fds[0];
        write_end = fds[1];
    }
    ~pipe_pair()
    {
        close_read();
        close_write();
    }
    pipe_pair(const pipe_pair&) = delete;
    pipe_pair& operator=(const pipe_pair&) = delete;

    void close_read()
    {
        if (read_end >= 0) {
            ::close(read_end);
            read_end = -1;
        }
    }
    void close_write()
    {
        if (write_end >= 0) {
            ::close(write_end);
            write_end = -1;
        }
    }
};

struct file_actions {
    posix_spawn_file_actions_t actions;
    file_actions() { posix_spawn_file_actions_init(&actions); }
    ~file_actions() { posix_spawn_file_actions_destroy(&actions); }
    file_actions(const file_actions&) = delete;
    file_actions& operator=(const file_actions&) = delete;
};

}  // namespace

outcome run_program(const std::string& path, const launch& how, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;

    pipe_pair in_pipe;
    pipe_pair out_pipe;
    pipe_pair err_pipe;

    file_actions fa;
    switch (how.in) {
    case input::empty:
        posix_spawn_file_actions_addopen(&fa.actions, 0, "/dev/null", O_RDONLY, 0);
        break;
    case input::closed:
        posix_spawn_file_actions_addclose(&fa.actions, 0);
        break;
    case input::open_pipe:
        posix_spawn_file_actions_adddup2(&fa.actions, in_pipe.read_end, 0);
        break;
    }
    switch (how.out) {
    case output::captured:
        posix_spawn_file_actions_adddup2(&fa.actions, out_pipe.write_end, 1);
        break;
    case output::full_device:
        posix_spawn_file_actions_addopen(&fa.actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case output::closed:
        posix_spawn_file_actions_addclose(&fa.actions, 1);
        break;
    }
    posix_spawn_file_actions_adddup2(&fa.actions, err_pipe.write_end, 2);

    std::vector<char*> argv;
    std::string argv0 = "byvalue";
    argv.push_back(&argv0[0]);
    std::vector<std::string> args = how.args;
    for (std::string& a : args) {
        argv.push_back(&a[0]);
    }
    argv.push_back(nullptr);
    char* no_environment[] = {nullptr};

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &fa.actions, nullptr, argv.data(),
                                    how.empty_environment ? no_environment : environ);
    if (spawned != 0) {
        fail("posix_spawn", spawned);
    }
    // The child holds its own copies; keeping ours would hide its end of file.
    in_pipe.close_read();
    out_pipe.close_write();
    err_pipe.close_write();
    if (how.out != output::captured) {
        out_pipe.close_read();
    }

    outcome result;
    bool killed = false;
    while (out_pipe.read_end >= 0 || err_pipe.read_end >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd fds[2] = {{out_pipe.read_end, POLLIN, 0}, {err_pipe.read_end, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            fail("poll");
        }
        pipe_pair* pipes[2] = {&out_pipe, &err_pipe};
        std::string* sinks[2] = {&result.out, &result.err};
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                pipes[i]->close_read();
            }
        }
    }

    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) {
            fail("waitpid");
        }
    }
    result.finished = !killed;
    result.exited = WIFEXITED(wstatus);
    result.status = result.exited ? WEXITSTATUS(wstatus) : -1;
    return result;
}
