// Showing a preset on the controls, and reading the bit-field bytes back from them. Showing
// writes nothing to the store and sends nothing: setting a control from code runs no handler.

#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/DisplayRules.h"
#include "editor/SpeedButton.h"
#include "editor/TForm1.h"
#include "preset/ClockPresets.h"
#include "preset/ControllerNames.h"
#include "preset/NoteName.h"
#include "preset/PlayMode.h"
#include "preset/PresetBytes.h"
#include "preset/TsnParam.h"

#include <QComboBox>
#include <QFrame>

namespace zelton::editor {

namespace {

using controls::TTogglePanel;

// Panel i shows the bit at group.bits[i], so the panel array must list panels in the group's bit
// order. Each panel is recoloured to either the group's on colour or silver.
template <std::size_t N>
void ShowBits(const std::array<TTogglePanel*, N>& panels, const ToggleGroup& group,
              std::uint8_t byte) {
    const auto on = BitsOf<N>(byte, group.bits);
    for (std::size_t i = 0; i < N; ++i) {
        panels[i]->SetColor(ToggleColour(on[i], group.onColour));
    }
}

// The on state exists only as the panel's colour. Any colour except silver reads as on, including
// the face colour the Cc panels start in.
template <std::size_t N> std::array<bool, N> PanelsOn(const std::array<TTogglePanel*, N>& panels) {
    std::array<bool, N> on{};
    for (std::size_t i = 0; i < N; ++i) {
        on[i] = IsOnColour(panels[i]->Color());
    }
    return on;
}

template <std::size_t N>
std::uint8_t ComposeFrom(const std::array<TTogglePanel*, N>& panels, const ToggleGroup& group) {
    const auto on = PanelsOn(panels);
    return ComposeBits(group.bits, on);
}

void SelectController(QComboBox* list, std::uint8_t byte) {
    list->setCurrentIndex(ControllerItemForByte(byte)); // -1 (no selection) for 128..254
}

} // namespace

void TForm1::ShowPreset(int preset) {
    auto byte = [&](int index) { return store_.GetByte(preset, index); };
    // The channel byte counts from 0 but the label counts from 1: byte 0 shows as 1, and byte 15
    // shows as 16.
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
    ShowModulationByte(byte(kModulationByte));
    ShowRangeByte(byte(kRangeByte));
    ShowTriggerByte(byte(kTriggerByte));
    ShowModeByte(byte(kModeByte));
    // The BPM preset is chosen from the divider label's state after SetState, not from the raw
    // byte, so the list matches what the label shows.
    ComboBox1->setCurrentIndex(ClockPresetForDivider(snpotlab3->State()));
    // The NoteRef label shows a note name instead of its number, so the caption is set after the
    // state and the label is then repainted.
    snpotlab6->SetCaption(QString::fromStdString(NoteName(snpotlab6->State(), true)));
    snpotlab6->update();
}

void TForm1::ShowTriggerByte(std::uint8_t byte) {
    // Panel2, the Gate 5 toggle, takes bit 4 after the four trigger panels take bits 0..3.
    ShowBits(std::array{Panel13, Panel14, Panel16, Panel19, Panel2}, TriggerGroup(), byte);
}

void TForm1::ShowRangeByte(std::uint8_t byte) {
    ShowBits(std::array{Panel20, Panel21, Panel22, Panel23}, RangeGroup(), byte);
}

void TForm1::ShowModulationByte(std::uint8_t byte) {
    // Both groups are drawn from the same byte: velocity panels read bits 1..3 and pitch-bend
    // panels read bits 5..7.
    ShowBits(std::array{Panel25, Panel15, Panel27}, VelocityGroup(), byte);
    ShowBits(std::array{Panel24, Panel6, Panel26}, PitchBendGroup(), byte);
}

void TForm1::ShowModeByte(std::uint8_t byte) {
    // The label keeps the state within its present maximum, so what it shows is read back.
    snpotlab2->SetState(PlayModeState(byte));
    // Reads the state back from the label rather than decoding the byte again, so the Cc switches
    // follow the mode actually shown.
    const auto cc = ShownCcSwitches(byte, snpotlab2->State());
    for (std::size_t i = 0; i < 4; ++i) {
        ccPanels[i]->SetColor(ToggleColour(cc[i], CcGroup().onColour));
    }
    // Must run after the Cc panels are coloured, because ShowPlayMode enables each output's lists
    // from its Cc panel colour.
    ShowPlayMode();
}

std::uint8_t TForm1::GetTriggerByte() const {
    return ComposeFrom(std::array{Panel13, Panel14, Panel16, Panel19, Panel2}, TriggerGroup());
}

std::uint8_t TForm1::GetRangeByte() const {
    return ComposeFrom(std::array{Panel20, Panel21, Panel22, Panel23}, RangeGroup());
}

std::uint8_t TForm1::GetModulationByte() const {
    // The two groups cover disjoint bits, so ORing their bytes loses nothing; bits 0 and 4 always
    // come back 0.
    return static_cast<std::uint8_t>(
        ComposeFrom(std::array{Panel25, Panel15, Panel27}, VelocityGroup()) |
        ComposeFrom(std::array{Panel24, Panel6, Panel26}, PitchBendGroup()));
}

std::uint8_t TForm1::GetModeByte() const {
    // The play-mode part comes from the label's present state, not from the stored byte.
    return ComposeModeByte(PanelsOn(ccPanels), snpotlab2->State());
}

void TForm1::ShowPlayMode() {
    const std::optional<PlayModeLook> look = PlayModeLookFor(snpotlab2->State());
    // For a state outside 0..4 the label and Panel7 keep their current look, but each output's
    // lists are still re-enabled below.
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
    // An output's CV list and GATE list are enabled only while its Cc panel is not silver. output
    // must be 0..3.
    const bool enabled = IsOnColour(ccPanels[i]->Color());
    cvLists[i]->setEnabled(enabled);
    gateLists[i]->setEnabled(enabled);
}

int TForm1::CurrentPreset() const {
    // The active preset is the visible button with a yellow font, as set by SetPresetButtonLook.
    // If no button matches, preset 0 is returned.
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
    // Panel15 is the velocity-to-CV2 toggle, and it is shown or hidden here according to the
    // firmware limits.
    Panel15->setVisible(limits.velocityToCv2);
}

} // namespace zelton::editor
