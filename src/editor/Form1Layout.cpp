// The main window's controls, their places, looks and initial values, and the binding of every
// handler. Positions are pixels inside the parent control.

#include "controls/ActivityLight.h"
#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/Alignment.h"
#include "editor/DisplayRules.h"
#include "editor/EditorFont.h"
#include "editor/FirstPaint.h"
#include "editor/Form1Editing.h"
#include "editor/Form1Learning.h"
#include "editor/LayoutParts.h"
#include "editor/PageControl.h"
#include "editor/Pictures.h"
#include "editor/SpeedButton.h"
#include "editor/TForm1.h"
#include "editor/TopLevelError.h"
#include "preset/TsnParam.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace zelton::editor {

namespace {

using controls::Bevel;
using controls::Tsnpotlab;
using controls::TTogglePanel;

// Height of the Config page's toolbar strip, Panel8.
constexpr int kToolbarHeight = 27;
// Height of the credit line along the foot of the About page.
constexpr int kCreditHeight = 16;
constexpr int kToolbarButtonTop = 1;
// Left edge of the row captions in the Master, MIDI Clock and Triggers boxes.
constexpr int kRowLabelLeft = 12;
// A group box's caption stands above its frame, whose top line runs 18 to 19 pixels below the
// box's top edge; inside a box the controls start at 20 or lower, clear of that line at every
// scale of the display.
constexpr int kListRowTop = 33; // first CV / GATE row, below the column headings
// List rows are 22 pixels apart, so rows 0..3 start at 33, 55, 77 and 99.
constexpr int kListRowStep = 22;
// The CV lists start at 26 and end at 26 + 161 = 187, just left of the pitch-bend column at 192.
constexpr int kCvListWidth = 161;
// The GATE lists start at 8 and end at 8 + 157 = 165, just left of the Trig column at 176.
constexpr int kGateListWidth = 157;
// The input and output lists start at 36 and end at 36 + 281 = 317, inside the 328-wide Devices
// box.
constexpr int kDeviceListWidth = 281;
// Shared height for the check boxes and radio buttons on the MIDI page.
constexpr int kCheckHeight = 17;

// Shown at the foot of the About page, followed directly by texts::kVersion.
const QString kCreditText = QStringLiteral("ZELTON editor  \u00A9 2003-2025 Tessaron   ");

// Only "Poly Mode 2" on the PIC 18F2320 takes velocity on CV2; the blanks belong to the hints.
namespace hints {
const QString kLoad = QStringLiteral("Load Parameters File ");
const QString kSave = QStringLiteral("Save Parameters File");
const QString kSendAll = QStringLiteral("Send Parameters to MIDI");
const QString kFlash = QStringLiteral("Send Write to Flash");
const QString kChangeChannel = QStringLiteral("Send Change MIDI Channel  ");
const QString kReceive = QStringLiteral("Receive Parameters from MIDI");
const QString kPlayMode = QStringLiteral("Play  Mode");
const QString kChannel = QStringLiteral("MIDI Channel");
const QString kNoteRef = QStringLiteral("Lowest MIDI Note");
const QString kDivider = QStringLiteral("MIDI Clock Divider");
const QString kDuration = QStringLiteral("Trigger Pulse Time");
const QString kThreshold = QStringLiteral("Value to reach to fire the Trigger");
const QString kBpmPresets = QStringLiteral("BPM Presets");
const QString kGate5 = QStringLiteral("Gate 5 (Start/Stop)  Output is a Trigger");
const QString kTriggerMode = QStringLiteral(" Trigg/Retrigg  Mode");
const QString kPitchBendCv1 = QStringLiteral("PitchBend assigned to CV1");
const QString kPitchBendCv3 = QStringLiteral("PitchBend assigned to CV3 ");
const QString kVelocityCv1 = QStringLiteral("Velocity assigned to CV1 ");
const QString kVelocityCv2 = QStringLiteral("Velocity assigned to CV2- Poly Mode 2 Only  ");
const QString kVelocityCv3 = QStringLiteral("Velocity assigned to CV3 ");
const QString kInputSelector = QStringLiteral("MIDI Input Selector");
// Kept with the button for assistive tools; the layout shows no tooltip on it.
const QString kSendPatchBay = QStringLiteral("Send KTZ2 setup to MIDI");
} // namespace hints

// Builds an object name from a base and a number; for example, Name("ComboBox", 2) gives
// "ComboBox2".
QString Name(const char* base, int number) {
    return QString::fromLatin1(base) + QString::number(number);
}

// Top of list row `row` inside its group box. Example: row 3 gives 33 + 3 × 22 = 99.
int ListRowTop(int row) {
    return kListRowTop + row * kListRowStep;
}

// A toggle panel sits centred on the 21-pixel row of the list beside it.
int ToggleTop(int row) {
    // Moves the toggle down by half the height difference between a list and a toggle, so the two
    // share a centre line.
    return ListRowTop(row) + (kComboHeight - kTogglePanelSize) / 2;
}

// With captionLeft, the check box is laid out right to left, so the caption sits to the left of
// the box.
QCheckBox* MakeCheckBox(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& geometry, bool checked, bool captionLeft) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setChecked(checked);
    if (captionLeft) {
        box->setLayoutDirection(Qt::RightToLeft);
    }
    return box;
}

