// The main window for a keyboard and a screen reader: the names that a screen reader reads for the
// controls, and the one order in which Tab goes through them, the order of the page: Master, MIDI
// Clock, Triggers, the DAC rows and the Gate rows each from left to right, then the tool bar and
// the preset buttons; on the MIDI page from top to bottom. The controls' roles, values and keys
// are their own (controls/, widgets/SpeedButton).

#include "controls/ActivityLight.h"
#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/widgets/PageControl.h"
#include "editor/widgets/SpeedButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTabBar>
#include <vector>

namespace zelton::editor {

namespace {

const QString kPresetName = QStringLiteral("Preset ");
const QString kControllerName = QStringLiteral(" controller");

} // namespace

void TForm1::BuildAccessibility() {
    // The value labels by the caption of their row.
    const std::pair<controls::Tsnpotlab*, const char*> labels[] = {
        {snpotlab2, "Mode"},      {snpotlab4, "Channel"},   {snpotlab6, "NoteRef"},
        {snpotlab3, "Divide by"}, {snpotlab11, "Duration"}, {snpotlab12, "Thresh."},
        {snpotlab1, "Input"},
    };
    for (const auto& [label, name] : labels) {
        label->setAccessibleName(QString::fromLatin1(name));
    }

    // The toggles by row and column, as a reader of the page finds them.
    const std::pair<controls::TTogglePanel*, const char*> toggles[] = {
        {ccPanels[0], "Cc CV0"}, {ccPanels[1], "Cc CV1"}, {ccPanels[2], "Cc CV2"},
        {ccPanels[3], "Cc CV3"}, {Panel24, "CV1 PB"},     {Panel6, "CV2 PB"},
        {Panel26, "CV3 PB"},     {Panel25, "CV1 VL"},     {Panel15, "CV2 VL"},
        {Panel27, "CV3 VL"},     {Panel20, "CV0 5V"},     {Panel21, "CV1 5V"},
        {Panel22, "CV2 5V"},     {Panel23, "CV3 5V"},     {Panel13, "GATE0 Trig"},
        {Panel14, "GATE1 Trig"}, {Panel16, "GATE2 Trig"}, {Panel19, "GATE3 Trig"},
        {Panel2, "Gate 5"},
    };
    for (const auto& [panel, name] : toggles) {
        panel->setAccessibleName(QString::fromLatin1(name));
    }

    // A list by the output it drives, not by the controller it shows.
    for (std::size_t i = 0; i < cvLists.size(); ++i) {
        cvLists[i]->setAccessibleName(QStringLiteral("CV") + QString::number(i) + kControllerName);
        gateLists[i]->setAccessibleName(QStringLiteral("GATE") + QString::number(i) +
                                        kControllerName);
    }
    ComboBox1->setAccessibleName(ComboBox1->toolTip());
    cmbInput->setAccessibleName(QStringLiteral("MIDI In"));
    cmbOutput->setAccessibleName(QStringLiteral("MIDI Out"));
    InputLight->setAccessibleName(QStringLiteral("MIDI In activity"));

    // The tool bar's pictures by their hints; the preset buttons by the preset they show.
    for (TSpeedButton* button :
         {SpeedButton8, SpeedButton17, SpeedButton1, SpeedButton10, SpeedButton12}) {
        button->setAccessibleName(button->toolTip());
    }
    for (std::size_t i = 0; i < spdPar.size(); ++i) {
        spdPar[i]->setAccessibleName(kPresetName + QString::number(i + 1));
        spdPar[i]->SetSelectable(true);
    }

    // One row of the page to a line.
    // clang-format off
    const std::vector<QWidget*> order = {
        PageControl1->Tabs(),
        // Config page.
        snpotlab2, snpotlab4, snpotlab6,
        snpotlab3, ComboBox1,
        snpotlab11, snpotlab12, Panel2,
        ccPanels[0], cvLists[0], Panel20,
        ccPanels[1], cvLists[1], Panel24, Panel25, Panel21,
        ccPanels[2], cvLists[2], Panel6, Panel15, Panel22,
        ccPanels[3], cvLists[3], Panel26, Panel27, Panel23,
        gateLists[0], Panel13,
        gateLists[1], Panel14,
        gateLists[2], Panel16,
        gateLists[3], Panel19,
        SpeedButton8, SpeedButton17, SpeedButton1, SpeedButton10, SpeedButton12,
        spdPar[0], spdPar[1], spdPar[2], spdPar[3],
        // MIDI page.
        cmbInput, cmbOutput, CheckBox38,
        snpotlab1, SpeedButton5, CheckBox1, CheckBox2,
        RadioButton1, RadioButton2};
    // clang-format on
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

} // namespace zelton::editor
