/*
 * Runs a program in a forked child with standard input from /dev/null and standard output and
 * error sent to two files in a temporary directory, waits for it, then reads both files into a
 * ProcessResult. The argument vector is built before the fork, so the child only opens files,
 * redirects and calls exec.
 */
#include "ProcessRunner.h"

#include "ChildProcess.h"
#include "TempDirectory.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelton::test {
namespace {

// Exit status for every failure in the child, from opening the files to exec; shells give the same
// value for a command that cannot be run.
constexpr int kExecFailed = 127;

std::string ReadText(const std::filesystem::path& file) {
    const auto bytes = ReadBytes(file);
    return {bytes.begin(), bytes.end()};
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         RunAs user) {
    // Output goes to files rather than pipes, so no amount of it can block the child.
    const TempDirectory capture;
    const auto outFile = capture / "out";
    const auto errFile = capture / "err";
    // The files exist before the fork because the child opens them without O_CREAT, and the parent
    // can read them even when the child fails early.
    WriteBytes(outFile, {});
    WriteBytes(errFile, {});

    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    // execv needs a null-terminated argv whose first word is the program; the pointers point into
    // words, which stays alive until exec.
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_TRUNC);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_TRUNC);
        // Reading /dev/null gives end of file at once, so a child that reads input cannot wait on
        // the test.
        const int none = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || none < 0 || ::dup2(none, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0)
            ::_exit(kExecFailed);
        if (user == RunAs::Unprivileged && !BecomeUnprivileged())
            ::_exit(kExecFailed);
        ::execv(program.c_str(), argv.data());
        ::_exit(kExecFailed);
    }
    ProcessResult result;
    int status = 0;
    // status keeps the -1 of ProcessResult when fork or waitpid fails or the child ends by a
    // signal.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = ReadText(outFile);
    result.err = ReadText(errFile);
    return result;
}

} // namespace zelton::test
