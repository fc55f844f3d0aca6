/*
 * Forks a child to run a test body and returns its exit status. Fork failure, wait failure and
 * death by signal all give -1. The unprivileged variant drops root first and exits with
 * kChildCannotSetUp if it cannot.
 */
#include "ChildProcess.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelton::test {

int ExitStatusOfChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

bool BecomeUnprivileged() {
    if (::geteuid() != 0) {
        return true;
    }
    constexpr uid_t kNobody = 65534;
    // Supplementary groups and the group are dropped before the user, because after setuid the
    // process could no longer change them.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

int ExitStatusOfUnprivilegedChild(const std::function<int()>& body) {
    return ExitStatusOfChild([&body] { return BecomeUnprivileged() ? body() : kChildCannotSetUp; });
}

} // namespace zelton::test
