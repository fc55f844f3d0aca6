#include "midi/NoticeWindow.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace zelton::midi {

NoticeWindow::NoticeWindow(std::size_t capacity, Handler handler)
    : capacity_(capacity == 0 ? 1 : capacity), slots_(std::make_unique<Notice[]>(capacity_)),
      handler_(std::move(handler)) {
    eventFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (eventFd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    // Without an event loop on this thread (a command-line tool, say) the owner drains the ring
    // itself; the port does so whenever it has to wait for notices.
    if (QAbstractEventDispatcher::instance() != nullptr) {
        notifier_ = std::make_unique<QSocketNotifier>(eventFd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { ProcessNotices(); });
    }
}

NoticeWindow::~NoticeWindow() {
    notifier_.reset();
    ::close(eventFd_);
}

bool NoticeWindow::Post(std::uint32_t number, std::uintptr_t param) noexcept {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= capacity_) {
        lost_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    slots_[head % capacity_] = Notice{number, param};
    head_.store(head + 1, std::memory_order_release);
    const std::uint64_t one = 1;
    // Only fails when the counter would overflow, and then the eventfd is readable anyway.
    [[maybe_unused]] const ssize_t written = ::write(eventFd_, &one, sizeof one);
    return true;
}

void NoticeWindow::Detach() noexcept {
    notifier_.reset();
    handler_ = nullptr;
}

void NoticeWindow::ClearSignal() const noexcept {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(eventFd_, &count, sizeof count);
}

std::size_t NoticeWindow::ProcessNotices() {
    // Clear the signal before draining: a notice posted after the drain signals again, so none
    // waits unnoticed.
    ClearSignal();
    // Only what was posted up to now: under a flood that posts as fast as the handler runs, the
    // drain still ends and the event loop gets to the window's own events. What comes later has
    // signalled again.
    const std::size_t head = head_.load(std::memory_order_acquire);
    std::size_t handled = 0;
    for (;;) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        // A handler that drained on its own may have gone past the snapshot.
        if (tail >= head) {
            return handled;
        }
        const Notice notice = slots_[tail % capacity_];
        tail_.store(tail + 1, std::memory_order_release);
        ++handled;
        if (handler_) {
            handler_(notice);
        }
    }
}

bool NoticeWindow::WaitForNotice(std::chrono::milliseconds timeout) const {
    if (tail_.load(std::memory_order_relaxed) != head_.load(std::memory_order_acquire)) {
        return true;
    }
    pollfd fd{eventFd_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(timeout.count()));
    return ready > 0 ||
           tail_.load(std::memory_order_relaxed) != head_.load(std::memory_order_acquire);
}

} // namespace zelton::midi
