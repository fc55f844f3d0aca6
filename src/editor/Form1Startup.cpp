// Program start and end of the main window: the lists, the MIDI devices and ports, the preset
// file. The order of every sequence here is what the user and the devices observe.

#include "controls/Tsnpotlab.h"
#include "editor/FirstPaint.h"
#include "editor/MessagePresenter.h"
#include "editor/MidiDevices.h"
#include "editor/TForm1.h"
#include "editor/TopLevelError.h"
#include "preset/ClockPresets.h"
#include "preset/ControllerNames.h"
#include "preset/TsnParam.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <cstdlib>

namespace zelton::editor {

namespace {

// The text of the selected entry, empty when nothing is selected (typed text does not count).
std::string SelectedEntry(const QComboBox* list) {
    const int index = list->currentIndex();
    return index >= 0 ? list->itemText(index).toStdString() : std::string();
}

// The busy cursor for the lifetime of the object, restored on every way out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

QString TForm1::PresetFilePath() const {
    return PresetFileToRead(paths_);
}

void TForm1::FormCreate() {
    FillLists();
    if (midiStart_ == MidiStart::AfterFirstPaint) {
        // The first frame waits for no MIDI system: the Config page shows no device, and the
        // device choices read now are selected once the lists are filled.
        LoadSettings();
        LoadPresetFile();
        AfterFirstPaint(*this, [this] {
            if (!closed_) {
                RunGuarded([this] { StartMidi(); });
            }
        });
        return;
    }
    EnumerateDevices();
    midiStarted_ = true;
    LoadSettings();
    LoadPresetFile();
    // A port error ends start-up here: it reaches the top-level handler, the window opens all
    // the same and the patch-bay set-up is not sent.
    OpenPorts();
    if (CheckBox2->isChecked()) {
        SpeedButton5Click();
    }
}

void TForm1::StartMidi() {
    if (!midiStarted_) {
        try {
            MidiInput1.SelectFirstDevice();
        } catch (...) {
            // As when the port could not be made with the window: the error is shown and the
            // program ends, having written nothing.
            ReportTopLevelError(std::current_exception());
            hide();
            QCoreApplication::exit(EXIT_FAILURE);
            return;
        }
    }
    EnumerateDevices();
    midiStarted_ = true;
    if (rememberedInput_) {
        SelectEntry(cmbInput, *rememberedInput_);
    }
    if (rememberedOutput_) {
        SelectEntry(cmbOutput, *rememberedOutput_);
    }
    OpenPorts();
    if (CheckBox2->isChecked()) {
        SpeedButton5Click();
    }
}

void TForm1::FormClose() {
    autosave_.Stop();
    SavePresetFile();
    SaveSettings();
    ClosePorts();
}

void TForm1::FillLists() {
    ComboBox1->clear();
    for (std::string_view text : ClockPresetTexts()) {
        ComboBox1->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    ComboBox1->setCurrentIndex(0);

    QStringList controllers;
    controllers.reserve(kControllerListSize);
    for (const std::string& text : ControllerListTexts()) {
        controllers << QString::fromStdString(text);
    }
    // The drop-down shows whole names even where the list itself is narrower.
    int widest = 0;
    const QFontMetrics metrics(cvLists[0]->font());
    for (const QString& text : controllers) {
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    for (QComboBox* list : {cvLists[0], cvLists[1], cvLists[2], cvLists[3], gateLists[0],
                            gateLists[1], gateLists[2], gateLists[3]}) {
        list->clear();
        list->addItems(controllers);
        list->setCurrentIndex(0);
        list->view()->setMinimumWidth(widest + 2 * metrics.averageCharWidth() + 16);
    }
}

void TForm1::EnumerateDevices() {
    cmbInput->clear();
    cmbOutput->clear();
    noInputDevice_ = false;
    try {
        const int inputs = InputDeviceCount(service_);
        if (inputs == 0) {
            noInputDevice_ = true;
            cmbInput->addItem(texts::kNoInputDevice);
            cmbInput->setCurrentIndex(-1);
        } else {
            for (int id = 0; id < inputs; ++id) {
                MidiInput1.SetDeviceID(id);
                cmbInput->addItem(QString::fromStdString(MidiInput1.ProductName()));
            }
            cmbInput->setCurrentIndex(0);
        }
        const int outputs = OutputDeviceCount(service_);
        if (outputs == 0) {
            cmbOutput->addItem(texts::kNoOutputDevice);
            cmbOutput->setCurrentIndex(-1);
        } else {
            for (int id = 0; id < outputs; ++id) {
                MidiOutput1.SetDeviceID(id);
                cmbOutput->addItem(QString::fromStdString(MidiOutput1.ProductName()));
            }
            cmbOutput->setCurrentIndex(0);
        }
    } catch (const std::exception&) {
        // The lists keep what was appended so far; start-up goes on.
        Presenter().Show({texts::kDeviceListError, texts::kDeviceListCaption, MessageIcon::Error,
                          MessageButtons::Ok});
    }
}

bool TForm1::InputSideHasNoDevice() const {
    return noInputDevice_;
}

void TForm1::OpenPorts() {
    // With no input device at all there is nothing to pick, so the input stays closed without
    // an error and the output still opens: a musician with only an output interface can send.
    if (!InputSideHasNoDevice()) {
        MidiInput1.SetProductName(SelectedEntry(cmbInput));
        MidiInput1.Open();
        MidiInput1.Start();
    }
    MidiOutput1.SetProductName(SelectedEntry(cmbOutput));
    (void)MidiOutput1.Open();
}

void TForm1::ClosePorts() {
    MidiInput1.Close();
    (void)MidiOutput1.Close();
}

void TForm1::ReopenPorts() {
    const BusyCursor busy;
    ClosePorts();
    OpenPorts();
}

void TForm1::cmbInputChange() {
    ReopenPorts();
}

void TForm1::cmbOutputChange() {
    ReopenPorts();
}

void TForm1::LoadPresetFile() {
    // A file that cannot be read, or is short, leaves the presets as far as it did not fill
    // them; preset 0 is shown all the same.
    if (ReadPresetFile(store_, paths_)) {
        ShowPreset(0);
    }
}

void TForm1::SavePresetFile() {
    // A failure is not reported: the close never said anything about the preset file, and the
    // periodic save must not bring up a box in the middle of a drag.
    (void)WritePresetFile(store_, paths_);
}

void TForm1::RequestClose() {
    close();
    // A modal dialog or message box may be running a loop of its own: every loop ends, so the
    // program ends as after the close box.
    QCoreApplication::exit(0);
}

bool TForm1::HasClosed() const {
    return closed_;
}

} // namespace zelton::editor
