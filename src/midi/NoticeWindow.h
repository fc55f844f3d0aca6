#pragma once
// The hand-off of notices from the MIDI service's thread to the thread that owns a port. The
// service side only writes one slot of a preallocated ring and signals an eventfd: no allocation,
// no lock, no waiting. The owner's side drains the ring in posting order, when Qt's event loop
// sees the eventfd readable (a QSocketNotifier) or when the port asks for it directly.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace zelton::midi {

struct Notice {
    std::uint32_t number = 0;
    std::uintptr_t param = 0;
};

class NoticeWindow {
public:
    using Handler = std::function<void(const Notice&)>;

    // The handler runs on the constructing thread, one call per notice, in posting order.
    NoticeWindow(std::size_t capacity, Handler handler);
    ~NoticeWindow();
    NoticeWindow(const NoticeWindow&) = delete;
    NoticeWindow& operator=(const NoticeWindow&) = delete;

    // From one producer thread at a time. False when the ring is full: the notice is lost.
    bool Post(std::uint32_t number, std::uintptr_t param) noexcept;

    // Owner's thread: handles every notice posted so far; returns how many.
    std::size_t ProcessNotices();
    // Owner's thread: waits until a notice may be pending or the timeout passes. True when one
    // is; ProcessNotices() then handles it.
    [[nodiscard]] bool WaitForNotice(std::chrono::milliseconds timeout) const;

    // For an owner that goes away while a device may still post: later notices are absorbed and
    // no handler runs any more. The window itself must then be left allocated.
    void Detach() noexcept;

    [[nodiscard]] std::size_t Capacity() const noexcept { return capacity_; }
    // Notices lost to a full ring since construction.
    [[nodiscard]] std::size_t Lost() const noexcept {
        return lost_.load(std::memory_order_relaxed);
    }

private:
    void ClearSignal() const noexcept;

    std::size_t capacity_;
    std::unique_ptr<Notice[]> slots_;
    alignas(64) std::atomic<std::size_t> head_{0}; // next slot to write; producer's
    alignas(64) std::atomic<std::size_t> tail_{0}; // next slot to read; owner's
    std::atomic<std::size_t> lost_{0};
    int eventFd_ = -1;
    Handler handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace zelton::midi
