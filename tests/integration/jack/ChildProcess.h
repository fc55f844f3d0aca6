#pragma once
// A helper program run by a test: started with posix_spawnp (no fork of a process whose threads
// ThreadSanitizer watches), standard input, output and error on pipes, every wait bounded.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelton::test {

class ChildProcess {
public:
    ChildProcess() = default;
    // Ends a child still running: its input is closed, then SIGTERM, then SIGKILL.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the program cannot be started.
    [[nodiscard]] bool Start(const std::string& program, const std::vector<std::string>& arguments);
    [[nodiscard]] bool Running() const { return pid_ > 0; }

    // The next line of standard output (without its end), or nothing when none came in time.
    [[nodiscard]] std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    bool Write(const std::string& text);
    void CloseInput();
    // Waits for the child to end, reading what it writes meanwhile; its exit status, or nothing
    // when it did not end in time (or was ended by a signal).
    [[nodiscard]] std::optional<int> Wait(std::chrono::milliseconds timeout);
    // Ends the child at once (SIGKILL) and reaps it.
    void Kill();

    // What it wrote and was not read as a line yet; what it wrote on standard error.
    [[nodiscard]] std::string TakeOutput();
    [[nodiscard]] const std::string& Errors() const { return errors_; }

private:
    // Reads what is there into the buffers; waits up to `timeout` for something to arrive.
    void Pump(std::chrono::milliseconds timeout);
    void Reap(int status);

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string output_;
    std::string errors_;
    std::optional<int> exitStatus_;
    bool signalled_ = false;
};

struct ProgramResult {
    int status = -1; // -1: did not finish in time or crashed
    std::string out;
    std::string err;
};

[[nodiscard]] ProgramResult RunProgram(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       std::chrono::milliseconds timeout);

} // namespace zelton::test
