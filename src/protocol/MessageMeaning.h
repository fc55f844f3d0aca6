#pragma once
// What a MIDI message means for the converter and the KTZ2 patch bay, in words, for the MIDI
// monitor: the converter's parameter messages by the same description rules as
// `zelton-preset show` ("CV0 controller = 74 Sound Brightness"), its commands, the patch bay's
// two messages, and every other MIDI message by its kind, note name and controller name.

#include <cstdint>
#include <span>
#include <string>

namespace zelton::protocol {

enum class MessageDirection { Out, In };

struct MessageContext {
    MessageDirection direction = MessageDirection::Out;
    // The editor sent this parameter-36 message as the converter's change of channel; on the
    // wire it looks like the lowest-note setting, so only the sender can tell.
    bool channelChange = false;
};

[[nodiscard]] std::string DescribeMessage(std::span<const std::uint8_t> bytes,
                                          MessageContext context);

} // namespace zelton::protocol
