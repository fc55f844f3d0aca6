// The channel change dialog and the KTZ2 patch-bay controls.

#include "controls/Tsnpotlab.h"
#include "editor/TForm1.h"
#include "protocol/PatchBayMessage.h"

#include <QCheckBox>

namespace zelton::editor {

void TForm1::SpeedButton12Click() {}

void TForm1::snpotlab1Change() {}

// The patch-bay set-up: input selection, then the merge switch, with no pause between them.
// Start-up calls it too when "Startup send" is on.
void TForm1::SpeedButton5Click() {
    SendProgramChange(protocol::kPatchBayChannel, snpotlab1->State());
    SendControlChange(protocol::kPatchBayChannel, protocol::kMergeController,
                      CheckBox1->isChecked() ? 1 : 0);
}

void TForm1::CheckBox1Click() {}

} // namespace zelton::editor
