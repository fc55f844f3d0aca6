#pragma once
// The input port's ring of 12-byte event records. The MIDI service's thread is its one writer
// (through MidiCallback); the port's thread is its one reader. A record is written before it is
// counted, so whoever sees EventCount() == n may read the first n records; a record is read
// before it is given back, so the writer never overwrites one that is being read.

#include <atomic>
#include <cstdint>
#include <memory>

namespace zelton::midi {

struct BufferedEvent {
    std::uint32_t timestamp = 0;    // milliseconds since the device was started
    std::uint32_t shortMessage = 0; // status | data1 << 8 | data2 << 16; 0 for a long message
    std::uint32_t header = 0;       // receive buffer number (1-based) of a long message; 0 else
};
static_assert(sizeof(BufferedEvent) == 12);

class EventBuffer {
public:
    // Records in one buffer are limited as the port has always limited them: the record array
    // is one block of at most 65535 bytes.
    static constexpr std::uint16_t kMaxCapacity = 65535 / sizeof(BufferedEvent); // 5461

    // Null when no buffer can be had: capacity 0, above kMaxCapacity, or no memory.
    [[nodiscard]] static std::unique_ptr<EventBuffer> Create(std::uint16_t capacity) noexcept;

    EventBuffer(const EventBuffer&) = delete;
    EventBuffer& operator=(const EventBuffer&) = delete;

    // Writer's thread. False when the buffer is full: nothing is written.
    bool PushEvent(const BufferedEvent& event) noexcept;
    // Reader's thread: takes the oldest record out, making room for the writer. False when the
    // buffer is empty.
    bool PopEvent(BufferedEvent& event) noexcept;

    [[nodiscard]] std::uint16_t Capacity() const noexcept { return capacity_; }
    [[nodiscard]] std::uint16_t EventCount() const noexcept {
        return eventCount_.load(std::memory_order_acquire);
    }
    [[nodiscard]] std::uint16_t Error() const noexcept { return error_; }
    // Record i in writing order counted from the oldest one not taken out, for i below
    // EventCount().
    [[nodiscard]] BufferedEvent Event(std::uint16_t index) const noexcept;

private:
    EventBuffer(std::unique_ptr<BufferedEvent[]> records, std::uint16_t capacity) noexcept;

    std::unique_ptr<BufferedEvent[]> records_; // array start; array end is start + capacity
    std::atomic<std::uint32_t> nextWrite_{0};
    std::uint32_t nextRead_ = 0; // the reader's alone
    std::uint16_t error_ = 0;
    std::uint16_t capacity_ = 0;
    std::atomic<std::uint16_t> eventCount_{0};
};

} // namespace zelton::midi
