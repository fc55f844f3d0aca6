// The channel change dialog and the KTZ2 patch-bay controls.

#include "controls/Tsnpotlab.h"
#include "editor/editing/RealTimeNotices.h"
#include "editor/mainwindow/Form1Editing.h"
#include "editor/mainwindow/Form1Monitoring.h"

#include <QCheckBox>

namespace zelton::editor {

// On Ok: byte 0 written, the change-channel command on the old channel (real-time only), then
// the master channel label; setting the label from code runs no handler. With real-time sending
// off the user learns that the converter still listens on the old channel.
void TForm1::SpeedButton12Click() {
    // The monitor tells the command from the lowest-note setting, which looks the same on the
    // wire.
    const ChannelChangeSends sends(monitoring_->log);
    const ChannelChangeResult result =
        editing_->channelChange.Run(editing_->channelDialog, snpotlab4->State(),
                                    [this](int channel) { snpotlab4->SetState(channel); });
    if (result.choice && !result.sent) {
        TellNothingWasSent(ChannelNotSentText(result.choice->actual, result.choice->next));
    }
}

// At every step the label reports, whatever the real-time box.
void TForm1::snpotlab1Change() {
    editing_->patchBay.SelectInput(snpotlab1->State());
}

// The patch-bay set-up: input selection, then the merge switch, with no pause between them.
// Start-up calls it too when "Startup send" is on.
void TForm1::SpeedButton5Click() {
    editing_->patchBay.SendSetup(snpotlab1->State(), CheckBox1->isChecked());
}

void TForm1::CheckBox1Click() {
    editing_->patchBay.SwitchMerge(CheckBox1->isChecked());
}

} // namespace zelton::editor
