#pragma once
// An output port for the editing tests: records every message with the time it was handed over,
// and can refuse one message the way a port whose device went away does.

#include "editor/editing/OutputPort.h"
#include "midi/MidiErrors.h"
#include "protocol/Pacing.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zelton::editor::test {

using Bytes = std::vector<std::uint8_t>;

struct SentMessage {
    Bytes bytes; // what reaches the wire: a program change has no second data byte
    std::chrono::steady_clock::time_point time;
};

inline constexpr const char* kPortFailure = "Le périphérique MIDI spécifié n'est pas ouvert.";

class RecordingPort final : public OutputPort {
public:
    void PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        Bytes bytes{status, data1};
        if ((status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0) {
            bytes.push_back(data2);
        }
        Record(std::move(bytes));
    }

    void PutLong(const std::uint8_t* bytes, std::uint16_t length) override {
        Record(Bytes(bytes, bytes + length));
    }
    // Each message is on the wire when handed over: the pause counts from the call.
    void Pause(int milliseconds) override { protocol::WaitMilliseconds(milliseconds); }
    // Only once PaceRuns(true): every message is recorded as handed over, then each counted as
    // confirmed in turn, up to the one FailFrom names, which throws.
    bool PutPacedRun(std::span<const protocol::ConverterMessage> messages, int milliseconds,
                     const std::function<void(int)>& sent) override {
        if (!pacesRuns_) {
            return false;
        }
        runPauses.push_back(milliseconds);
        const std::size_t first = handedOver_;
        for (const protocol::ConverterMessage& message : messages) {
            ++handedOver_;
            if (onMessage) {
                onMessage(Bytes(message.begin(), message.end()));
            }
            sent_.push_back(
                {Bytes(message.begin(), message.end()), std::chrono::steady_clock::now()});
        }
        for (std::size_t i = 0; i < messages.size(); ++i) {
            if (failFrom_ && first + i >= *failFrom_) {
                throw midi::EmidioutputError(kPortFailure);
            }
            sent(static_cast<int>(i + 1));
        }
        return true;
    }
    void PaceRuns(bool paces) { pacesRuns_ = paces; }
    std::vector<int> runPauses;

    // The message with this index (0 = first handed over) and every later one throws.
    void FailFrom(std::size_t index) { failFrom_ = index; }
    // Called with each message as it is handed over, before it is recorded.
    std::function<void(const Bytes&)> onMessage;

    [[nodiscard]] const std::vector<SentMessage>& Sent() const { return sent_; }
    [[nodiscard]] std::vector<Bytes> SentBytes() const {
        std::vector<Bytes> all;
        for (const SentMessage& message : sent_) {
            all.push_back(message.bytes);
        }
        return all;
    }

private:
    void Record(Bytes bytes) {
        if (failFrom_ && handedOver_ >= *failFrom_) {
            ++handedOver_;
            throw midi::EmidioutputError(kPortFailure);
        }
        ++handedOver_;
        if (onMessage) {
            onMessage(bytes);
        }
        sent_.push_back({std::move(bytes), std::chrono::steady_clock::now()});
    }

    std::vector<SentMessage> sent_;
    std::optional<std::size_t> failFrom_;
    std::size_t handedOver_ = 0;
    bool pacesRuns_ = false;
};

// The eight bytes of a converter parameter message.
inline Bytes Parameter(int channel, int parameter, int high, int low) {
    return {0xF0,
            0x70,
            0x7D,
            static_cast<std::uint8_t>(channel),
            static_cast<std::uint8_t>(parameter),
            static_cast<std::uint8_t>(high),
            static_cast<std::uint8_t>(low),
            0xF7};
}

} // namespace zelton::editor::test
