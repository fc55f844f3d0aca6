#pragma once
// What the user is told when real-time sending is off and a command that goes out only with it
// sent nothing: without a word, the converter and the editor would no longer agree.

#include <string>

namespace zelton::editor {

// "Send Write to Flash" sent nothing.
[[nodiscard]] std::string FlashNotSentText();

// The channel dialog's Ok moved the editor but told the converter nothing. Channels as the
// labels show them, 1..16.
[[nodiscard]] std::string ChannelNotSentText(int actualChannel, int newChannel);

} // namespace zelton::editor
