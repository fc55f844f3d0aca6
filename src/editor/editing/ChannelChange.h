#pragma once

#include "editor/editing/MessageSender.h"
#include "editor/editing/WindowReadings.h"

#include <functional>
#include <optional>

namespace zelton {
class TsnParam;
}

namespace zelton::editor {

// The two labels of the channel dialog when it was closed with Ok, as shown: 1..16.
struct ChannelChoice {
    int actual; // the channel the converter listens on now
    int next;   // the channel to move it to
};

// The channel dialog as the channel change uses it.
class ChannelDialog {
public:
    virtual ~ChannelDialog() = default;
    // Sets "Actual" to actualState, keeps "New" as it was last left, shows the dialog modally.
    // Nothing unless it was closed with Ok (Cancel, Escape and the close button give nothing).
    [[nodiscard]] virtual std::optional<ChannelChoice> Ask(int actualState) = 0;
};

// What a channel change did.
struct ChannelChangeResult {
    std::optional<ChannelChoice> choice; // nothing when the dialog was not closed with Ok
    bool sent = false; // the change-channel command went out (real-time sending is on)
};

// Moves the converter to another MIDI channel and records the new channel in the current
// preset.
class ChannelChange {
public:
    ChannelChange(TsnParam& store, MessageSender& sender, WindowReadings window);

    // masterLabelState is the "MIDI Channel" label's state (1..16); setMasterLabel sets that label
    // from code. On Ok: byte 0 is written, the change-channel command goes out on the old channel
    // (real-time only), then the label takes the new channel. A failing send leaves byte 0
    // written and the label as it was.
    ChannelChangeResult Run(ChannelDialog& dialog, int masterLabelState,
                            const std::function<void(int)>& setMasterLabel);

private:
    TsnParam& store_;
    MessageSender& sender_;
    WindowReadings window_;
};

} // namespace zelton::editor
