/*
 * Each patch bay message is built by the protocol layer and handed straight to the sender;
 * SendSetup sends the input first.
 */
#include "editor/editing/PatchBay.h"

#include "protocol/PatchBayMessage.h"

namespace zelton::editor {

void PatchBay::SelectInput(int input) {
    sender_.SendShortMessage(protocol::BuildInputSelection(input));
}

void PatchBay::SwitchMerge(bool merge) {
    sender_.SendShortMessage(protocol::BuildMergeSwitch(merge));
}

void PatchBay::SendSetup(int input, bool merge) {
    SelectInput(input);
    SwitchMerge(merge);
}

} // namespace zelton::editor
