/*
 * Builds the texts shown when real-time sending is off and a command that needs it sent nothing.
 * Both texts quote the MIDI tab's check box through one constant, so its wording, final blank
 * included, stays the same in each.
 */
#include "editor/editing/RealTimeNotices.h"

namespace zelton::editor {

namespace {

// The check box as the MIDI tab shows it, its final blank included.
constexpr const char* kRealTimeBox = "\"Send Parameters Real Time \"";

} // namespace

std::string FlashNotSentText() {
    return std::string("Real-time sending is off, so nothing was sent: the converter did not "
                       "write its flash. Check ") +
           kRealTimeBox + " on the MIDI tab, then click \"Send Write to Flash\" again.";
}

std::string ChannelNotSentText(int actualChannel, int newChannel) {
    const std::string actual = std::to_string(actualChannel);
    // The actual channel is formatted once and used twice: where the converter still listens, and
    // what to set under "Actual". For example, 3 and 5 give "listens on channel 3, while the
    // editor now sends on channel 5".
    return "Real-time sending is off, so the converter was not told: it still listens on "
           "channel " +
           actual + ", while the editor now sends on channel " + std::to_string(newChannel) +
           ". To move the converter, check " + kRealTimeBox +
           " on the MIDI tab and change the channel again with \"Actual\" " + actual + ".";
}

} // namespace zelton::editor
