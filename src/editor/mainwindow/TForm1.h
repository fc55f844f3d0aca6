#pragma once
// The main window: the three pages of controls, the two MIDI ports it owns, its start-up and
// shut-down, the showing of a preset and one handler per control event.
//
// The members are split over the Form1*.cpp files beside this one, one file per concern;
// docs/ARCHITECTURE.md maps them and the folders around them.

#include "editor/devices/DeviceChoice.h"
#include "editor/storage/AutosaveReport.h"
#include "editor/storage/PresetAutosave.h"
#include "editor/storage/PresetFileLocation.h"
#include "editor/storage/PresetFilePlan.h"
#include "editor/storage/PresetWriter.h"
#include "midi/MidiInput.h"
#include "midi/MidiOutput.h"
#include "preset/PresetBytes.h"

#include <QFont>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace zelton {
class TsnParam;
}

namespace zelton::controls {
class TActivityLight;
class TTogglePanel;
class Tsnpotlab;
} // namespace zelton::controls

namespace zelton::editor {

class EditStepScope;
class FileDialogs;
class TMidiMonitor;
class TForm2;
class TForm10;
class TPageControl;
class TSpeedButton;

namespace texts {
inline const QString kMainCaption = QStringLiteral("ZLETON-v3.04");
inline const QString kNoInputDevice = QStringLiteral("No MIDI Input Device");
inline const QString kNoOutputDevice = QStringLiteral("No MIDI Output Device");
inline const QString kVersion = QStringLiteral("v3.04");
} // namespace texts

// Where the layout puts the window and the size of its client area.
inline constexpr QPoint kLayoutPosition{71, 108};
inline constexpr QSize kClientSize{477, 278};
inline constexpr std::uint16_t kInputSysexBufferSize = 4096;

// The tabs of PageControl1, in order.
enum PageIndex : int { kConfigPage = 0, kMidiPage = 1, kAboutPage = 2 };

// When the MIDI devices are listed, the ports opened and the patch-bay set-up sent.
enum class MidiStart {
    WithTheWindow,   // within FormCreate, before the window is shown
    AfterFirstPaint, // from the event loop right after the window's first paint
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs FormCreate. The store and the MIDI service outlive the window.
    // `plan` is the preset file this run reads and writes, decided (and locked) by the program
    // before the window; without one the window decides it from `paths` itself.
    TForm1(TsnParam& store, midi::MidiService& service, EditorPaths paths,
           QWidget* parent = nullptr, MidiStart midiStart = MidiStart::WithTheWindow,
           std::optional<PresetFilePlan> plan = std::nullopt);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The progress window and the channel dialog are created after the main window.
    void AttachWindows(TForm2& progress, TForm10& channel);
    // The channel dialog made by `channelOnFirstUse` when it is first asked for.
    void AttachWindows(TForm2& progress, std::function<TForm10*()> channelOnFirstUse);

    // The parameter file dialogs answered by `answers` instead of real dialogs (tests); nullptr
    // brings the real ones back.
    void AnswerFileDialogs(FileDialogs* answers);
    // Long messages handed to the output port whose done notice has not been handled yet.
    [[nodiscard]] std::size_t PendingLongMessages() const {
        return MidiOutput1.PendingLongMessages();
    }

    // The preset file this run read at start.
    [[nodiscard]] QString PresetFilePath() const;
    // The one file this run writes the presets to; empty when it writes none.
    [[nodiscard]] const QString& PresetWriteFile() const { return plan_.writeFile; }

    // The close asked for from outside the window (a polite signal, the session manager): the
    // same close as the close box, which also ends every modal loop still running. Nobody is
    // asked anything then: presets that cannot be saved are told on standard error.
    void RequestClose();
    // FormClose has run: the presets and settings are written, the ports closed.
    [[nodiscard]] bool HasClosed() const;
    [[nodiscard]] const QFont& LayoutFont() const { return layoutFont_; }

    // Start-up and shut-down. The close's first step, the presets written (SavePresetsAtClose),
    // runs before FormClose, since it may keep the window open.
    void FormCreate();
    // The MIDI part of the start-up: the devices listed, the remembered choices selected, the
    // ports opened and the patch-bay set-up sent when "Startup send" is on. A port error ends it
    // and reaches the caller.
    void StartMidi();
    // The device lists are filled (FormCreate or StartMidi has listed the devices).
    [[nodiscard]] bool MidiStarted() const { return midiStarted_; }
    void FormClose();
    void FillLists();
    void EnumerateDevices();
    void OpenPorts();
    void ClosePorts();
    void ReopenPorts();
    // The devices listed again after the system told of a change (or from time to time when it
    // cannot tell): the lists follow, the chosen devices stay chosen by name, the port of a device
    // that went away is closed and that of a chosen device that came back is opened.
    void RefreshDevices();
    void LoadSettings();
    void SaveSettings();