QRadioButton* MakeRadioButton(QWidget* parent, const QString& name, const QString& caption,
                              const QRect& geometry, bool checked) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    radio->setGeometry(geometry);
    radio->setChecked(checked);
    return radio;
}

// The picture is rendered for the given device pixel ratio and shown at the given logical size, so
// it stays sharp on scaled displays.
void SetPicture(TSpeedButton* button, const QString& resource, QSize size, qreal ratio) {
    button->setIcon(QIcon(RenderPicture(resource, size, ratio)));
    button->setIconSize(size);
}

} // namespace

// Setup order matters. BuildLayout creates every control that BindHandlers connects, and
// FormCreate runs only after all setup steps, through RunGuarded.
TForm1::TForm1(TsnParam& store, midi::MidiService& service, EditorPaths paths, QWidget* parent,
               MidiStart midiStart)
    : QWidget(parent), store_(store), service_(service), paths_(std::move(paths)),
      midiStart_(midiStart),
      // Made after the first paint, the input port asks the service nothing before it.
      MidiInput1(service, midiStart == MidiStart::AfterFirstPaint
                              ? midi::TMidiInput::FirstQuery::Later
                              : midi::TMidiInput::FirstQuery::AtConstruction),
      MidiOutput1(service) {
    setObjectName(QStringLiteral("Form1"));
    BuildLayout();
    layoutFont_ = ChooseLayoutFont(this);
    BindHandlers();
    BuildEditing();
    BuildLearning();
    MidiInput1.SetSysexBufferSize(kInputSysexBufferSize);
    RunGuarded([this] { FormCreate(); });
    // Edits from here on: the preset file read at start is not written back unchanged.
    store_.SetChangeListener([this] { autosave_.Edited(); });
}

TForm1::~TForm1() {
    // No news of devices may reach a window that is going.
    StopWatchingDevices();
    // The store is held by reference, not owned. Its listener, which reaches autosave_, is
    // therefore cleared as this window is destroyed.
    store_.SetChangeListener({});
}

void TForm1::AttachWindows(TForm2& progress, TForm10& channel) {
    // Both overloads attach the progress window; this one also attaches an existing channel
    // dialog.
    editing_->progress.Attach(&progress);
    editing_->channelDialog.Attach(&channel);
}

void TForm1::AttachWindows(TForm2& progress, std::function<TForm10*()> channelOnFirstUse) {
    editing_->progress.Attach(&progress);
    // Here the channel dialog is handed over as a function that returns it, rather than as a
    // window.
    editing_->channelDialog.Attach(std::move(channelOnFirstUse));
}

