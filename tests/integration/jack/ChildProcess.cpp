/*
 * Runs a helper program with its standard input, output and error on pipes, and keeps what it
 * writes in two buffers. Pump is the one place that reads the pipes. ReadLine, Wait and, through
 * them, TakeOutput all draw on the buffers it fills, so output read while waiting is not lost.
 * Wait and Kill reap the child through Reap, which sets the pid to -1; from then on Running is
 * false and the destructor sends no signal. RunProgram joins these steps into one bounded run that
 * collects the output.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The child gets the current environment through this, so a variable set just before, such as
// DISPLAY, reaches it.
extern char** environ;

namespace zelton::test {

namespace {

using Clock = std::chrono::steady_clock;

// Sets the descriptor back to -1, so a second close does nothing and the other methods can read -1
// as "this stream is closed".
void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

ChildProcess::~ChildProcess() {
    if (Running()) {
        CloseInput();
        // Wait() also answers nothing for a child that ended by a signal, which has been reaped:
        // its number is -1 then, and a signal to -1 goes to every process of the machine.
        if (!Wait(std::chrono::seconds(2)) && Running()) {
            ::kill(pid_, SIGTERM);
            if (!Wait(std::chrono::seconds(3))) {
                Kill();
            }
        }
    }
    CloseFd(in_);
    CloseFd(out_);
    CloseFd(err_);
}

// The pipes are close-on-exec, so the child inherits only the three duplicated ends. The copy made
// by dup2 does not carry the flag.
bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
    int in[2];
    int out[2];
    int err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const int spawned =
        ::posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The parent closes the child's ends, so a read of output sees end of file once the child and
    // its own children have exited.
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    // On a failed spawn the parent ends stay stored, and the destructor closes them.
    if (spawned != 0) {
        pid_ = -1;
        return false;
    }
    // A child that ended must not stop the test with SIGPIPE when it is written to.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void ChildProcess::Pump(std::chrono::milliseconds timeout) {
    // poll ignores a negative descriptor, so a stream that is already closed can stay in this
    // array.
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(timeout.count())) <= 0) {
        return;
    }
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        // POLLHUP alone is read as well: the read returns 0 there, and the stream is closed, which
        // marks its end.
        if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) {
            continue;
        }
        const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
            (i == 0 ? output_ : errors_).append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            CloseFd(i == 0 ? out_ : err_);
        }
    }
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Lines already buffered are returned first, even after the child has ended. Example: with
        // "ab\ncd" buffered, this returns "ab" and keeps "cd".
        if (const std::size_t end = output_.find('\n'); end != std::string::npos) {
            std::string line = output_.substr(0, end);
            output_.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || (out_ < 0 && err_ < 0)) {
            return std::nullopt;
        }
        if (out_ < 0) {
            return std::nullopt; // no more output will come
        }
        Pump(left);
    }
}

// Loops over partial writes. Since SIGPIPE is ignored, a write to a child that has gone fails here
// and answers false instead of ending the test.
bool ChildProcess::Write(const std::string& text) {
    std::size_t written = 0;
    while (in_ >= 0 && written < text.size()) {
        const ssize_t done = ::write(in_, text.data() + written, text.size() - written);
        if (done <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return written == text.size();
}

void ChildProcess::CloseInput() {
    CloseFd(in_);
}

void ChildProcess::Reap(int status) {
    pid_ = -1;
    if (WIFEXITED(status)) {
        exitStatus_ = WEXITSTATUS(status);
    } else {
        signalled_ = true;
    }
}

// Checks with WNOHANG rather than blocking, and reads the pipes in between. A child that fills a
// pipe it writes to would otherwise block and never end.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Running()) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            Reap(status);
            break;
        }
        if (Clock::now() > deadline) {
            return std::nullopt;
        }
        if (out_ >= 0 || err_ >= 0) {
            Pump(std::chrono::milliseconds(10));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Whatever it wrote before it ended.
    while (out_ >= 0 || err_ >= 0) {
        Pump(std::chrono::milliseconds(100));
        if (Clock::now() > deadline + std::chrono::seconds(1)) {
            break;
        }
    }
    // A child ended by a signal answers nothing, the same as one that did not end in time.
    if (signalled_) {
        return std::nullopt;
    }
    return exitStatus_;
}

void ChildProcess::Kill() {
    if (!Running()) {
        return;
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    Reap(status);
}

std::string ChildProcess::TakeOutput() {
    std::string output;
    // Swapping leaves the buffer empty, so the same output is never returned twice.
    output.swap(output_);
    return output;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds timeout) {
    ChildProcess child;
    ProgramResult result;
    if (!child.Start(program, arguments)) {
        return result;
    }
    // Closing its input gives the program end of file at once, so one that reads standard input
    // does not wait for it.
    child.CloseInput();
    const std::optional<int> status = child.Wait(timeout);
    if (!status) {
        child.Kill();
    }
    // A status of -1 covers a program that did not start, did not end in time, or was ended by a
    // signal.
    result.status = status.value_or(-1);
    result.out = child.TakeOutput();
    result.err = child.Errors();
    return result;
}

} // namespace zelton::test
