/*
 * Drives the assembler with each read and turns what it hands back into reports to the owner.
 * Receive stores the read's time in time_ before feeding, so the Short and Sysex overrides, called
 * back during Feed, stamp their reports with it. System Exclusive bytes pass through the receive
 * buffers, which decide when each header goes back. The drop counters are relaxed atomics, so
 * Dropped() reads each one on its own rather than as one snapshot of all five.
 */
#include "midi/service/InputEndpoint.h"

namespace zelton::midi::service {

InputEndpoint::InputEndpoint(Framing framing, CallbackTarget target)
    : target_(target), assembler_(framing) {}

void InputEndpoint::Receive(std::span<const std::uint8_t> read, std::uint32_t time) {
    time_ = time;
    assembler_.Feed(read, *this);
}

void InputEndpoint::Lost(std::uint32_t time) {
    // Lost counts one overrun, then cuts exactly as Reset does; Reset alone counts nothing.
    overruns_.fetch_add(1, std::memory_order_relaxed);
    Reset(time);
}

void InputEndpoint::Reset(std::uint32_t time) {
    time_ = time;
    assembler_.Reset(*this);
}

void InputEndpoint::ReturnBuffers(std::uint32_t time) {
    // Each returned header goes out as MIM_LONGDATA with dwBytesRecorded zero, so the owner sees
    // an empty buffer rather than an error.
    buffers_.ReturnAll([&](MIDIHDR* header) {
        target_(MIM_LONGDATA, reinterpret_cast<std::uintptr_t>(header), time);
    });
}

MIDIINDROPPED InputEndpoint::Dropped() const {
    MIDIINDROPPED dropped;
    dropped.fragments = fragments_.load(std::memory_order_relaxed);
    dropped.strayBytes = strayBytes_.load(std::memory_order_relaxed);
    dropped.sysexCut = sysexCut_.load(std::memory_order_relaxed);
    dropped.sysexBytes = sysexBytes_.load(std::memory_order_relaxed);
    dropped.overruns = overruns_.load(std::memory_order_relaxed);
    return dropped;
}

void InputEndpoint::Short(std::uint32_t packed) {
    target_(MIM_DATA, packed, time_);
}

void InputEndpoint::Sysex(std::span<const std::uint8_t> bytes, SysexEnd end) {
    // Cut counts as ending too, so the buffer holding the final bytes goes back. Only that last
    // buffer becomes MIM_LONGERROR; earlier buffers filled by the same message go out as
    // MIM_LONGDATA.
    const bool ends = end != SysexEnd::Continues;
    const std::size_t unheld = buffers_.Fill(bytes, ends, [&](MIDIHDR* header, bool last) {
        const std::uint32_t message = last && end == SysexEnd::Cut ? MIM_LONGERROR : MIM_LONGDATA;
        target_(message, reinterpret_cast<std::uintptr_t>(header), time_);
    });
    // Bytes for which no buffer was held go into the same counter as the assembler's bytes past
    // kMaxSysexLength.
    if (unheld > 0) {
        sysexBytes_.fetch_add(unheld, std::memory_order_relaxed);
    }
}

void InputEndpoint::Dropped(Drop what, std::size_t count) {
    switch (what) {
    case Drop::Fragment:
        fragments_.fetch_add(count, std::memory_order_relaxed);
        break;
    case Drop::StrayBytes:
        strayBytes_.fetch_add(count, std::memory_order_relaxed);
        break;
    case Drop::SysexCut:
        sysexCut_.fetch_add(count, std::memory_order_relaxed);
        break;
    case Drop::SysexBytes:
        sysexBytes_.fetch_add(count, std::memory_order_relaxed);
        break;
    }
}

} // namespace zelton::midi::service
