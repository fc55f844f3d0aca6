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

private:
    midi::TMidiOutput& output_;
};

} // namespace zelton::editor
