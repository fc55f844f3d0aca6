#pragma once

#include <string>
#include <vector>

namespace zelton::test {

struct ProcessResult {
    int status = -1; // exit status, -1 when the process did not exit normally
    std::string out;
    std::string err;
};

enum class RunAs { CurrentUser, Unprivileged };

// Runs a program with the given arguments and collects what it writes. Unprivileged runs it as
// the user "nobody" when the tests run as root, so file permissions apply to it.
[[nodiscard]] ProcessResult RunProcess(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       RunAs user = RunAs::CurrentUser);

} // namespace zelton::test
