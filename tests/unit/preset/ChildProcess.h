#pragma once

#include <functional>

namespace zelton::test {

// Exit status a child reports when it could not get ready (for instance could not drop root).
inline constexpr int kChildCannotSetUp = 77;

// Runs body in a forked child, so a test can change what only a whole process can change (its
// user, its file size limit) without touching the test runner. Returns the child's exit status,
// -1 when it did not exit normally.
[[nodiscard]] int ExitStatusOfChild(const std::function<int()>& body);

// Tests run as root on CI, and root writes into a directory whatever its mode. Dropping to the
// unprivileged user "nobody" makes file modes stop the process as they stop a user. True when the
// process is not root afterwards.
[[nodiscard]] bool BecomeUnprivileged();

// ExitStatusOfChild for a child that first becomes unprivileged; kChildCannotSetUp when it cannot.
[[nodiscard]] int ExitStatusOfUnprivilegedChild(const std::function<int()>& body);

} // namespace zelton::test
