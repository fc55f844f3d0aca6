#include "midi/EventBuffer.h"

#include <new>

namespace zelton::midi {

std::unique_ptr<EventBuffer> EventBuffer::Create(std::uint16_t capacity) noexcept {
    if (capacity == 0 || capacity > kMaxCapacity) {
        return nullptr;
    }
    std::unique_ptr<BufferedEvent[]> records(new (std::nothrow) BufferedEvent[capacity]());
    if (!records) {
        return nullptr;
    }
    return std::unique_ptr<EventBuffer>(new (std::nothrow)
                                            EventBuffer(std::move(records), capacity));
}

EventBuffer::EventBuffer(std::unique_ptr<BufferedEvent[]> records, std::uint16_t capacity) noexcept
    : records_(std::move(records)), capacity_(capacity) {}

bool EventBuffer::PushEvent(const BufferedEvent& event) noexcept {
    const std::uint16_t count = eventCount_.load(std::memory_order_relaxed);
    if (count >= capacity_) {
        return false;
    }
    std::uint32_t write = nextWrite_.load(std::memory_order_relaxed);
    records_[write] = event;
    if (++write == capacity_) {
        write = 0;
    }
    nextWrite_.store(write, std::memory_order_relaxed);
    // Publishes the record: a reader that sees the new count sees the record too.
    eventCount_.store(static_cast<std::uint16_t>(count + 1), std::memory_order_release);
    return true;
}

BufferedEvent EventBuffer::Event(std::uint16_t index) const noexcept {
    if (index >= EventCount()) {
        return {};
    }
    return records_[(nextRead_ + index) % capacity_];
}

} // namespace zelton::midi