void TForm1::BuildLayout() {
    setWindowTitle(texts::kMainCaption);
    // The Cc panels start in the face colour and count as on, so it must never be silver.
    faceColour_ = palette().color(QPalette::Button);
    // Example: a style whose button colour is exactly 192,192,192 gets the fixed face colour
    // 212,208,200 instead.
    if (!IsOnColour(faceColour_)) {
        faceColour_ = QColor(212, 208, 200);
    }
    QPalette p = palette();
    // The Window and Button roles share the face colour, and auto-fill makes the window paint it
    // as its background.
    p.setColor(QPalette::Window, faceColour_);
    p.setColor(QPalette::Button, faceColour_);
    setPalette(p);
    setAutoFillBackground(true);

    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Pages are added in the order Config, MIDI, About; afterwards kConfigPage is made the active
    // page.
    TabSheet2 = PageControl1->AddPage(QStringLiteral("TabSheet2"), QStringLiteral("Config"));
    TabSheet3 = PageControl1->AddPage(QStringLiteral("TabSheet3"), QStringLiteral("MIDI"));
    TabSheet1 = PageControl1->AddPage(QStringLiteral("TabSheet1"), QStringLiteral("About..."));
    BuildConfigPage(TabSheet2);
    BuildMidiPage(TabSheet3);
    BuildAboutPage(TabSheet1);
    PageControl1->SetActivePage(kConfigPage);

    // The window is sized and placed first, then the page control is fitted to its rect and lays
    // out its pages.
    resize(kClientSize);
    move(kLayoutPosition);
    PageControl1->setGeometry(rect());
    PageControl1->LayOutPages();
}

void TForm1::resizeEvent(QResizeEvent* /*event*/) {
    // Keeps the page control covering the whole client area after every resize.
    PageControl1->setGeometry(rect());
}

void TForm1::BuildConfigPage(QWidget* page) {
    // A silver strip of kToolbarHeight aligned to the top holds the toolbar. Panel3 fills the rest
    // and holds the groups.
    Panel8 = MakePanel(page, QStringLiteral("Panel8"), PanelBevel::LoweredOuter, colours::kSilver);
    Panel8->resize(Panel8->width(), kToolbarHeight);
    SetAlign(Panel8, Align::Top);
    Panel3 = MakePanel(page, QStringLiteral("Panel3"), PanelBevel::LoweredInner);
    SetAlign(Panel3, Align::Client);

    BuildToolbar(Panel8);
    BuildMasterGroups(Panel3);
    BuildDacGroup(Panel3);
    BuildGateGroup(Panel3);
}

void TForm1::BuildToolbar(QFrame* toolbar) {
    const qreal ratio = devicePixelRatioF();
    // Toolbar buttons are placed 25 pixels apart starting at left 1: 1, 26, 51, 76, 101, 126 and
    // 151.
    SpeedButton8 = new TSpeedButton(toolbar, QStringLiteral("SpeedButton8"), 1, kToolbarButtonTop);
    SetPicture(SpeedButton8, pictures::kFolder, kToolbarPictureSize, ratio);
    SetHint(SpeedButton8, hints::kLoad);

    SpeedButton17 =
        new TSpeedButton(toolbar, QStringLiteral("SpeedButton17"), 26, kToolbarButtonTop);
    SetPicture(SpeedButton17, pictures::kFloppy, kToolbarPictureSize, ratio);
    SetHint(SpeedButton17, hints::kSave);

    // Two buttons of the layout that never show and never act.
    SpeedButton19 =
        new TSpeedButton(toolbar, QStringLiteral("SpeedButton19"), 51, kToolbarButtonTop);
    // One bold font serves SpeedButton19 and the four preset buttons.
    QFont bold;
    bold.setBold(true);
    SpeedButton19->setFont(bold);
    SpeedButton19->SetNeverShown();
    SpeedButton2 = new TSpeedButton(toolbar, QStringLiteral("SpeedButton2"), 76, kToolbarButtonTop);
    SetPicture(SpeedButton2, pictures::kMidiSocket, kToolbarPictureSize, ratio);
    SetHint(SpeedButton2, hints::kReceive);
    SpeedButton2->SetNeverShown();

    SpeedButton1 =
        new TSpeedButton(toolbar, QStringLiteral("SpeedButton1"), 101, kToolbarButtonTop);
    SetPicture(SpeedButton1, pictures::kMidiSocket, kToolbarPictureSize, ratio);
    SetHint(SpeedButton1, hints::kSendAll);

    SpeedButton10 =
        new TSpeedButton(toolbar, QStringLiteral("SpeedButton10"), 126, kToolbarButtonTop);
    SetPicture(SpeedButton10, pictures::kChip, kToolbarPictureSize, ratio);
    SetHint(SpeedButton10, hints::kFlash);

    SpeedButton12 =
        new TSpeedButton(toolbar, QStringLiteral("SpeedButton12"), 151, kToolbarButtonTop);
    SetPicture(SpeedButton12, pictures::kTelevision, kTelevisionPictureSize, ratio);
    SetHint(SpeedButton12, hints::kChangeChannel);

    // The preset buttons keep the 25-pixel pitch, starting at 232 after a gap following
    // SpeedButton12 at 151.
    constexpr std::array<int, 4> kPresetButtonLeft = {232, 257, 282, 307};
    for (int i = 0; i < 4; ++i) {
        auto* button =
            new TSpeedButton(toolbar, Name("spdPar", i + 1),
                             kPresetButtonLeft[static_cast<std::size_t>(i)], kToolbarButtonTop);
        button->setText(QString::number(i + 1));
        button->setFont(bold);
        SetHint(button, QStringLiteral("Preset #") + QString::number(i + 1));
        // spdPar holds the buttons in preset order, so index i is the button labelled i + 1.
        spdPar[static_cast<std::size_t>(i)] = button;
    }
    // Preset 1 starts marked as active; CurrentPreset reads this back through the yellow font.
    SetPresetButtonLook(0);
}

