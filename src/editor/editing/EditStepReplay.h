#pragma once

#include "editor/editing/EditHistory.h"

#include <functional>
#include <span>

namespace zelton::editor {

class MessageSender;
class PresetEditor;
class PresetTransfer;

// A step of the edit history taken back or made again, through the edit path: the bytes are
// written into the current preset and shown, then sent with real-time sending on as the edits
// sent them. One byte goes as its edit does (the master channel, byte 0, not at all); several go
// paced like a bulk send, with the progress window.
class EditStepReplay {
public:
    // show puts the current preset on the window.
    EditStepReplay(PresetEditor& editor, PresetTransfer& transfer, MessageSender& sender,
                   std::function<void()> show);

    // The window shows what was written even when the send then fails.
    void Apply(std::span<const ByteValue> values);

private:
    PresetEditor& editor_;
    PresetTransfer& transfer_;
    MessageSender& sender_;
    std::function<void()> show_;
};

} // namespace zelton::editor
