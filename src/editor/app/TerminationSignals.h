#pragma once
// The polite ways to end a program on a desktop: SIGTERM (a logout, a shutdown, kill), SIGINT
// (Ctrl+C in a terminal) and SIGHUP (its terminal went away). A signal handler may do almost
// nothing, so the handler only writes the signal's number into a pipe; the event loop sees the
// pipe readable through a QSocketNotifier and runs the close there, on the window's thread.

#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace zelton::editor {

class TerminationSignals {
public:
    // `close` runs on the constructing thread, once for each burst of signals. A signal that
    // this process started out ignoring (nohup, a background job) stays ignored. One object at a
    // time; the previous handlers come back when it goes.
    explicit TerminationSignals(std::function<void()> close);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

private:
    void Drain();

    std::array<int, 2> pipe_{-1, -1};
    std::array<struct sigaction, kSignals.size()> previous_{};
    std::array<bool, kSignals.size()> installed_{};
    std::function<void()> close_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace zelton::editor