// For activePreset 0..3, exactly one button gets a yellow font and is drawn opaque, while the
// others use the window text colour and stay transparent. For any other value no button is yellow,
// and CurrentPreset falls back to 0.
void TForm1::SetPresetButtonLook(int activePreset) {
    const QColor windowText = palette().color(QPalette::WindowText);
    for (int i = 0; i < 4; ++i) {
        TSpeedButton* button = spdPar[static_cast<std::size_t>(i)];
        const bool active = i == activePreset;
        button->SetFontColor(active ? colours::kYellow : windowText);
        button->SetTransparent(!active);
    }
}

void TForm1::BuildMasterGroups(QWidget* content) {
    const QColor windowText = palette().color(QPalette::WindowText);
    using namespace colours;

    // The top row has Master at x 4, MIDI Clock at 116 and Triggers at 228. Each box is about 109
    // wide, with 3-pixel gaps (4 + 109 + 3 = 116).
    QGroupBox* master = MakeGroupBox(content, QStringLiteral("GroupBox19"),
                                     QStringLiteral("Master"), {4, 4, 109, 85});
    MakeLabel(master, QStringLiteral("Mode"), kRowLabelLeft, 23, 48);
    snpotlab2 = MakeValueLabel(master, {QStringLiteral("snpotlab2"),
                                        QStringLiteral("Panel7"),
                                        {62, 21, 38, 16},
                                        {36, 14},
                                        windowText,
                                        kGreen,
                                        kLime,
                                        QStringLiteral("Mono"),
                                        0,
                                        0,
                                        4,
                                        25,
                                        hints::kPlayMode});
    // Panel7 is the frame that MakeValueLabel created under that name for the play-mode label. It
    // is looked up by name so ShowPlayMode can give it the label's background colour.
    Panel7 = master->findChild<QFrame*>(QStringLiteral("Panel7"));
    MakeLabel(master, QStringLiteral("Channel"), kRowLabelLeft, 43, 52);
    snpotlab4 = MakeValueLabel(master, {QStringLiteral("snpotlab4"),
                                        QStringLiteral("Panel11"),
                                        {66, 41, 27, 16},
                                        {25, 13},
                                        kBlack,
                                        kBlack,
                                        kAqua,
                                        QStringLiteral("1"),
                                        1,
                                        1,
                                        16,
                                        32,
                                        hints::kChannel});
    MakeLabel(master, QStringLiteral("NoteRef"), kRowLabelLeft, 63, 48);
    snpotlab6 = MakeValueLabel(master, {QStringLiteral("snpotlab6"),
                                        QStringLiteral("Panel12"),
                                        {62, 61, 37, 16},
                                        {32, 13},
                                        windowText,
                                        kBlack,
                                        kAqua,
                                        QStringLiteral("12"),
                                        12,
                                        0,
                                        127,
                                        150,
                                        hints::kNoteRef});

    QGroupBox* clock = MakeGroupBox(content, QStringLiteral("GroupBox18"),
                                    QStringLiteral("MIDI Clock "), {116, 4, 109, 85});
    MakeLabel(clock, QStringLiteral("Divide by"), kRowLabelLeft, 23, 52);
    snpotlab3 = MakeValueLabel(clock, {QStringLiteral("snpotlab3"),
                                       QStringLiteral("Panel10"),
                                       {66, 21, 27, 16},
                                       {25, 13},
                                       kBlack,
                                       kBlack,
                                       kAqua,
                                       QStringLiteral("24"),
                                       24,
                                       0,
                                       255,
                                       96,
                                       hints::kDivider});
    // ShowPreset picks this list's entry from the divider label's state; user choices reach
    // ComboBox1Change through activated.
    ComboBox1 =
        MakeComboBox(clock, QStringLiteral("ComboBox1"), kRowLabelLeft, 46, 85, hints::kBpmPresets);

    QGroupBox* triggers = MakeGroupBox(content, QStringLiteral("GroupBox6"),
                                       QStringLiteral("Triggers"), {228, 5, 105, 84});
    MakeLabel(triggers, QStringLiteral("Duration"), kRowLabelLeft, 23, 52);
    snpotlab11 = MakeValueLabel(triggers, {QStringLiteral("snpotlab11"),
                                           QStringLiteral("Panel9"),
                                           {66, 21, 27, 16},
                                           {25, 13},
                                           kBlack,
                                           kBlack,
                                           kAqua,
                                           QStringLiteral("1"),
                                           1,
                                           1,
                                           255,
                                           96,
                                           hints::kDuration});
    MakeLabel(triggers, QStringLiteral("Thresh."), kRowLabelLeft, 43, 52);
    snpotlab12 = MakeValueLabel(triggers, {QStringLiteral("snpotlab12"),
                                           QStringLiteral("Panel18"),
                                           {66, 41, 27, 16},
                                           {25, 13},
                                           windowText,
                                           kBlack,
                                           kAqua,
                                           QStringLiteral("12"),
                                           12,
                                           0,
                                           255,
                                           96,
                                           hints::kThreshold});
    MakeLabel(triggers, QStringLiteral("Gate 5 "), kRowLabelLeft, 63, 52);
    // Panel2 belongs to the trigger group as bit 4, even though it sits in the Triggers box rather
    // than in the Gate box's Trig column.
    Panel2 = MakeToggle(triggers, QStringLiteral("Panel2"), 73, 63, kSilver, hints::kGate5,
                        Bevel::LoweredInner);

    // This empty, captionless box fills the top row up to x 465 (336 + 129), the same right edge
    // as the Gate box (264 + 201).
    MakeGroupBox(content, QStringLiteral("GroupBox13"), QString(), {336, 4, 129, 85});
}

