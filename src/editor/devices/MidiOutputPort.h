/*
 * Adapts a TMidiOutput to the OutputPort interface that the sending code uses, forwarding each
 * call unchanged. It holds only a reference, so the output must outlive the port.
 */
#pragma once

#include "editor/editing/OutputPort.h"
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
    void Pause(int milliseconds) override { output_.Pause(milliseconds); }
    void AwaitSent() override { output_.AwaitSent(); }
    bool PutPacedRun(std::span<const protocol::ConverterMessage> messages, int milliseconds,
                     const std::function<void(int sent)>& sent) override {
        // Converts the output's size_t count to int for the caller's callback and skips the call
        // when no callback was given, so an empty std::function is never invoked.
        return output_.PutPacedRun(messages, milliseconds, [&sent](std::size_t count) {
            if (sent) {
                sent(static_cast<int>(count));
            }
        });
    }

private:
    midi::TMidiOutput& output_;
};

} // namespace zelton::editor
