// The binding of every handler of the main window to its control. Each handler runs guarded: an
// exception it lets through is reported, not thrown into Qt's event loop. A pick in a list and
// the loading of a parameter file are each one step of the edit history (the value labels and
// toggle panels get theirs in Form1History.cpp).

#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/dialogs/TopLevelError.h"
#include "editor/editing/EditHistory.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/widgets/SpeedButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace zelton::editor {

using controls::Tsnpotlab;
using controls::TTogglePanel;

// Connects each control of the main window to its handler through Guarded. It is meant to run
// once: each further call adds another Qt connection, and it replaces the OnChange and OnClick
// callbacks.
void TForm1::BindHandlers() {
    // Binds a button's clicked signal to its handler without opening an edit history step.
    auto click = [this](QAbstractButton* button, void (TForm1::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                Guarded([this, handler] { (this->*handler)(); }));
    };
    auto clickStep = [this](QAbstractButton* button, void (TForm1::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, Guarded([this, button, handler] {
                    // Naming the step keeps it alive until the handler returns, so everything the
                    // handler changes falls into one step.
                    const auto step = UserStep(button);
                    (this->*handler)();
                }));
    };
    // activated: a choice of the user; selecting an entry from code raises nothing.
    auto choose = [this](QComboBox* list, void (TForm1::*handler)()) {
        connect(list, &QComboBox::activated, this, Guarded([this, list, handler] {
                    const auto step = UserStep(list);
                    (this->*handler)();
                }));
    };
    auto change = [this](Tsnpotlab* label, void (TForm1::*handler)()) {
        // OnChange is a single callback: assigning it replaces any earlier handler instead of
        // adding one, and no step is opened here.
        label->OnChange = Guarded([this, handler] { (this->*handler)(); });
    };
    auto toggle = [this](TTogglePanel* panel, void (TForm1::*handler)()) {
        panel->OnClick = Guarded([this, handler] { (this->*handler)(); });
    };

    // Of the buttons, only SpeedButton8 is bound with a history step.
    clickStep(SpeedButton8, &TForm1::SpeedButton8Click);
    click(SpeedButton17, &TForm1::SpeedButton17Click);
    click(SpeedButton1, &TForm1::SpeedButton1Click);
    click(SpeedButton10, &TForm1::SpeedButton10Click);
    click(SpeedButton12, &TForm1::SpeedButton12Click);
    click(spdPar[0], &TForm1::spdPar1Click);
    click(spdPar[1], &TForm1::spdPar2Click);
    click(spdPar[2], &TForm1::spdPar3Click);
    click(spdPar[3], &TForm1::spdPar4Click);
    click(SpeedButton5, &TForm1::SpeedButton5Click);
    click(CheckBox1, &TForm1::CheckBox1Click);
    click(RadioButton1, &TForm1::RadioButton1Click);
    // Both radio buttons share one handler, and which of them was clicked is not passed to it.
    click(RadioButton2, &TForm1::RadioButton1Click);

    choose(cmbInput, &TForm1::cmbInputChange);
    choose(cmbOutput, &TForm1::cmbOutputChange);
    choose(ComboBox1, &TForm1::ComboBox1Change);
    // Index i pairs cvLists[i] with ComboBox(2+i)Change and gateLists[i] with ComboBox(6+i)Change;
    // for example, gateLists[2] gets ComboBox8Change. The order of each array must therefore
    // follow the lists.
    constexpr std::array<void (TForm1::*)(), 4> kCvHandlers = {
        &TForm1::ComboBox2Change, &TForm1::ComboBox3Change, &TForm1::ComboBox4Change,
        &TForm1::ComboBox5Change};
    constexpr std::array<void (TForm1::*)(), 4> kGateHandlers = {
        &TForm1::ComboBox6Change, &TForm1::ComboBox7Change, &TForm1::ComboBox8Change,
        &TForm1::ComboBox9Change};
    for (std::size_t i = 0; i < 4; ++i) {
        choose(cvLists[i], kCvHandlers[i]);
        choose(gateLists[i], kGateHandlers[i]);
    }

    change(snpotlab1, &TForm1::snpotlab1Change);
    change(snpotlab2, &TForm1::snpotlab2Change);
    change(snpotlab3, &TForm1::snpotlab3Change);
    change(snpotlab4, &TForm1::snpotlab4Change);
    change(snpotlab6, &TForm1::snpotlab6Change);
    change(snpotlab11, &TForm1::snpotlab11Change);
    change(snpotlab12, &TForm1::snpotlab12Change);

    // Panel2 is the start/stop gate of the trigger row; its handler is bound like the others.
    toggle(Panel2, &TForm1::Panel2Click);
    toggle(Panel6, &TForm1::Panel6Click);
    toggle(Panel13, &TForm1::Panel13Click);
    toggle(Panel14, &TForm1::Panel14Click);
    toggle(Panel15, &TForm1::Panel15Click);
    toggle(Panel16, &TForm1::Panel16Click);
    toggle(Panel19, &TForm1::Panel19Click);
    toggle(Panel20, &TForm1::Panel20Click);
    toggle(Panel21, &TForm1::Panel21Click);
    toggle(Panel22, &TForm1::Panel22Click);
    toggle(Panel23, &TForm1::Panel23Click);
    toggle(Panel24, &TForm1::Panel24Click);
    toggle(Panel25, &TForm1::Panel25Click);
    toggle(Panel26, &TForm1::Panel26Click);
    toggle(Panel27, &TForm1::Panel27Click);
    // The Cc panels are reached through ccPanels: indexes 0..3 stand for Panel28..Panel31.
    toggle(ccPanels[0], &TForm1::Panel28Click);
    toggle(ccPanels[1], &TForm1::Panel29Click);
    toggle(ccPanels[2], &TForm1::Panel30Click);
    toggle(ccPanels[3], &TForm1::Panel31Click);
}

} // namespace zelton::editor
