// Showing a preset on the controls, and reading the bit-field bytes back from them. Showing
// writes nothing to the store and sends nothing: setting a control from code runs no handler.

#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/editing/DisplayRules.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/widgets/SpeedButton.h"
#include "preset/ClockPresets.h"
#include "preset/ControllerNames.h"
#include "preset/NoteName.h"
#include "preset/PlayMode.h"
#include "preset/PresetBytes.h"
#include "preset/TsnParam.h"

#include <QComboBox>
#include <QFrame>
#include <algorithm>

namespace zelton::editor {

namespace {

// Used for all eight controller lists; the index comes from ControllerItemForByte alone, so a byte
// with no item clears the list's selection instead of keeping the item of the preset shown before.
void SelectController(QComboBox* list, std::uint8_t byte) {
    list->setCurrentIndex(ControllerItemForByte(byte)); // -1 (no selection) for 128..254
}

} // namespace

// Reads every shown byte of the given preset through store_.GetByte and sets the matching control,
// then derives the BPM preset and the note caption from the labels it has just set.
void TForm1::ShowPreset(int preset) {
    auto byte = [&](int index) { return store_.GetByte(preset, index); };
    // The stored channel counts from 0 and the label from 1 (its range is 1 to 16): a stored 0
    // shows as 1, a stored 15 as 16.
    snpotlab4->SetState(byte(kChannel) + 1);
    snpotlab6->SetState(byte(kNoteRef));
    for (std::size_t i = 0; i < 4; ++i) {
        SelectController(cvLists[i], byte(kCcCv0 + static_cast<int>(i)));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        SelectController(gateLists[i], byte(kCcGate0 + static_cast<int>(i)));
    }
    snpotlab12->SetState(byte(kTriggerThreshold));
    snpotlab3->SetState(byte(kClockDivider));
    snpotlab11->SetState(byte(kTriggerDuration));
    // Each byte colours only the panels whose rows name it; the Cc panels belong to the mode byte
    // and are coloured by ShowModeByte.
    ShowToggleByte(kModulationByte, byte(kModulationByte));
    ShowToggleByte(kRangeByte, byte(kRangeByte));
    ShowToggleByte(kTriggerByte, byte(kTriggerByte));
    ShowModeByte(byte(kModeByte));
    // Taken from the label after its SetState, not from the byte, so the list always agrees with
    // the divider the label holds.
    ComboBox1->setCurrentIndex(ClockPresetForDivider(snpotlab3->State()));
    snpotlab6->SetCaption(QString::fromStdString(NoteName(snpotlab6->State(), true)));
    snpotlab6->update();
}

// Looks the panel up by object name, e.g. 13 gives "Panel13"; findChild yields null when no child
// has that name, so the numbers passed in must match the names given when the layout is built.
controls::TTogglePanel* TForm1::TogglePanelOf(int number) const {
    return findChild<controls::TTogglePanel*>(QStringLiteral("Panel") + QString::number(number));
}

void TForm1::ShowToggleByte(ByteIndex byte, std::uint8_t value) {
    for (const TogglePanelRow& row : TogglePanelRows()) {
        if (row.byte == byte) {
            TogglePanelOf(row.panel)->SetColor(ToggleColour(IsBitSet(row, value), row.onColour));
        }
    }
}

void TForm1::ShowModeByte(std::uint8_t byte) {
    // The label keeps the state within its present maximum, so what it shows is read back.
    snpotlab2->SetState(PlayModeState(byte));
    // Indexed by Cc output 0 to 3 and built from the byte together with the play mode the label
    // kept.
    const auto cc = ShownCcSwitches(byte, snpotlab2->State());
    for (const TogglePanelRow& row : TogglePanelRows()) {
        if (row.byte == kModeByte) {
            ccPanels.at(static_cast<std::size_t>(row.ccOutput))
                ->SetColor(
                    ToggleColour(cc.at(static_cast<std::size_t>(row.ccOutput)), row.onColour));
        }
    }
    // Runs after the Cc panels are coloured, because UpdateCcEnable reads each panel's on state to
    // enable its two lists.
    ShowPlayMode();
}

// The mode byte is built from the four Cc panels in output order plus the play mode; every other
// byte from the on state of the toggle panels whose rows belong to it.
std::uint8_t TForm1::ComposedByte(ByteIndex byte) const {
    if (byte == kModeByte) {
        std::array<bool, 4> cc{};
        std::ranges::transform(ccPanels, cc.begin(),
                               [](const controls::TTogglePanel* panel) { return panel->IsOn(); });
        return ComposeModeByte(cc, snpotlab2->State());
    }
    return ComposeToggleBits(
        byte, [this](const TogglePanelRow& row) { return TogglePanelOf(row.panel)->IsOn(); });
}

std::uint8_t TForm1::GetTriggerByte() const {
    return ComposedByte(kTriggerByte);
}

std::uint8_t TForm1::GetRangeByte() const {
    return ComposedByte(kRangeByte);
}

std::uint8_t TForm1::GetModulationByte() const {
    return ComposedByte(kModulationByte);
}

std::uint8_t TForm1::GetModeByte() const {
    return ComposedByte(kModeByte);
}

// The caption and colours change only when PlayModeLookFor knows the state; Panel7, the frame
// around the label, takes the same background. The lists are re-enabled in every case.
void TForm1::ShowPlayMode() {
    const std::optional<PlayModeLook> look = PlayModeLookFor(snpotlab2->State());
    if (look) {
        snpotlab2->SetCaption(look->caption);
        snpotlab2->SetColor(look->background);
        snpotlab2->SetTextColor(look->text);
        QPalette p = Panel7->palette();
        p.setColor(QPalette::Window, look->background);
        Panel7->setPalette(p);
        snpotlab2->update();
    }
    for (int output = 0; output < 4; ++output) {
        UpdateCcEnable(output);
    }
}

void TForm1::UpdateCcEnable(int output) {
    const auto i = static_cast<std::size_t>(output);
    const bool enabled = ccPanels[i]->IsOn();
    cvLists[i]->setEnabled(enabled);
    gateLists[i]->setEnabled(enabled);
}

// The active preset is recognised by its yellow font, which SetPresetButtonLook gives only to the
// active button; a hidden button never counts, and when none matches, preset 0 is returned.
int TForm1::CurrentPreset() const {
    for (int i = 0; i < kPresetCount; ++i) {
        const TSpeedButton* button = spdPar[static_cast<std::size_t>(i)];
        if (button->isVisibleTo(this) && button->FontColor().rgb() == colours::kYellow.rgb()) {
            return i;
        }
    }
    return 0;
}

void TForm1::ApplyFirmwareLimits(bool pic18f2320) {
    const FirmwareLimits limits = LimitsFor(pic18f2320);
    // The label's present state is left as it is; only its next change is clamped.
    snpotlab2->SetMax(limits.maxPlayMode);
    // Panel15 is the velocity toggle of CV2; hiding it does not change its colour, so the bit it
    // stands for still goes into ComposedByte.
    Panel15->setVisible(limits.velocityToCv2);
}

} // namespace zelton::editor
