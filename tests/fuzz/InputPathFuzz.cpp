// libFuzzer target: bytes as a MIDI device sends them, cut at random into the reads a service
// makes of them, through the input path every service shares: the message assembler, the
// receive buffers, and the callback routine into an input port's event buffer, which is read out
// as the window reads it and whose receive buffers are given back as they fill.
//
// The input: byte 0 chooses how the service frames what it reads (a cable's byte stream, or one
// message an event) and the size of the receive buffers; bytes 1 and 2 seed the cuts; byte 3
// says how often the rest is sent over again, so that messages longer than the longest kept are
// tried; the rest is what the device sends.
//
// Checked on every run: each short message has exactly the data bytes its status needs; each
// System Exclusive message begins with F0, holds data bytes only, ends with F7 unless it was
// reported cut, and is never longer than the longest kept; every record in the event buffer is
// such a message; and from a byte stream the same messages come whatever the cuts. Memory stays
// the same however long the input: the run's limits (scripts/test.sh) stop it otherwise.

#include "midi/CallbackContext.h"
#include "midi/EventBuffer.h"
#include "midi/MidiCallback.h"
#include "midi/MidiService.h"
#include "midi/TMyMidiHdr.h"
#include "midi/service/InputEndpoint.h"
#include "protocol/ShortMessage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace zelton::midi;

constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr int kBuffers = 4;
constexpr std::uint16_t kBufferSizes[] = {1, 16, 256, 4096};
constexpr std::uint16_t kEventCapacity = 64;

[[noreturn]] void Fail(const char* what, std::uintptr_t value) {
    std::fprintf(stderr, "input path fault: %s (%#llx)\n", what,
                 static_cast<unsigned long long>(value));
    std::abort();
}

void CheckShort(std::uintptr_t packed) {
    const auto status = static_cast<std::uint8_t>(packed & 0xFF);
    const int length = zelton::protocol::ShortMessageLength(status);
    if (length == 0) {
        Fail("a short message without a status of its own", packed);
    }
    for (int i = 1; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>((packed >> (8 * i)) & 0xFF);
        if (i < length ? byte >= 0x80 : byte != 0) {
            Fail("a short message with other data bytes than its status needs", packed);
        }
    }
}

