// Program start and end of the main window: the lists, the MIDI devices and ports, the preset
// file. The order of every sequence here is what the user and the devices observe.

#include "controls/Tsnpotlab.h"
#include "editor/devices/MidiDevices.h"
#include "editor/dialogs/MessagePresenter.h"
#include "editor/dialogs/TopLevelError.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/storage/PresetFileMessages.h"
#include "editor/widgets/FirstPaint.h"
#include "preset/ClockPresets.h"
#include "preset/ControllerNames.h"
#include "preset/TsnParam.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <cstdio>
#include <cstdlib>

namespace zelton::editor {

QString TForm1::PresetFilePath() const {
    return plan_.readFile;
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
    SaveSettings();
    ClosePorts();
}

bool TForm1::SavePresetsAtClose() {
    autosave_.Stop();
    std::error_code result;
    if (writer_) {
        // The close waits until what it saves is on the disk.
        closeWrite_ = writer_->Write(store_.FileBytes());
        result = writer_->Wait(closeWrite_);
        if (!result) {
            return true;
        }
    } else if (!edited_) {
        return true; // nothing to save, and nothing lost: the start told why none is written
    }
    const QString text = PresetsNotSavedText(plan_, result);
    if (closeWithoutAsking_) {
        // Nobody to ask (a signal, a logout): the reason goes where such a close can be read.
        std::fprintf(stderr, "zelton-editor: %s\n", qPrintable(QString(text).replace('\n', ' ')));
        return true;
    }
    askingAtClose_ = true;
    const MessageAnswer answer =
        Presenter().Show({text, QCoreApplication::applicationName(), MessageIcon::Warning,
                          MessageButtons::SavePresetOrClose});
    askingAtClose_ = false;
    // A close from outside ended the box meanwhile: nobody is there to save a preset.
    if (answer == MessageAnswer::CloseAnyway || closeWithoutAsking_) {
        return true;
    }
    // The window stays: the user saves the preset, maybe others after it, and closes again.
    SpeedButton17Click();
    return false;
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
    switch (plan_.read) {
    case PresetFilePlan::Read::Read:
        // A short file fills the presets as far as it goes.
        store_.LoadFromBytes(plan_.bytes);
        break;
    case PresetFilePlan::Read::Missing:
        break;
    case PresetFilePlan::Read::Unreadable: {
        // The window keeps its own presets, and the user hears why, over the window once it
        // is there.
        const auto tell = [this] {
            (void)Presenter().Show({UnreadablePresetsText(plan_),
                                    QCoreApplication::applicationName(), MessageIcon::Warning,
                                    MessageButtons::Ok});
        };
        if (midiStart_ == MidiStart::AfterFirstPaint) {
            AfterFirstPaint(*this, tell);
        } else {
            tell();
        }
        break;
    }
    }
    // Preset 0 is shown in every case, on a first start without a file too: a send or a save
    // before the first edit puts on the wire and on disk exactly what the window shows.
    ShowPreset(0);
}

void TForm1::SavePresetFile() {
    if (writer_) {
        writer_->Write(store_.FileBytes());
    }
}

void TForm1::AutosaveWritten(std::uint64_t request, std::error_code result) {
    if (!closed_ && request > closeWrite_) {
        autosaveReport_.Written(result);
    }
}

void TForm1::RequestClose() {
    closeWithoutAsking_ = true;
    close();
    // A modal dialog or message box may be running a loop of its own: every loop ends, so the
    // program ends as after the close box.
    QCoreApplication::exit(0);
}

bool TForm1::HasClosed() const {
    return closed_;
}

} // namespace zelton::editor
