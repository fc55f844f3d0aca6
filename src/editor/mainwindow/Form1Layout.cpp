// The main window's controls, their places, looks and initial values (Form1Bindings.cpp binds
// their handlers). Positions are pixels inside the parent control.

#include "controls/ActivityLight.h"
#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/dialogs/MessagePresenter.h"
#include "editor/dialogs/TopLevelError.h"
#include "editor/editing/DisplayRules.h"
#include "editor/mainwindow/Form1Editing.h"
#include "editor/mainwindow/Form1Learning.h"
#include "editor/mainwindow/Form1Monitoring.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/storage/PresetFileMessages.h"
#include "editor/widgets/Alignment.h"
#include "editor/widgets/EditorFont.h"
#include "editor/widgets/FirstPaint.h"
#include "editor/widgets/LayoutParts.h"
#include "editor/widgets/PageControl.h"
#include "editor/widgets/Pictures.h"
#include "editor/widgets/SpeedButton.h"
#include "preset/TsnParam.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>

namespace zelton::editor {

namespace {

using controls::Bevel;
using controls::Tsnpotlab;
using controls::TTogglePanel;

// Height of the Config page's tool bar, Panel8, set in BuildConfigPage.
constexpr int kToolbarHeight = 27;
// Height of the credit line at the foot of the About page.
constexpr int kCreditHeight = 16;
constexpr int kToolbarButtonTop = 1;
// Left edge, inside each group box, of the row captions such as "Mode" and "Divide by"; ComboBox1
// starts there too.
constexpr int kRowLabelLeft = 12;
// A group box's caption stands above its frame, whose top line runs 18 to 19 pixels below the
// box's top edge; inside a box the controls start at 20 or lower, clear of that line at every
// scale of the display.
constexpr int kListRowTop = 33; // first CV / GATE row, below the column headings
// Each CV and GATE row lies this far below the one above, so rows 0 to 3 start at 33, 55, 77 and
// 99.
constexpr int kListRowStep = 22;
constexpr int kCvListWidth = 161;
constexpr int kGateListWidth = 157;
// Width of the input and output device lists on the MIDI page.
constexpr int kDeviceListWidth = 281;
constexpr int kCheckHeight = 17;

// The first part of the About page's credit line; texts::kVersion is appended to it in
// BuildAboutPage.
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

// Builds object names, e.g. Name("Panel", 28) gives "Panel28"; TogglePanelOf and the history's
// step names find controls by these names, so they must keep this form.
QString Name(const char* base, int number) {
    return QString::fromLatin1(base) + QString::number(number);
}

// Row 2, for example, starts at 33 + 2 × 22 = 77.
int ListRowTop(int row) {
    return kListRowTop + row * kListRowStep;
}

// A toggle panel sits centred on the 21-pixel row of the list beside it.
int ToggleTop(int row) {
    // The difference is halved by integer division, so an odd difference leaves the panel one
    // pixel nearer the top than the bottom.
    return ListRowTop(row) + (kComboHeight - kTogglePanelSize) / 2;
}

// With captionLeft the right-to-left direction puts the caption left of the box; the patch-bay
// boxes use it, the real-time box does not.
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

// No button group is made: radio buttons are exclusive among siblings by Qt's default, so the two
// firmware buttons, which share one group box, exclude each other.
QRadioButton* MakeRadioButton(QWidget* parent, const QString& name, const QString& caption,
                              const QRect& geometry, bool checked) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    radio->setGeometry(geometry);
    radio->setChecked(checked);
    return radio;
}

// The picture is rendered at the given size for the given pixel ratio, and the icon size is set to
// that same size so the button does not scale the icon to another size.
void SetPicture(TSpeedButton* button, const QString& resource, QSize size, qreal ratio) {
    button->setIcon(QIcon(RenderPicture(resource, size, ratio)));
    button->setIconSize(size);
}

} // namespace

