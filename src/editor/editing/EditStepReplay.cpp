/*
 * Replays an undo or redo step through the editor: a single byte takes its ordinary edit path,
 * while several bytes are written at once, shown, and then sent through the transfer's paced send
 * if real-time sending is on.
 */
#include "editor/editing/EditStepReplay.h"

#include "editor/editing/MessageSender.h"
#include "editor/editing/PresetEditor.h"
#include "editor/editing/PresetTransfer.h"
#include "preset/PresetBytes.h"

#include <utility>
#include <vector>

namespace zelton::editor {

EditStepReplay::EditStepReplay(PresetEditor& editor, PresetTransfer& transfer,
                               MessageSender& sender, std::function<void()> show)
    : editor_(editor), transfer_(transfer), sender_(sender), show_(std::move(show)) {}

void EditStepReplay::Apply(std::span<const ByteValue> values) {
    if (values.empty()) {
        return;
    }
    if (values.size() == 1) {
        const ByteValue& only = values.front();
        // Byte 0 goes through the master channel edit, which takes the channel as it is shown: a
        // stored 3 is passed as 4.
        if (only.index == kChannel) {
            editor_.EditMasterChannel(only.value + 1);
            show_();
            return;
        }
        // Other single bytes take the edit path, which receives show_ so it can redraw the window.
        editor_.EditByte(only.index, only.value, show_);
        return;
    }
    // The bytes are written and shown before the send, so the window is already right if the send
    // throws.
    editor_.WriteBytes(values);
    show_();
    // With real-time sending off, a step of several bytes is only written and shown.
    if (!sender_.RealTimeChecked()) {
        return;
    }
    std::vector<int> indices;
    indices.reserve(values.size());
    for (const ByteValue& value : values) {
        indices.push_back(value.index);
    }
    transfer_.SendBytes(indices);
}

} // namespace zelton::editor
