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
    // Acquire: a slot the reader gave back has been read to its end before it is written again.
    // The reader only lowers the count meanwhile, so a full buffer seen here is at worst one
    // message too cautious.
    if (eventCount_.load(std::memory_order_acquire) >= capacity_) {
        return false;
    }
    std::uint32_t write = nextWrite_.load(std::memory_order_relaxed);
    records_[write] = event;
    if (++write == capacity_) {
        write = 0;
    }
    nextWrite_.store(write, std::memory_order_relaxed);
    // Publishes the record: a reader that sees the new count sees the record too. An increment,
    // not a store, since the reader may take one out at the same moment.
    eventCount_.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

bool EventBuffer::PopEvent(BufferedEvent& event) noexcept {
    if (eventCount_.load(std::memory_order_acquire) == 0) {
        return false;
    }
    event = records_[nextRead_];
    if (++nextRead_ == capacity_) {
        nextRead_ = 0;
    }
    // Gives the slot back only now that it has been read.
    eventCount_.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

BufferedEvent EventBuffer::Event(std::uint16_t index) const noexcept {
    if (index >= EventCount()) {
        return {};
    }
    return records_[(nextRead_ + index) % capacity_];
}

} // namespace zelton::midi