// autosaveReport_ gets a test that is true while any mouse button is down and a warning that names
// plan_.writeFile, which is why plan_ is set before it.
TForm1::TForm1(TsnParam& store, midi::MidiService& service, EditorPaths paths, QWidget* parent,
               MidiStart midiStart, std::optional<PresetFilePlan> plan)
    : QWidget(parent), store_(store), service_(service), paths_(std::move(paths)),
      plan_(plan ? std::move(*plan) : PlanPresetFile(paths_)), midiStart_(midiStart),
      // A box in the middle of a drag would take the mouse from the value being dragged.
      autosaveReport_([] { return QGuiApplication::mouseButtons() != Qt::NoButton; },
                      [this](std::error_code error) {
                          (void)Presenter().Show({AutosaveFailedText(plan_.writeFile, error),
                                                  QCoreApplication::applicationName(),
                                                  MessageIcon::Warning, MessageButtons::Ok});
                      }),
      // Made after the first paint, the input port asks the service nothing before it.
      MidiInput1(service, midiStart == MidiStart::AfterFirstPaint
                              ? midi::TMidiInput::FirstQuery::Later
                              : midi::TMidiInput::FirstQuery::AtConstruction),
      MidiOutput1(service) {
    setObjectName(QStringLiteral("Form1"));
    // The controls come first, since every later step finds or binds them; BindHandlers must also
    // run before BuildHistory, which wraps the OnClick each toggle panel already holds.
    BuildLayout();
    BuildAccessibility();
    layoutFont_ = ChooseLayoutFont(this);
    BindHandlers();
    // Before BuildHistory, which takes editing_->history, and before any AttachWindows call, which
    // uses editing_.
    BuildEditing();
    BuildLearning();
    BuildHistory();
    BuildMonitor();
    MidiInput1.SetSysexBufferSize(kInputSysexBufferSize);
    // No writer is made when the plan names no file to write; writer_ then stays empty.
    if (!plan_.writeFile.isEmpty()) {
        // Told on the writer's thread; the result crosses to the window's thread, and is
        // dropped there when the window has gone.
        writer_ = std::make_unique<PresetWriter>(
            QFile::encodeName(plan_.writeFile).toStdString(),
            [this](std::uint64_t request, std::error_code result) {
                QMetaObject::invokeMethod(
                    this, [this, request, result] { AutosaveWritten(request, result); },
                    Qt::QueuedConnection);
            });
    }
    // FormCreate runs before the change listener is set, so changes it makes to the store neither
    // set edited_ nor reach autosave_.
    RunGuarded([this] { FormCreate(); });
    // Edits from here on: the preset file read at start is not written back unchanged.
    store_.SetChangeListener([this] {
        // Any later change to the store marks the window edited and tells autosave_.
        edited_ = true;
        autosave_.Edited();
    });
}

