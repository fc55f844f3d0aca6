#pragma once
// A ring of fixed capacity between exactly one producer thread and one consumer thread: no
// allocation after construction, no lock, so either side may be JACK's real-time thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zelton::midi::jack {

template <typename T, std::size_t CapacityOf> class SpscRing {
    static_assert((CapacityOf & (CapacityOf - 1)) == 0, "a power of two");

public:
    // Producer: false when full.
    bool Push(const T& item) noexcept {
        const std::uint64_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) >= CapacityOf) {
            return false;
        }
        slots_[head % CapacityOf] = item;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    // Consumer: the oldest item, or null when empty; Pop() removes it.
    [[nodiscard]] T* Front() noexcept {
        const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) {
            return nullptr;
        }
        return &slots_[tail % CapacityOf];
    }
    void Pop() noexcept {
        tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    // Either side: whether items wait (a snapshot).
    [[nodiscard]] bool Empty() const noexcept {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }
    [[nodiscard]] std::size_t Size() const noexcept {
        return static_cast<std::size_t>(head_.load(std::memory_order_acquire) -
                                        tail_.load(std::memory_order_acquire));
    }
    [[nodiscard]] static constexpr std::size_t Capacity() noexcept { return CapacityOf; }
    [[nodiscard]] bool Full() const noexcept {
        return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire) >=
               CapacityOf;
    }

private:
    std::array<T, CapacityOf> slots_{};
    alignas(64) std::atomic<std::uint64_t> head_{0};
    alignas(64) std::atomic<std::uint64_t> tail_{0};
};

} // namespace zelton::midi::jack
