/*
 * Builds the patch bay's two commands on channel 16 with the generic short-message builders.
 */
#include "protocol/PatchBayMessage.h"

namespace zelton::protocol {

ShortMessage BuildInputSelection(int input) {
    return BuildProgramChange(kPatchBayChannel, input);
}

ShortMessage BuildMergeSwitch(bool merge) {
    return BuildControlChange(kPatchBayChannel, kMergeController, merge ? 1 : 0);
}

} // namespace zelton::protocol