TForm1::~TForm1() {
    // What the writer still writes reaches no window that is going.
    writer_.reset();
    // No news of devices may reach a window that is going.
    StopWatchingDevices();
    // store_ is held by reference and not owned by the window; the empty listener keeps later
    // changes from calling into a destroyed window.
    store_.SetChangeListener({});
    // The focus moves while the window closes, after the history has gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Both overloads need editing_, which the constructor builds; the second hands the channel dialog
// a function that makes the window on first use instead of a finished window.
void TForm1::AttachWindows(TForm2& progress, TForm10& channel) {
    editing_->progress.Attach(&progress);
    editing_->channelDialog.Attach(&channel);
}

void TForm1::AttachWindows(TForm2& progress, std::function<TForm10*()> channelOnFirstUse) {
    editing_->progress.Attach(&progress);
    editing_->channelDialog.Attach(std::move(channelOnFirstUse));
}

void TForm1::BuildLayout() {
    setWindowTitle(texts::kMainCaption);
    // The Cc panels start in the face colour and count as on, so it must never be silver.
    faceColour_ = palette().color(QPalette::Button);
    // The palette's button colour is kept only when IsOnColour accepts it; otherwise the fixed
    // colour below replaces it, so the Cc panels made with faceColour_ in BuildDacGroup start on.
    if (!IsOnColour(faceColour_)) {
        faceColour_ = QColor(212, 208, 200);
    }
    QPalette p = palette();
    // The window and button roles both take the face colour; setAutoFillBackground makes the
    // window paint it behind every page.
    p.setColor(QPalette::Window, faceColour_);
    p.setColor(QPalette::Button, faceColour_);
    setPalette(p);
    setAutoFillBackground(true);

    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Pages are added in the order Config, MIDI, About; the second argument is the tab caption the
    // user sees, the first the object name.
    TabSheet2 = PageControl1->AddPage(QStringLiteral("TabSheet2"), QStringLiteral("Config"));
    TabSheet3 = PageControl1->AddPage(QStringLiteral("TabSheet3"), QStringLiteral("MIDI"));
    TabSheet1 = PageControl1->AddPage(QStringLiteral("TabSheet1"), QStringLiteral("About..."));
    BuildConfigPage(TabSheet2);
    BuildMidiPage(TabSheet3);
    BuildAboutPage(TabSheet1);
    // Set before sizing, so the window first shows the Config page.
    PageControl1->SetActivePage(kConfigPage);

    resize(kClientSize);
    // Smaller, the pages would cut their controls off.
    setMinimumSize(kClientSize);
    move(kLayoutPosition);
    // The page control fills the window, LayOutPages comes after that geometry so the pages are
    // placed at the final size, and resizeEvent keeps the fill afterwards.
    PageControl1->setGeometry(rect());
    PageControl1->LayOutPages();
}

void TForm1::resizeEvent(QResizeEvent* /*event*/) {
    PageControl1->setGeometry(rect());
}

void TForm1::BuildConfigPage(QWidget* page) {
    Panel8 = MakePanel(page, QStringLiteral("Panel8"), PanelBevel::LoweredOuter, colours::kSilver);
    // The tool bar is 27 pixels high and aligned to the top; Panel3, aligned to the client area,
    // takes the rest of the page.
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
    // The pictures are rendered once, at the pixel ratio the window has while it is built.
    const qreal ratio = devicePixelRatioF();
    // Tool bar buttons stand 25 pixels apart from left 1: 1, 26, 51, 76, 101, 126 and 151;
    // SpeedButton19 and SpeedButton2 hold places 51 and 76.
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
    // A default font made bold, shared by SpeedButton19 and the four preset buttons.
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

    // The preset buttons keep the 25-pixel step from 232: 232, 257, 282 and 307.
    constexpr std::array<int, 4> kPresetButtonLeft = {232, 257, 282, 307};
    for (int i = 0; i < 4; ++i) {
        // spdPar[i] is named and captioned with i + 1, so preset 0 is button "spdPar1" showing
        // "1".
        auto* button =
            new TSpeedButton(toolbar, Name("spdPar", i + 1),
                             kPresetButtonLeft[static_cast<std::size_t>(i)], kToolbarButtonTop);
        button->setText(QString::number(i + 1));
        button->setFont(bold);
        SetHint(button, QStringLiteral("Preset #") + QString::number(i + 1));
        spdPar[static_cast<std::size_t>(i)] = button;
    }
    // Preset 0 starts active; CurrentPreset finds it again by the yellow font this sets.
    SetPresetButtonLook(0);
}

// Only the button at activePreset gets the yellow font and is opaque and selected; the others take
// the window's text colour and are transparent. A value outside 0 to 3 leaves no button active.
void TForm1::SetPresetButtonLook(int activePreset) {
    const QColor windowText = palette().color(QPalette::WindowText);
    for (int i = 0; i < 4; ++i) {
        TSpeedButton* button = spdPar[static_cast<std::size_t>(i)];
        const bool active = i == activePreset;
        button->SetFontColor(active ? colours::kYellow : windowText);
        button->SetTransparent(!active);
        button->SetSelected(active);
    }
}

void TForm1::BuildMasterGroups(QWidget* content) {
    const QColor windowText = palette().color(QPalette::WindowText);
    using namespace colours;

    QGroupBox* master = MakeGroupBox(content, QStringLiteral("GroupBox19"),
                                     QStringLiteral("Master"), {4, 4, 109, 85});
    MakeLabel(master, QStringLiteral("Mode"), kRowLabelLeft, 23, 48);
    // The play-mode label starts at 0 with a maximum of 4; ApplyFirmwareLimits later sets the
    // maximum for the chosen firmware.
    snpotlab2 = MakeValueLabel(master, {.name = QStringLiteral("snpotlab2"),
                                        .frameName = QStringLiteral("Panel7"),
                                        .frame = {62, 21, 38, 16},
                                        .label = {36, 14},
                                        .frameColour = windowText,
                                        .background = kGreen,
                                        .text = kLime,
                                        .caption = QStringLiteral("Mono"),
                                        .state = 0,
                                        .min = 0,
                                        .max = 4,
                                        .cursorRange = 25,
                                        .hint = hints::kPlayMode});
    // MakeValueLabel returns only the label, so its frame is found by the frameName given above;
    // ShowPlayMode paints this frame's background to match the label.
    Panel7 = master->findChild<QFrame*>(QStringLiteral("Panel7"));
    MakeLabel(master, QStringLiteral("Channel"), kRowLabelLeft, 43, 52);
    // The channel label counts 1 to 16 while the stored byte counts from 0; ShowPreset adds the 1.
    snpotlab4 = MakeValueLabel(master, {.name = QStringLiteral("snpotlab4"),
                                        .frameName = QStringLiteral("Panel11"),
                                        .frame = {66, 41, 27, 16},
                                        .frameColour = kBlack,
                                        .background = kBlack,
                                        .text = kAqua,
                                        .caption = QStringLiteral("1"),
                                        .state = 1,
                                        .min = 1,
                                        .max = 16,
                                        .cursorRange = 32,
                                        .hint = hints::kChannel});
    MakeLabel(master, QStringLiteral("NoteRef"), kRowLabelLeft, 63, 48);
    // The start caption "12" matches only the start state; ShowPreset and snpotlab6Change replace
    // it with the note's name.
    snpotlab6 = MakeValueLabel(master, {.name = QStringLiteral("snpotlab6"),
                                        .frameName = QStringLiteral("Panel12"),
                                        .frame = {62, 61, 37, 16},
                                        .label = {32, 13},
                                        .frameColour = windowText,
                                        .background = kBlack,
                                        .text = kAqua,
                                        .caption = QStringLiteral("12"),
                                        .state = 12,
                                        .min = 0,
                                        .max = 127,
                                        .cursorRange = 150,
                                        .hint = hints::kNoteRef});

    QGroupBox* clock = MakeGroupBox(content, QStringLiteral("GroupBox18"),
                                    QStringLiteral("MIDI Clock "), {116, 4, 109, 85});
    MakeLabel(clock, QStringLiteral("Divide by"), kRowLabelLeft, 23, 52);
    // Divider 0 to 255, starting at 24; ComboBox1 below follows it through ClockPresetForDivider.
    snpotlab3 = MakeValueLabel(clock, {.name = QStringLiteral("snpotlab3"),
                                       .frameName = QStringLiteral("Panel10"),
                                       .frame = {66, 21, 27, 16},
                                       .frameColour = kBlack,
                                       .background = kBlack,
                                       .text = kAqua,
                                       .caption = QStringLiteral("24"),
                                       .state = 24,
                                       .min = 0,
                                       .max = 255,
                                       .cursorRange = 96,
                                       .hint = hints::kDivider});
    // Choosing an item here sets snpotlab3 and edits exactly as a drag of that label would.
    ComboBox1 =
        MakeComboBox(clock, QStringLiteral("ComboBox1"), kRowLabelLeft, 46, 85, hints::kBpmPresets);

    QGroupBox* triggers = MakeGroupBox(content, QStringLiteral("GroupBox6"),
                                       QStringLiteral("Triggers"), {228, 5, 105, 84});
    MakeLabel(triggers, QStringLiteral("Duration"), kRowLabelLeft, 23, 52);
    // The trigger duration starts at 1 and never goes below it, unlike the threshold below, which
    // reaches 0.
    snpotlab11 = MakeValueLabel(triggers, {.name = QStringLiteral("snpotlab11"),
                                           .frameName = QStringLiteral("Panel9"),
                                           .frame = {66, 21, 27, 16},
                                           .frameColour = kBlack,
                                           .background = kBlack,
                                           .text = kAqua,
                                           .caption = QStringLiteral("1"),
                                           .state = 1,
                                           .min = 1,
                                           .max = 255,
                                           .cursorRange = 96,
                                           .hint = hints::kDuration});
    MakeLabel(triggers, QStringLiteral("Thresh."), kRowLabelLeft, 43, 52);
    snpotlab12 = MakeValueLabel(triggers, {.name = QStringLiteral("snpotlab12"),
                                           .frameName = QStringLiteral("Panel18"),
                                           .frame = {66, 41, 27, 16},
                                           .frameColour = windowText,
                                           .background = kBlack,
                                           .text = kAqua,
                                           .caption = QStringLiteral("12"),
                                           .state = 12,
                                           .min = 0,
                                           .max = 255,
                                           .cursorRange = 96,
                                           .hint = hints::kThreshold});
    MakeLabel(triggers, QStringLiteral("Gate 5 "), kRowLabelLeft, 63, 52);
    // The Gate 5 toggle starts silver, which does not count as on.
    Panel2 = MakeToggle(triggers, QStringLiteral("Panel2"), 73, 63, kSilver, hints::kGate5,
                        Bevel::LoweredInner);

    MakeGroupBox(content, QStringLiteral("GroupBox13"), QString(), {336, 4, 129, 85});
}

void TForm1::BuildDacGroup(QWidget* content) {
    using namespace colours;
    QGroupBox* dac = MakeGroupBox(content, QStringLiteral("GroupBox7"), QStringLiteral("DAC"),
                                  {4, 92, 257, 125});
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
        // Rows 0 to 3 give Panel28 to Panel31 and ComboBox2 to ComboBox5, the names their handlers
        // and the history's step names expect; ccPanels[row] is the Cc panel of output row, in
        // faceColour_ so each starts on.
        ccPanels[r] = MakeToggle(dac, Name("Panel", 28 + row), kCcLeft, ToggleTop(row), faceColour_,
                                 QString(), Bevel::LoweredInner);
        cvLists[r] =
            MakeComboBox(dac, Name("ComboBox", 2 + row), kListLeft, ListRowTop(row), kCvListWidth,
                         QStringLiteral("MIDI CC assigned to CV") + QString::number(row));
        // kListDropDownCount caps how many items the open list shows before it scrolls.
        cvLists[r]->setMaxVisibleItems(kListDropDownCount);
    }
    // The pitch-bend, velocity and 5 V columns; CV0 has neither pitch bend nor velocity.
    struct Toggle {
        // A pointer to a member of TForm1, so one loop can fill each named panel member of the
        // window.
        TTogglePanel* TForm1::*member;
        const char* name;
        int left;
        int row;
        QString hint = {};
        Bevel bevel = Bevel::LoweredInner;
    };
    // Pitch bend and velocity cover rows 1 to 3 only, the 5 V column all four rows; Panel6 carries
    // no hint, and Panel24 and Panel6 alone use the outer bevel.
    const Toggle toggles[] = {
        {.member = &TForm1::Panel24,
         .name = "Panel24",
         .left = kPitchBendLeft,
         .row = 1,
         .hint = hints::kPitchBendCv1,
         .bevel = Bevel::LoweredOuter},
        {.member = &TForm1::Panel6,
         .name = "Panel6",
         .left = kPitchBendLeft,
         .row = 2,
         .bevel = Bevel::LoweredOuter},
        {.member = &TForm1::Panel26,
         .name = "Panel26",
         .left = kPitchBendLeft,
         .row = 3,
         .hint = hints::kPitchBendCv3},
        {.member = &TForm1::Panel25,
         .name = "Panel25",
         .left = kVelocityLeft,
         .row = 1,
         .hint = hints::kVelocityCv1},
        {.member = &TForm1::Panel15,
         .name = "Panel15",
         .left = kVelocityLeft,
         .row = 2,
         .hint = hints::kVelocityCv2},
        {.member = &TForm1::Panel27,
         .name = "Panel27",
         .left = kVelocityLeft,
         .row = 3,
         .hint = hints::kVelocityCv3},
        {.member = &TForm1::Panel20, .name = "Panel20", .left = kRangeLeft, .row = 0},
        {.member = &TForm1::Panel21, .name = "Panel21", .left = kRangeLeft, .row = 1},
        {.member = &TForm1::Panel22, .name = "Panel22", .left = kRangeLeft, .row = 2},
        {.member = &TForm1::Panel23, .name = "Panel23", .left = kRangeLeft, .row = 3},
    };
    for (const Toggle& toggle : toggles) {
        // Every panel of these columns starts silver, so it counts as off.
        this->*toggle.member =
            MakeToggle(dac, QString::fromLatin1(toggle.name), toggle.left, ToggleTop(toggle.row),
                       kSilver, toggle.hint, toggle.bevel);
    }
}

