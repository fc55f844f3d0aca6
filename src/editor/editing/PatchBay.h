#pragma once

#include "editor/editing/MessageSender.h"

namespace zelton::editor {

// The KTZ2 patch bay's messages: always on MIDI channel 16, whatever the real-time box or the
// master channel.
class PatchBay {
public:
    explicit PatchBay(MessageSender& sender) : sender_(sender) {}

    // Program change 0xCF with the input (0..7), at every step the input label reports.
    void SelectInput(int input);
    // Control change 0xBF 0x1F with 1 for merge on, 0 for off.
    void SwitchMerge(bool merge);
    // Input then merge, without a pause; a failing program change prevents the control change.
    void SendSetup(int input, bool merge);

private:
    MessageSender& sender_;
};

} // namespace zelton::editor
