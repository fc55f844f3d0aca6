#pragma once

#include "editor/sending/OutputPort.h"
#include "midi/MidiOutput.h"

namespace zelton::editor {

// The main window's output port (MidiOutput1) seen through the sending operations' interface.
class MidiOutputPort final : public OutputPort {
public:
    explicit MidiOutputPort(midi::TMidiOutput& output) : output_(output) {}

    void PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        output_.PutShort(status, data1, data2);
    }
    void PutLong(const std::uint8_t* bytes, std::uint16_t length) override {
        output_.PutLong(bytes, length);
    }
    // Handles the port's own done notices, nothing else, until none is outstanding: a busy wait
    // like the pauses it comes before.
    void WaitUntilSent(std::chrono::milliseconds timeout) override {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        output_.ProcessNotices();
        while (output_.PendingLongMessages() != 0 && std::chrono::steady_clock::now() < deadline) {
            output_.ProcessNotices();
        }
    }

private:
    midi::TMidiOutput& output_;
};

} // namespace zelton::editor
