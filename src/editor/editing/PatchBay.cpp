#include "editor/editing/PatchBay.h"

#include "protocol/PatchBayMessage.h"

namespace zelton::editor {

void PatchBay::SelectInput(int input) {
    sender_.SendProgramChange(protocol::kPatchBayChannel, input);
}

void PatchBay::SwitchMerge(bool merge) {
    sender_.SendControlChange(protocol::kPatchBayChannel, protocol::kMergeController,
                              merge ? 1 : 0);
}

void PatchBay::SendSetup(int input, bool merge) {
    SelectInput(input);
    SwitchMerge(merge);
}

} // namespace zelton::editor