    // Showing a preset.
    void ShowPreset(int preset);
    // The panels of a bit-field byte, by number (Panel13 -> 13), showing the value.
    [[nodiscard]] controls::TTogglePanel* TogglePanelOf(int number) const;
    void ShowToggleByte(ByteIndex byte, std::uint8_t value);
    void ShowModeByte(std::uint8_t byte);
    // A bit-field byte as the panels (and for byte 13 the play-mode label) show it.
    [[nodiscard]] std::uint8_t ComposedByte(ByteIndex byte) const;
    [[nodiscard]] std::uint8_t GetTriggerByte() const;
    [[nodiscard]] std::uint8_t GetRangeByte() const;
    [[nodiscard]] std::uint8_t GetModulationByte() const;
    [[nodiscard]] std::uint8_t GetModeByte() const;
    void ShowPlayMode();
    void UpdateCcEnable(int output);
    [[nodiscard]] int CurrentPreset() const;
    void ApplyFirmwareLimits(bool pic18f2320);

    // Messages to the converter and the patch bay; a port error is thrown to the caller.
    void SendParameter(int channel, int parameter, int value);
    void SendParameterRT(int channel, int parameter, int value);
    void SendControlChange(int channel, int controller, int value);
    void SendProgramChange(int channel, int program);

    // Handlers, one per control event.
    void cmbInputChange();
    void cmbOutputChange();
    void SpeedButton8Click();
    void SpeedButton17Click();
    void SpeedButton1Click();
    void SpeedButton10Click();
    void spdPar1Click();
    void spdPar2Click();
    void spdPar3Click();
    void spdPar4Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void ComboBox4Change();
    void ComboBox5Change();
    void ComboBox6Change();
    void ComboBox7Change();
    void ComboBox8Change();
    void ComboBox9Change();
    void snpotlab2Change();
    void snpotlab3Change();
    void snpotlab4Change();
    void snpotlab6Change();
    void snpotlab11Change();
    void snpotlab12Change();
    void Panel2Click();
    void Panel6Click();
    void Panel13Click();
    void Panel14Click();
    void Panel15Click();
    void Panel16Click();
    void Panel19Click();
    void Panel20Click();
    void Panel21Click();
    void Panel22Click();
    void Panel23Click();
    void Panel24Click();
    void Panel25Click();
    void Panel26Click();
    void Panel27Click();
    void Panel28Click();
    void Panel29Click();
    void Panel30Click();
    void Panel31Click();
    void RadioButton1Click();
    void SpeedButton12Click();
    void snpotlab1Change();
    void SpeedButton5Click();
    void CheckBox1Click();

    // Edit history, clipboard and monitor: Ctrl+Z, Ctrl+Shift+Z (or Ctrl+Y), Ctrl+C, Ctrl+V
    // anywhere in the window but in a list's typing field, and the tool bar's menu.
    void UndoStep();
    void RedoStep();
    void CopyPreset();
    void PastePreset();
    // The menu of the Config page's tool bar and preset buttons, opened at `at` (global).
    void ShowEditMenu(QPoint at);
    // Opens the MIDI monitor (button "MIDI Monitor..." on the MIDI page), made on first use.
    void OpenMidiMonitor();
    [[nodiscard]] TMidiMonitor* MidiMonitor() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildLayout();
    void BuildConfigPage(QWidget* page);
    void BuildToolbar(QFrame* toolbar);
    void BuildMasterGroups(QWidget* content);
    void BuildDacGroup(QWidget* content);
    void BuildGateGroup(QWidget* content);
    void BuildMidiPage(QWidget* page);
    void BuildAboutPage(QWidget* page);
    // Names for a screen reader and the order of Tab.
    void BuildAccessibility();
    void BindHandlers();
    void BuildEditing();
    void BuildLearning();
    void BuildHistory();
    void BuildMonitor();
    // What the edit history calls a step made with `control` ("Clock divider"); empty for a
    // control that edits no preset.
    [[nodiscard]] QString StepName(const QObject* control) const;
    // A step of the edit history made with `control`, for as long as the scope lives.
    [[nodiscard]] std::unique_ptr<EditStepScope> UserStep(const QObject* control);
    // A click on a control that takes no focus leaves a list's typing field, so that the keys
    // reach the window again.
    void LeaveTypingField();
    [[nodiscard]] bool TypingFieldHasFocus() const;
    void ShowPresetNote(const QString& text);
    // Undo (back) or redo, when the shown preset's history has a step to move over.
    void MoveInHistory(bool back);
    void ControllerListChange(QComboBox* list, int byte);
    void TogglePanelClick(int number);
    void RecallPreset(int preset);
    void LoadPresetFile();
    // The autosave: the presets as they are now go to the writer's thread.
    void SavePresetFile();
    void AutosaveWritten(std::uint64_t request, std::error_code result);
    // Writes the presets and waits until they are on the disk; when they are not, says so and
    // offers to save the current preset as a parameter file (false: the window stays open) or
    // to close anyway.
    [[nodiscard]] bool SavePresetsAtClose();
    void SetPresetButtonLook(int activePreset);
    // A box telling that real-time sending is off and a command sent nothing.
    void TellNothingWasSent(const std::string& text);
    // Fills both device lists from the names listed last and the choices.
    void ShowDeviceLists();
    void StartupSend();
    void WatchDevices();
    void StopWatchingDevices();

