/*
 * Turns edits into MIDI output through an OutputPort. Parameter changes go out as long messages
 * built by BuildParameterMessage. Control and program changes go out as short messages, with the
 * channel masked into the low four bits of the status byte. The real-time variant sends only when
 * its check returns true at that moment.
 */
#include "editor/sending/MessageSender.h"

#include "protocol/ConverterMessage.h"

#include <cstdint>
#include <utility>

namespace zelton::editor {

namespace {

constexpr std::uint8_t kControlChangeStatus = 0xB0;
constexpr std::uint8_t kProgramChangeStatus = 0xC0;
constexpr int kChannelMask = 0x0F;
// A data byte with its top bit set would read as a status byte on the device.
constexpr int kDataMask = 0x7F;

// Channel 17 becomes 17 & 0x0F = 1, so a control change goes out with status 0xB1.
std::uint8_t Status(std::uint8_t kind, int channel) {
    return static_cast<std::uint8_t>(kind | (channel & kChannelMask));
}

// A value of 200 is sent as 200 & 0x7F = 72.
std::uint8_t Data(int value) {
    return static_cast<std::uint8_t>(value & kDataMask);
}

} // namespace

MessageSender::MessageSender(OutputPort& port, std::function<bool()> realTimeChecked)
    : port_(port), realTimeChecked_(std::move(realTimeChecked)) {}

void MessageSender::SendParameter(int channel, int parameter, int value) {
    const protocol::ConverterMessage message =
        protocol::BuildParameterMessage(channel, parameter, value);
    port_.PutLong(message.data(), static_cast<std::uint16_t>(message.size()));
}

void MessageSender::SendParameterRT(int channel, int parameter, int value) {
    if (!realTimeChecked_()) {
        return;
    }
    SendParameter(channel, parameter, value);
}

void MessageSender::SendControlChange(int channel, int controller, int value) {
    port_.PutShort(Status(kControlChangeStatus, channel), Data(controller), Data(value));
}

void MessageSender::SendProgramChange(int channel, int program) {
    // A program change carries one data byte, so the second byte is sent as 0.
    port_.PutShort(Status(kProgramChangeStatus, channel), Data(program), 0);
}

} // namespace zelton::editor
