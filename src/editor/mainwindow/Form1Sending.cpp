// The messages the window puts on its output port, and the handlers that send a whole preset,
// recall a preset and write the converter's flash. A failed send throws the port's error to the
// handler's caller; nothing here catches it.

#include "controls/Tsnpotlab.h"
#include "editor/dialogs/MessagePresenter.h"
#include "editor/dialogs/TopLevelError.h"
#include "editor/editing/RealTimeNotices.h"
#include "editor/mainwindow/Form1Editing.h"
#include "midi/MidiErrors.h"

#include <QCheckBox>
#include <QCoreApplication>

namespace zelton::editor {

void TForm1::BuildEditing() {
    WindowReadings window{[this] { return CurrentPreset(); },
                          [this] { return snpotlab4->State() - 1; }};
    editing_ = std::make_unique<Editing>(
        *this, store_, MidiOutput1, std::move(window), [this] { return CheckBox38->isChecked(); },
        [this](int preset) { ShowPreset(preset); });
    // A real-time edit returns once its message is queued; when the device later reports that it
    // may not have gone out, the user hears of it as of any failed send.
    MidiOutput1.OnSendFailure = [](const std::string& text) {
        ReportTopLevelError(std::make_exception_ptr(midi::EmidioutputError(text)));
    };
}

void TForm1::TellNothingWasSent(const std::string& text) {
    (void)Presenter().Show({QString::fromStdString(text), QCoreApplication::applicationName(),
                            MessageIcon::Warning, MessageButtons::Ok});
}

void TForm1::SendParameter(int channel, int parameter, int value) {
    editing_->sender.SendParameter(channel, parameter, value);
}

void TForm1::SendParameterRT(int channel, int parameter, int value) {
    editing_->sender.SendParameterRT(channel, parameter, value);
}

void TForm1::SendControlChange(int channel, int controller, int value) {
    editing_->sender.SendControlChange(channel, controller, value);
}

void TForm1::SendProgramChange(int channel, int program) {
    editing_->sender.SendProgramChange(channel, program);
}

void TForm1::SpeedButton1Click() {
    const SendingScope sending(sending_);
    editing_->transfer.SendAllParameters();
}

void TForm1::SpeedButton10Click() {
    const SendingScope sending(sending_);
    if (!editing_->transfer.WriteToFlash()) {
        TellNothingWasSent(FlashNotSentText());
    }
}

// The highlight moves before the optional send, so the send reads the newly chosen preset and
// goes out on its channel; a failing send leaves the new preset shown and highlighted.
void TForm1::RecallPreset(int preset) {
    const SendingScope sending(sending_);
    editing_->transfer.RecallPreset(preset, [this](int shown) {
        ShowPreset(shown);
        SetPresetButtonLook(shown);
    });
}

void TForm1::spdPar1Click() {
    RecallPreset(0);
}

void TForm1::spdPar2Click() {
    RecallPreset(1);
}

void TForm1::spdPar3Click() {
    RecallPreset(2);
}

void TForm1::spdPar4Click() {
    RecallPreset(3);
}

} // namespace zelton::editor