void TForm1::BuildDacGroup(QWidget* content) {
    using namespace colours;
    QGroupBox* dac = MakeGroupBox(content, QStringLiteral("GroupBox7"), QStringLiteral("DAC"),
                                  {4, 92, 257, 125});
    // Column headings: Cc above the Cc toggles, PB VL above the pitch-bend and velocity toggles,
    // and 5V above the range toggles.
    MakeLabel(dac, QStringLiteral("Cc"), 6, 20, 20);
    MakeLabel(dac, QStringLiteral("PB VL "), 190, 20, 38);
    MakeLabel(dac, QStringLiteral("5V"), 231, 20, 20);

    constexpr int kCcLeft = 8;
    constexpr int kListLeft = 26;
    constexpr int kPitchBendLeft = 192;
    constexpr int kVelocityLeft = 208;
    constexpr int kRangeLeft = 232;
    for (int row = 0; row < 4; ++row) {
        const auto r = static_cast<std::size_t>(row);
        // Row r creates Cc toggle Panel(28 + r) and CV list ComboBox(2 + r). Because the Cc
        // toggles start in faceColour_, every output starts out on.
        ccPanels[r] = MakeToggle(dac, Name("Panel", 28 + row), kCcLeft, ToggleTop(row), faceColour_,
                                 QString(), Bevel::LoweredInner);
        cvLists[r] =
            MakeComboBox(dac, Name("ComboBox", 2 + row), kListLeft, ListRowTop(row), kCvListWidth,
                         QStringLiteral("MIDI CC assigned to CV") + QString::number(row));
        cvLists[r]->setMaxVisibleItems(kListDropDownCount);
    }
    // Pitch-bend and velocity toggles exist only for rows 1..3, one per bit of their three-bit
    // groups; row 0 has none.
    Panel24 = MakeToggle(dac, QStringLiteral("Panel24"), kPitchBendLeft, ToggleTop(1), kSilver,
                         hints::kPitchBendCv1, Bevel::LoweredOuter);
    Panel6 = MakeToggle(dac, QStringLiteral("Panel6"), kPitchBendLeft, ToggleTop(2), kSilver,
                        QString(), Bevel::LoweredOuter);
    Panel26 = MakeToggle(dac, QStringLiteral("Panel26"), kPitchBendLeft, ToggleTop(3), kSilver,
                         hints::kPitchBendCv3, Bevel::LoweredInner);
    Panel25 = MakeToggle(dac, QStringLiteral("Panel25"), kVelocityLeft, ToggleTop(1), kSilver,
                         hints::kVelocityCv1, Bevel::LoweredInner);
    Panel15 = MakeToggle(dac, QStringLiteral("Panel15"), kVelocityLeft, ToggleTop(2), kSilver,
                         hints::kVelocityCv2, Bevel::LoweredInner);
    Panel27 = MakeToggle(dac, QStringLiteral("Panel27"), kVelocityLeft, ToggleTop(3), kSilver,
                         hints::kVelocityCv3, Bevel::LoweredInner);
    // Range toggles cover all four rows, one per CV output, in the range group's bit order.
    Panel20 = MakeToggle(dac, QStringLiteral("Panel20"), kRangeLeft, ToggleTop(0), kSilver,
                         QString(), Bevel::LoweredInner);
    Panel21 = MakeToggle(dac, QStringLiteral("Panel21"), kRangeLeft, ToggleTop(1), kSilver,
                         QString(), Bevel::LoweredInner);
    Panel22 = MakeToggle(dac, QStringLiteral("Panel22"), kRangeLeft, ToggleTop(2), kSilver,
                         QString(), Bevel::LoweredInner);
    Panel23 = MakeToggle(dac, QStringLiteral("Panel23"), kRangeLeft, ToggleTop(3), kSilver,
                         QString(), Bevel::LoweredInner);
}

