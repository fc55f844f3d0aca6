// Edits on the Config page: each handler writes one byte of the current preset, sends it when
// real-time sending is on, then runs its display follow-up. A failing send ends the handler
// after the write and before the follow-ups that come after it.

#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/editing/EditRules.h"
#include "editor/mainwindow/Form1Editing.h"
#include "preset/ClockPresets.h"
#include "preset/NoteName.h"
#include "preset/PresetBytes.h"

#include <QComboBox>
#include <QRadioButton>

namespace zelton::editor {

namespace {

// The item the user chose; -1 when typed text leaves none chosen (the list may still point at
// the item it showed before the typing).
int ChosenItem(const QComboBox* list) {
    const int index = list->currentIndex();
    if (index < 0 || (list->isEditable() && list->currentText() != list->itemText(index))) {
        return -1;
    }
    return index;
}

} // namespace

void TForm1::ControllerListChange(QComboBox* list, int byte) {
    // Typed text without a chosen item has no controller number: nothing is written or sent.
    const std::optional<int> value = ControllerEditValue(ChosenItem(list));
    if (value) {
        editing_->editor.EditByte(byte, *value);
    }
}

void TForm1::ComboBox2Change() {
    ControllerListChange(cvLists[0], kCcCv0);
}
void TForm1::ComboBox3Change() {
    ControllerListChange(cvLists[1], kCcCv0 + 1);
}
void TForm1::ComboBox4Change() {
    ControllerListChange(cvLists[2], kCcCv0 + 2);
}
void TForm1::ComboBox5Change() {
    ControllerListChange(cvLists[3], kCcCv0 + 3);
}
void TForm1::ComboBox6Change() {
    ControllerListChange(gateLists[0], kCcGate0);
}
void TForm1::ComboBox7Change() {
    ControllerListChange(gateLists[1], kCcGate0 + 1);
}
void TForm1::ComboBox8Change() {
    ControllerListChange(gateLists[2], kCcGate0 + 2);
}
void TForm1::ComboBox9Change() {
    ControllerListChange(gateLists[3], kCcGate0 + 3);
}

// A clock preset sets the divider label and then edits exactly as a drag of that label would.
void TForm1::ComboBox1Change() {
    const std::optional<int> divider = DividerForClockPreset(ChosenItem(ComboBox1));
    if (!divider) {
        return; // " Div by N " or nothing chosen
    }
    snpotlab3->SetState(*divider);
    snpotlab3Change();
}

void TForm1::snpotlab2Change() {
    editing_->editor.EditByte(kModeByte, GetModeByte());
    ShowPlayMode();
}

// The clock preset that matches the divider is selected between the write and the send.
void TForm1::snpotlab3Change() {
    const int divider = snpotlab3->State();
    editing_->editor.EditByte(kClockDivider, divider, [this, divider] {
        ComboBox1->setCurrentIndex(ClockPresetForDivider(divider));
    });
}

// Byte 0 only: later messages go out on the new channel, nothing is sent now.
void TForm1::snpotlab4Change() {
    editing_->editor.EditMasterChannel(snpotlab4->State());
}

// The note name shows before the byte is written.
void TForm1::snpotlab6Change() {
    const int note = snpotlab6->State();
    snpotlab6->SetCaption(QString::fromStdString(NoteName(note, true)));
    snpotlab6->update();
    editing_->editor.EditByte(kNoteRef, note);
}

void TForm1::snpotlab11Change() {
    editing_->editor.EditByte(kTriggerDuration, snpotlab11->State());
}

void TForm1::snpotlab12Change() {
    editing_->editor.EditByte(kTriggerThreshold, snpotlab12->State());
}

// Toggle, compose the panel's byte from every panel of its group, write, send; a Cc panel then
// enables or disables the lists of its output.
void TForm1::TogglePanelClick(int number) {
    const std::optional<TogglePanelRow> row = TogglePanelRowFor(number);
    if (!row) {
        return;
    }
    controls::TTogglePanel* panel = TogglePanelOf(number);
    panel->SetColor(ToggledColour(panel->Color(), row->onColour, row->kind));
    editing_->editor.EditByte(row->byte, ComposedByte(row->byte));
    if (row->ccOutput != kNoCcOutput) {
        UpdateCcEnable(row->ccOutput);
    }
}

void TForm1::Panel2Click() {
    TogglePanelClick(2);
}
void TForm1::Panel6Click() {
    TogglePanelClick(6);
}
void TForm1::Panel13Click() {
    TogglePanelClick(13);
}
void TForm1::Panel14Click() {
    TogglePanelClick(14);
}
void TForm1::Panel15Click() {
    TogglePanelClick(15);
}
void TForm1::Panel16Click() {
    TogglePanelClick(16);
}
void TForm1::Panel19Click() {
    TogglePanelClick(19);
}
void TForm1::Panel20Click() {
    TogglePanelClick(20);
}
void TForm1::Panel21Click() {
    TogglePanelClick(21);
}
void TForm1::Panel22Click() {
    TogglePanelClick(22);
}
void TForm1::Panel23Click() {
    TogglePanelClick(23);
}
void TForm1::Panel24Click() {
    TogglePanelClick(24);
}
void TForm1::Panel25Click() {
    TogglePanelClick(25);
}
void TForm1::Panel26Click() {
    TogglePanelClick(26);
}
void TForm1::Panel27Click() {
    TogglePanelClick(27);
}
void TForm1::Panel28Click() {
    TogglePanelClick(28);
}
void TForm1::Panel29Click() {
    TogglePanelClick(29);
}
void TForm1::Panel30Click() {
    TogglePanelClick(30);
}
void TForm1::Panel31Click() {
    TogglePanelClick(31);
}

// Both firmware buttons: only the limits change; nothing is clamped, written or sent.
void TForm1::RadioButton1Click() {
    ApplyFirmwareLimits(RadioButton1->isChecked());
}

} // namespace zelton::editor
