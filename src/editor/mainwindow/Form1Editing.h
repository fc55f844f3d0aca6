#pragma once
// The editing operations behind the main window's handlers, built once with the window. Only the
// Form1*.cpp files include this.

#include "editor/devices/MidiOutputPort.h"
#include "editor/editing/ChannelChange.h"
#include "editor/editing/EditHistory.h"
#include "editor/editing/EditStepReplay.h"
#include "editor/editing/MessageSender.h"
#include "editor/editing/ParameterFileCommands.h"
#include "editor/editing/PatchBay.h"
#include "editor/editing/PresetClipboard.h"
#include "editor/editing/PresetEditor.h"
#include "editor/editing/PresetTransfer.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/mainwindow/WindowAdapters.h"

namespace zelton::editor {

// Marks a send under way for its whole length, whichever way it ends: the device lists wait.
class SendingScope {
public:
    explicit SendingScope(int& depth) : depth_(depth) { ++depth_; }
    ~SendingScope() { --depth_; }
    SendingScope(const SendingScope&) = delete;
    SendingScope& operator=(const SendingScope&) = delete;

private:
    int& depth_;
};

struct TForm1::Editing {
    Editing(TForm1& form, TsnParam& store, midi::TMidiOutput& output, WindowReadings window,
            std::function<bool()> realTimeChecked, std::function<void(int)> showPreset)
        : port(output), sender(port, std::move(realTimeChecked)), editor(store, sender, window),
          transfer(store, sender, window, progress), channelChange(store, sender, window),
          patchBay(sender), dialogs(&form),
          files(store, dialogs, window.currentPreset, showPreset, transfer, DocumentsFolder()),
          replay(
              editor, transfer, sender,
              [currentPreset = window.currentPreset, showPreset] { showPreset(currentPreset()); }),
          // Undo and redo act on the shown preset, whose history is the one asked.
          history(
              store, window.currentPreset,
              [this](int /*preset*/, std::span<const ByteValue> values) { replay.Apply(values); }),
          clipboard(editor, transfer, sender, store, window.currentPreset) {
        // Every edit belongs to a step of the history, also one no input bracketed.
        editor.SetBeforeEdit([this] { history.EditOutsideStep(); });
    }

    MidiOutputPort port;
    MessageSender sender;
    PresetEditor editor;
    ProgressWindow progress;
    PresetTransfer transfer;
    ChannelDialogWindow channelDialog;
    ChannelChange channelChange;
    PatchBay patchBay;
    WindowFileDialogs dialogs;
    ParameterFileCommands files;
    EditStepReplay replay;
    EditHistory history;
    PresetClipboard clipboard;
};

} // namespace zelton::editor