// One device open on one endpoint, with its receive buffers, the callback's event buffer and
// what came out of it.
class Run {
public:
    Run(service::Framing framing, std::uint16_t bufferSize)
        : endpoint_(framing, service::CallbackTarget{&Run::Callback, 1,
                                                     reinterpret_cast<std::uintptr_t>(this)}),
          events_(EventBuffer::Create(kEventCapacity)) {
        context_.eventBuffer = events_.get();
        for (int i = 0; i < kBuffers; ++i) {
            buffers_.push_back(std::make_unique<TMyMidiHdr>(bufferSize));
            MIDIHDR* header = buffers_.back()->Header();
            header->dwUser = reinterpret_cast<std::uintptr_t>(buffers_.back().get());
            buffers_.back()->SetNumber(static_cast<std::uint32_t>(i) + 1);
            if (endpoint_.Buffers().Prepare(*header) != MMSYSERR_NOERROR ||
                endpoint_.Buffers().Add(*header) != MMSYSERR_NOERROR) {
                Fail("a receive buffer was refused", 0);
            }
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void Read(std::span<const std::uint8_t> read) {
        endpoint_.Receive(read, 0);
        ReadEvents();
    }
    void Stop() {
        endpoint_.Reset(0);
        endpoint_.ReturnBuffers(0);
        ReadEvents();
    }

    // Short messages as "s XXXXXX", the bytes of each System Exclusive message as "x ..." with
    // " cut" where it was cut, in the order they came.
    [[nodiscard]] const std::string& Transcript() const { return transcript_; }
    [[nodiscard]] MIDIINDROPPED Dropped() const { return endpoint_.Dropped(); }

private:
    static void Callback(std::uintptr_t handle, std::uint32_t message, std::uintptr_t instance,
                         std::uintptr_t param1, std::uintptr_t param2) {
        auto* run = reinterpret_cast<Run*>(instance);
        run->Report(message, param1);
        // On to the input port's own routine, as a service calls it.
        MidiCallback(handle, message, reinterpret_cast<std::uintptr_t>(&run->context_), param1,
                     param2);
    }

    void Report(std::uint32_t message, std::uintptr_t param1) {
        if (message == MIM_DATA) {
            CheckShort(param1);
            char text[16];
            std::snprintf(text, sizeof text, "s %06lX ", static_cast<unsigned long>(param1));
            transcript_ += text;
            return;
        }
        if (message != MIM_LONGDATA && message != MIM_LONGERROR) {
            Fail("an unexpected report", message);
        }
        MIDIHDR& header = *reinterpret_cast<MIDIHDR*>(param1);
        if (header.dwBytesRecorded > header.dwBufferLength) {
            Fail("a buffer that holds more than it can", header.dwBytesRecorded);
        }
        const std::span<const std::uint8_t> bytes(header.lpData, header.dwBytesRecorded);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::uint8_t byte = bytes[i];
            if (byte == kSysexStart) {
                if (!bytes.empty() && i != 0) {
                    Fail("F0 inside a buffer", i);
                }
                sysexLength_ = 0;
                inSysex_ = true;
                transcript_ += "x ";
            } else if (!inSysex_) {
                Fail("System Exclusive bytes without F0", byte);
            } else if (byte >= 0x80 && !(byte == kSysexEnd && i + 1 == bytes.size())) {
                Fail("a status byte inside System Exclusive data", byte);
            }
            if (++sysexLength_ > service::kMaxSysexLength) {
                Fail("a System Exclusive message longer than kept", sysexLength_);
            }
            transcript_ += static_cast<char>(byte);
        }
        const bool ended = !bytes.empty() && bytes.back() == kSysexEnd;
        if (message == MIM_LONGERROR) {
            if (ended) {
                Fail("a whole message reported cut", 0);
            }
            transcript_ += " cut ";
        }
        if (ended || message == MIM_LONGERROR) {
            inSysex_ = false;
        }
        // Given back, as a reader that keeps up would.
        header.dwBytesRecorded = 0;
        if (endpoint_.Buffers().Add(header) != MMSYSERR_NOERROR) {
            Fail("a returned buffer could not be given back", 0);
        }
    }

    void ReadEvents() {
        BufferedEvent event;
        while (events_->PopEvent(event)) {
            if (event.header == 0) {
                CheckShort(event.shortMessage);
            } else if (event.header > buffers_.size()) {
                Fail("a record of an unknown buffer", event.header);
            }
        }
    }

    service::InputEndpoint endpoint_;
    std::unique_ptr<EventBuffer> events_;
    CallbackContext context_;
    std::vector<std::unique_ptr<TMyMidiHdr>> buffers_;
    std::string transcript_;
    bool inSysex_ = false;
    std::size_t sysexLength_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const auto framing = (data[0] & 1) != 0 ? service::Framing::Events : service::Framing::Stream;
    const std::uint16_t bufferSize = kBufferSizes[(data[0] >> 1) & 3];
    std::minstd_rand cuts(static_cast<std::uint32_t>(data[1]) << 8 | data[2]);
    const int sends = 1 + (data[3] & 0x3F);
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < sends; ++i) {
        stream.insert(stream.end(), data + 4, data + size);
    }

    Run cut(framing, bufferSize);
    for (std::size_t at = 0; at < stream.size();) {
        // Mostly short reads, now and then an empty one or a long one.
        const std::size_t length =
            std::min<std::size_t>(stream.size() - at, cuts() % 8 == 0 ? cuts() % 600 : cuts() % 5);
        cut.Read({stream.data() + at, length});
        at += length;
    }
    cut.Stop();

    if (framing == service::Framing::Stream) {
        Run whole(framing, bufferSize);
        whole.Read(stream);
        whole.Stop();
        if (whole.Transcript() != cut.Transcript() || !(whole.Dropped() == cut.Dropped())) {
            Fail("other messages from the same stream read in other pieces", stream.size());
        }
    }
    return 0;
}