void TForm1::BuildGateGroup(QWidget* content) {
    using namespace colours;
    // The Gate box stands right of the DAC box, which ends at 4 + 257 = 261.
    QGroupBox* gate = MakeGroupBox(content, QStringLiteral("GroupBox5"), QStringLiteral("Gate"),
                                   {264, 92, 201, 125});
    MakeLabel(gate, QStringLiteral("Trig"), 171, 20, 26);
    constexpr int kListLeft = 8;
    constexpr int kTriggerLeft = 176;
    const std::array<QString, 4> triggerNames = {
        QStringLiteral("Panel13"), QStringLiteral("Panel14"), QStringLiteral("Panel16"),
        QStringLiteral("Panel19")};
    // The toggles are built alongside their lists in the loop, then handed to the named members in
    // row order, which is the trigger byte's bit order 0..3.
    std::array<TTogglePanel*, 4> triggers{};
    for (int row = 0; row < 4; ++row) {
        const auto r = static_cast<std::size_t>(row);
        gateLists[r] = MakeComboBox(
            gate, Name("ComboBox", 6 + row), kListLeft, ListRowTop(row), kGateListWidth,
            QStringLiteral("MIDI CC assigned to GATE") + QString::number(row));
        gateLists[r]->setMaxVisibleItems(kListDropDownCount);
        // All four Trig toggles share one hint.
        triggers[r] = MakeToggle(gate, triggerNames[r], kTriggerLeft, ToggleTop(row), kSilver,
                                 hints::kTriggerMode, Bevel::LoweredInner);
    }
    Panel13 = triggers[0];
    Panel14 = triggers[1];
    Panel16 = triggers[2];
    Panel19 = triggers[3];
}

