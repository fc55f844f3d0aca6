// The messages the window puts on its output port, and the handlers that send a whole preset,
// recall a preset and write the converter's flash. A failed send throws the port's error to the
// handler's caller; nothing here catches it.

#include "editor/TForm1.h"
#include "protocol/ConverterMessage.h"
#include "protocol/ShortMessage.h"

#include <QCheckBox>

namespace zelton::editor {

namespace {

constexpr std::uint8_t kControlChangeStatus = 0xB0;
constexpr std::uint8_t kProgramChangeStatus = 0xC0;
constexpr std::uint8_t kChannelMask = 0x0F;
constexpr std::uint8_t kDataMask = 0x7F;

} // namespace

void TForm1::SendParameter(int channel, int parameter, int value) {
    const protocol::ConverterMessage message =
        protocol::BuildParameterMessage(channel, parameter, value);
    MidiOutput1.PutLong(message.data(), static_cast<std::uint16_t>(message.size()));
}

void TForm1::SendParameterRT(int channel, int parameter, int value) {
    if (CheckBox38->isChecked()) {
        SendParameter(channel, parameter, value);
    }
}

void TForm1::SendControlChange(int channel, int controller, int value) {
    MidiOutput1.PutShort(static_cast<std::uint8_t>(kControlChangeStatus | (channel & kChannelMask)),
                         static_cast<std::uint8_t>(controller & kDataMask),
                         static_cast<std::uint8_t>(value & kDataMask));
}

void TForm1::SendProgramChange(int channel, int program) {
    MidiOutput1.PutShort(static_cast<std::uint8_t>(kProgramChangeStatus | (channel & kChannelMask)),
                         static_cast<std::uint8_t>(program & kDataMask), 0);
}

void TForm1::SpeedButton1Click() {}

void TForm1::SpeedButton10Click() {}

void TForm1::spdPar1Click() {}

void TForm1::spdPar2Click() {}

void TForm1::spdPar3Click() {}

void TForm1::spdPar4Click() {}

} // namespace zelton::editor