    TsnParam& store_;
    midi::MidiService& service_;
    EditorPaths paths_;
    PresetFilePlan plan_;
    // An edit since the start: something to lose when the presets cannot be saved.
    bool edited_ = false;
    bool closeWithoutAsking_ = false;
    bool askingAtClose_ = false;   // the close's box is up
    std::uint64_t closeWrite_ = 0; // the close's own write: its result the close has told
    QFont layoutFont_;
    QColor faceColour_;
    bool closed_ = false;
    MidiStart midiStart_ = MidiStart::WithTheWindow;
    bool midiStarted_ = false;
    // The chosen devices, by name, and the names the service listed last.
    DeviceChoice inputChoice_;
    DeviceChoice outputChoice_;
    std::vector<std::string> listedInputs_;
    std::vector<std::string> listedOutputs_;
    // A send is under way: the device lists wait, so that no port closes under it.
    int sending_ = 0;
    QTimer* devicesTimer_ = nullptr; // a re-listing soon after a change was told
    QTimer* devicesPoll_ = nullptr;  // re-listing from time to time, for a service that cannot tell

    // Writes the presets a while after each edit, so a crash loses no more than the last second;
    // the writing itself runs on the writer's thread (none when this run writes no file).
    PresetAutosave autosave_{[this] { SavePresetFile(); }};
    std::unique_ptr<PresetWriter> writer_;
    AutosaveReport autosaveReport_;

    // The MIDI log and its monitor window; before the ports, which tell the log what they send
    // until they are gone.
    struct Monitoring;
    std::unique_ptr<Monitoring> monitoring_;

    midi::TMidiInput MidiInput1;
    midi::TMidiOutput MidiOutput1;
    // The sending, editing and file operations; after the ports, which they use.
    struct Editing;
    std::unique_ptr<Editing> editing_;
    // The reader of the MIDI input and what it learns; after the input port, which it reads.
    struct Learning;
    std::unique_ptr<Learning> learning_;

    TPageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;

    // Config page.
    QFrame* Panel8 = nullptr;
    QFrame* Panel3 = nullptr;
    TSpeedButton* SpeedButton8 = nullptr;
    TSpeedButton* SpeedButton17 = nullptr;
    TSpeedButton* SpeedButton19 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton10 = nullptr;
    TSpeedButton* SpeedButton12 = nullptr;
    std::array<TSpeedButton*, 4> spdPar{};
    QLabel* PresetNote = nullptr; // a short note beside the preset buttons ("no preset to paste")
    QTimer* presetNoteTimer_ = nullptr;
    controls::Tsnpotlab* snpotlab2 = nullptr;
    controls::Tsnpotlab* snpotlab3 = nullptr;
    controls::Tsnpotlab* snpotlab4 = nullptr;
    controls::Tsnpotlab* snpotlab6 = nullptr;
    controls::Tsnpotlab* snpotlab11 = nullptr;
    controls::Tsnpotlab* snpotlab12 = nullptr;
    QFrame* Panel7 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    std::array<QComboBox*, 4> cvLists{};   // ComboBox2..ComboBox5
    std::array<QComboBox*, 4> gateLists{}; // ComboBox6..ComboBox9
    controls::TTogglePanel* Panel2 = nullptr;
    controls::TTogglePanel* Panel6 = nullptr;
    controls::TTogglePanel* Panel13 = nullptr;
    controls::TTogglePanel* Panel14 = nullptr;
    controls::TTogglePanel* Panel15 = nullptr;
    controls::TTogglePanel* Panel16 = nullptr;
    controls::TTogglePanel* Panel19 = nullptr;
    controls::TTogglePanel* Panel20 = nullptr;
    controls::TTogglePanel* Panel21 = nullptr;
    controls::TTogglePanel* Panel22 = nullptr;
    controls::TTogglePanel* Panel23 = nullptr;
    controls::TTogglePanel* Panel24 = nullptr;
    controls::TTogglePanel* Panel25 = nullptr;
    controls::TTogglePanel* Panel26 = nullptr;
    controls::TTogglePanel* Panel27 = nullptr;
    std::array<controls::TTogglePanel*, 4> ccPanels{}; // Panel28..Panel31

    // MIDI page.
    QComboBox* cmbInput = nullptr;
    controls::TActivityLight* InputLight = nullptr; // beside "In": the input's messages arrive
    QComboBox* cmbOutput = nullptr;
    QCheckBox* CheckBox38 = nullptr;
    controls::Tsnpotlab* snpotlab1 = nullptr;
    TSpeedButton* SpeedButton5 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPushButton* MonitorButton = nullptr;
};

} // namespace zelton::editor