void TForm1::BuildMidiPage(QWidget* page) {
    using namespace colours;
    QFrame* panel4 = MakePanel(page, QStringLiteral("Panel4"), PanelBevel::LoweredOuter);
    SetAlign(panel4, Align::Client);

    QGroupBox* devices = MakeGroupBox(panel4, QStringLiteral("GroupBox4"),
                                      QStringLiteral("Devices"), {5, 1, 328, 112});
    MakeLabel(devices, QStringLiteral("In"), 10, 26, 13); // the input's light stands beside it
    cmbInput = MakeComboBox(devices, QStringLiteral("cmbInput"), 36, 22, kDeviceListWidth);
    InputLight = new controls::TActivityLight(devices);
    InputLight->setObjectName(QStringLiteral("InputLight"));
    // Centres the light vertically on the input list's row, which starts at 22; the light sits
    // between the "In" caption and the list.
    InputLight->move(24, 22 + (kComboHeight - controls::TActivityLight::kDiameter) / 2);
    MakeLabel(devices, QStringLiteral("Out"), 10, 52, 24);
    cmbOutput = MakeComboBox(devices, QStringLiteral("cmbOutput"), 36, 48, kDeviceListWidth);
    // Real-time sending starts off.
    CheckBox38 = MakeCheckBox(devices, QStringLiteral("CheckBox38"),
                              QStringLiteral("Send Parameters Real Time "),
                              {36, 82, 220, kCheckHeight}, false, false);

    QGroupBox* patchBay = MakeGroupBox(panel4, QStringLiteral("GroupBox2"),
                                       QStringLiteral("KTZ2 Control"), {336, 1, 129, 112});
    MakeLabel(patchBay, QStringLiteral("Input"), 10, 27, 36);
    snpotlab1 = MakeValueLabel(patchBay, {QStringLiteral("snpotlab1"),
                                          QStringLiteral("Panel5"),
                                          {50, 25, 27, 16},
                                          {25, 13},
                                          kBlack,
                                          kBlack,
                                          kAqua,
                                          QStringLiteral("2"),
                                          2,
                                          0,
                                          7,
                                          80,
                                          hints::kInputSelector});
    SpeedButton5 = new TSpeedButton(patchBay, QStringLiteral("SpeedButton5"), 92, 21);
    SetPicture(SpeedButton5, pictures::kMidiSocket, kToolbarPictureSize, devicePixelRatioF());
    // Drawn opaque; its hint is set only as an accessible description.
    SpeedButton5->SetTransparent(false);
    SpeedButton5->setAccessibleDescription(hints::kSendPatchBay);
    // Both check boxes show their caption to the left of the box. Merge Input starts unchecked and
    // Startup send starts checked.
    CheckBox1 = MakeCheckBox(patchBay, QStringLiteral("CheckBox1"), QStringLiteral("Merge Input"),
                             {8, 54, 110, kCheckHeight}, false, true);
    CheckBox2 = MakeCheckBox(patchBay, QStringLiteral("CheckBox2"), QStringLiteral("Startup send"),
                             {8, 80, 110, kCheckHeight}, true, true);

    QGroupBox* firmware = MakeGroupBox(panel4, QStringLiteral("GroupBox3"),
                                       QStringLiteral("Firmware v3.x"), {6, 116, 185, 129});
    // The second radio button starts checked. Clicking either button applies the firmware limits
    // through RadioButton1Click.
    RadioButton1 =
        MakeRadioButton(firmware, QStringLiteral("RadioButton1"),
                        QStringLiteral("PIC 18F2320 - 40MHz"), {12, 28, 165, kCheckHeight}, false);
    RadioButton2 =
        MakeRadioButton(firmware, QStringLiteral("RadioButton2"),
                        QStringLiteral("PIC 16F876   - 20MHz"), {12, 56, 165, kCheckHeight}, true);
}