void TForm1::BuildGateGroup(QWidget* content) {
    using namespace colours;
    QGroupBox* gate = MakeGroupBox(content, QStringLiteral("GroupBox5"), QStringLiteral("Gate"),
                                   {264, 92, 201, 125});
    MakeLabel(gate, QStringLiteral("Trig"), 171, 20, 26);
    constexpr int kListLeft = 8;
    constexpr int kTriggerLeft = 176;
    // The trigger panels' numbers are not consecutive, so their names come from this table rather
    // than from Name.
    const std::array<QString, 4> triggerNames = {
        QStringLiteral("Panel13"), QStringLiteral("Panel14"), QStringLiteral("Panel16"),
        QStringLiteral("Panel19")};
    std::array<TTogglePanel*, 4> triggers{};
    for (int row = 0; row < 4; ++row) {
        const auto r = static_cast<std::size_t>(row);
        gateLists[r] = MakeComboBox(
            gate, Name("ComboBox", 6 + row), kListLeft, ListRowTop(row), kGateListWidth,
            QStringLiteral("MIDI CC assigned to GATE") + QString::number(row));
        gateLists[r]->setMaxVisibleItems(kListDropDownCount);
        triggers[r] = MakeToggle(gate, triggerNames[r], kTriggerLeft, ToggleTop(row), kSilver,
                                 hints::kTriggerMode, Bevel::LoweredInner);
    }
    // The members are filled after the loop in table order, row 0 to row 3.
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
    // The light sits left of the input list at left 24, centred on that list's row, whose top is
    // at 22.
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
    // The patch-bay input selector runs 0 to 7 and starts at 2.
    snpotlab1 = MakeValueLabel(patchBay, {.name = QStringLiteral("snpotlab1"),
                                          .frameName = QStringLiteral("Panel5"),
                                          .frame = {50, 25, 27, 16},
                                          .frameColour = kBlack,
                                          .background = kBlack,
                                          .text = kAqua,
                                          .caption = QStringLiteral("2"),
                                          .state = 2,
                                          .min = 0,
                                          .max = 7,
                                          .cursorRange = 80,
                                          .hint = hints::kInputSelector});
    SpeedButton5 = new TSpeedButton(patchBay, QStringLiteral("SpeedButton5"), 92, 21);
    SetPicture(SpeedButton5, pictures::kMidiSocket, kToolbarPictureSize, devicePixelRatioF());
    // Unlike the tool bar buttons, this one is opaque.
    SpeedButton5->SetTransparent(false);
    SpeedButton5->setAccessibleName(hints::kSendPatchBay);
    // Both patch-bay boxes put their captions on the left; Merge Input starts off, Startup send
    // on.
    CheckBox1 = MakeCheckBox(patchBay, QStringLiteral("CheckBox1"), QStringLiteral("Merge Input"),
                             {8, 54, 110, kCheckHeight}, false, true);
    CheckBox2 = MakeCheckBox(patchBay, QStringLiteral("CheckBox2"), QStringLiteral("Startup send"),
                             {8, 80, 110, kCheckHeight}, true, true);

    QGroupBox* firmware = MakeGroupBox(panel4, QStringLiteral("GroupBox3"),
                                       QStringLiteral("Firmware v3.x"), {6, 116, 185, 129});
    // RadioButton2 starts checked and RadioButton1 not; RadioButton1Click passes RadioButton1's
    // state alone to ApplyFirmwareLimits.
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

    auto* logo = new QLabel(picture);
    logo->setObjectName(QStringLiteral("Image2"));
    // The logo is a child of the picture, so it sits inside it at 72, 96 and at kLogoSize.
    logo->setGeometry(72, 96, kLogoSize.width(), kLogoSize.height());
    // Drawn when the page is first shown, at the screen's scale then.
    OnFirstShow(*logo, [logo] {
        logo->setPixmap(RenderPicture(pictures::kLogo, kLogoSize, logo->devicePixelRatioF()));
    });

    auto* credit = new QLabel(kCreditText + texts::kVersion, panel1);
    credit->setObjectName(QStringLiteral("Label2"));
    // Only the height is fixed; the bottom alignment sets the width.
    credit->resize(credit->width(), kCreditHeight);
    SetAlign(credit, Align::Bottom);
    credit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont creditFont;
    // A pixel size rather than a point size, so the text fits the 16-pixel line.
    creditFont.setPixelSize(kCreditFontPixels);
    credit->setFont(creditFont);
    QPalette p = credit->palette();
    p.setColor(QPalette::Window, kGrey);
    p.setColor(QPalette::WindowText, kAqua);
    credit->setPalette(p);
    // Needed for the grey Window colour to be painted behind the text.
    credit->setAutoFillBackground(true);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The window closes even when closing a port failed: the presets and settings are written
    // first, and a window that cannot be closed would only make the user kill the program. It
    // stays open only when the presets could not be saved and the user chose to save a preset.
    if (askingAtClose_) {
        // A close from outside while the close's box is up: the box ends with the same close
        // (RequestClose ends its loop), which then goes on without asking.
        event->ignore();
        return;
    }
    // closed_ lets the save and FormClose run once; any later close event is accepted at once.
    if (!closed_) {
        bool close = true;
        // close starts true, so only a false answer from SavePresetsAtClose keeps the window open.
        RunGuarded([this, &close] { close = SavePresetsAtClose(); });
        if (!close) {
            event->ignore();
            return;
        }
        // Set before FormClose, so a close that arrives during FormClose goes straight to the
        // accept.
        closed_ = true;
        RunGuarded([this] { FormClose(); });
    }
    event->accept();
}

} // namespace zelton::editor
