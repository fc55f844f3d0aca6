#pragma once

#include "cli/Command.h"
#include "protocol/ConverterMessage.h"

#include <chrono>
#include <iosfwd>
#include <span>
#include <string>

namespace zelton::midi {
class MidiService;
}

namespace zelton::cli {

[[nodiscard]] const Command& PortsCommand();
[[nodiscard]] const Command& SendCommand();

// What `ports` prints: the output devices, one a line as "index name", the way the editor lists
// them; "No MIDI Output Device" when there is none. A device that cannot be queried throws
// UsageError with the port's text.
void ListOutputDevices(midi::MidiService& service, std::ostream& out);

// What `send` does: opens the output device of that name through the output port, sends each
// message as a long message followed by the converter's pause, and closes the device (which
// waits until the last message is out). Any port error throws UsageError with the port's text.
// A device of that name not there yet is waited for up to `wait` (looked for again whenever the
// service tells of a change, and a few times a second).
void SendMessages(midi::MidiService& service, const std::string& portName,
                  std::span<const protocol::ConverterMessage> messages,
                  std::chrono::milliseconds wait = std::chrono::milliseconds(0));

} // namespace zelton::cli