void TForm1::BuildAboutPage(QWidget* page) {
    using namespace colours;
    QFrame* panel1 = MakePanel(page, QStringLiteral("Panel1"), PanelBevel::None);
    SetAlign(panel1, Align::Client);

    auto* picture = new QLabel(panel1);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Decoded when the About page is first shown: the start does not wait for it.
    OnFirstShow(*picture, [picture] { picture->setPixmap(QPixmap::fromImage(AboutPicture())); });
    SetAlign(picture, Align::Client);

    // The logo is a child of the picture label, so it stays at 72, 96 over the picture however the
    // picture is sized.
    auto* logo = new QLabel(picture);
    logo->setObjectName(QStringLiteral("Image2"));
    logo->setGeometry(72, 96, kLogoSize.width(), kLogoSize.height());
    logo->setPixmap(RenderPicture(pictures::kLogo, kLogoSize, devicePixelRatioF()));

    auto* credit = new QLabel(kCreditText + texts::kVersion, panel1);
    credit->setObjectName(QStringLiteral("Label2"));
    // Only the height is fixed to kCreditHeight before the label is aligned to the bottom of
    // panel1.
    credit->resize(credit->width(), kCreditHeight);
    SetAlign(credit, Align::Bottom);
    credit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont creditFont;
    creditFont.setPixelSize(kCreditFontPixels);
    credit->setFont(creditFont);
    // Grey background with aqua text; auto-fill is needed for the Window colour to be painted
    // behind the text.
    QPalette p = credit->palette();
    p.setColor(QPalette::Window, kGrey);
    p.setColor(QPalette::WindowText, kAqua);
    credit->setPalette(p);
    credit->setAutoFillBackground(true);
}

void TForm1::BindHandlers() {
    // Every binding wraps its handler in Guarded and calls it through the member pointer on this
    // window.
    auto click = [this](QAbstractButton* button, void (TForm1::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                Guarded([this, handler] { (this->*handler)(); }));
    };
    // activated: a choice of the user; selecting an entry from code raises nothing.
    auto choose = [this](QComboBox* list, void (TForm1::*handler)()) {
        connect(list, &QComboBox::activated, this,
                Guarded([this, handler] { (this->*handler)(); }));
    };
    // Value labels and toggle panels each hold one callback, which is assigned rather than
    // connected, so a second binding would replace the first.
    auto change = [this](Tsnpotlab* label, void (TForm1::*handler)()) {
        label->OnChange = Guarded([this, handler] { (this->*handler)(); });
    };
    auto toggle = [this](TTogglePanel* panel, void (TForm1::*handler)()) {
        panel->OnClick = Guarded([this, handler] { (this->*handler)(); });
    };

    click(SpeedButton8, &TForm1::SpeedButton8Click);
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
    // Both firmware buttons run RadioButton1Click, which reads RadioButton1's checked state, so
    // either click applies the correct limits.
    click(RadioButton2, &TForm1::RadioButton1Click);

    choose(cmbInput, &TForm1::cmbInputChange);
    choose(cmbOutput, &TForm1::cmbOutputChange);
    choose(ComboBox1, &TForm1::ComboBox1Change);
    constexpr std::array<void (TForm1::*)(), 4> kCvHandlers = {
        &TForm1::ComboBox2Change, &TForm1::ComboBox3Change, &TForm1::ComboBox4Change,
        &TForm1::ComboBox5Change};
    constexpr std::array<void (TForm1::*)(), 4> kGateHandlers = {
        &TForm1::ComboBox6Change, &TForm1::ComboBox7Change, &TForm1::ComboBox8Change,
        &TForm1::ComboBox9Change};
    // List i gets handler ComboBox(2 + i)Change for CV and ComboBox(6 + i)Change for GATE,
    // matching the numbers in their object names.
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
    // The Cc toggles keep their object-name numbers in their handlers: ccPanels[0] is Panel28,
    // through ccPanels[3] as Panel31.
    toggle(ccPanels[0], &TForm1::Panel28Click);
    toggle(ccPanels[1], &TForm1::Panel29Click);
    toggle(ccPanels[2], &TForm1::Panel30Click);
    toggle(ccPanels[3], &TForm1::Panel31Click);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The window closes even when closing a port failed: the presets and settings are written
    // first, and a window that cannot be closed would only make the user kill the program.
    if (!closed_) {
        // Set before FormClose runs, so any later close event, including one raised during
        // FormClose, does not run it again.
        closed_ = true;
        RunGuarded([this] { FormClose(); });
    }
    event->accept();
}

} // namespace zelton::editor
