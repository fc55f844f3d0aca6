// Program start and end of the main window: the lists, the MIDI devices and ports, the preset
// file. The order of every sequence here is what the user and the devices observe.

#include "controls/Tsnpotlab.h"
#include "editor/devices/MidiDevices.h"
#include "editor/dialogs/MessagePresenter.h"
#include "editor/dialogs/TopLevelError.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/widgets/FirstPaint.h"
#include "preset/ClockPresets.h"
#include "preset/ControllerNames.h"
#include "preset/TsnParam.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <cstdlib>

namespace zelton::editor {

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
    WatchDevices();
    LoadPresetFile();
    // A port error ends start-up here: it reaches the top-level handler, the window opens all
    // the same and the patch-bay set-up is not sent.
    OpenPorts();
    StartupSend();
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
    WatchDevices();
    OpenPorts();
    StartupSend();
}

void TForm1::StartupSend() {
    // A chosen device that is not connected gets its set-up when it comes; with no device chosen
    // the user has just been told that nothing can be sent.
    if (CheckBox2->isChecked() && outputChoice_.Listed()) {
        SpeedButton5Click();
    }
}

void TForm1::FormClose() {
    StopWatchingDevices();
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

void TForm1::LoadPresetFile() {
    // A file that cannot be read, or is short, leaves the presets as far as it did not fill
    // them. Preset 0 is shown in every case, on a first start without a file too: a send or a
    // save before the first edit puts on the wire and on disk exactly what the window shows.
    (void)ReadPresetFile(store_, paths_);
    ShowPreset(0);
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
