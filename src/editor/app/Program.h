#pragma once
// The order of program start and end: the preset store before any window, the application,
// the main window (which runs its start-up), the progress window, the channel dialog, the message
// loop until the main window has closed, the store last.

#include <functional>
#include <memory>

namespace zelton {
class TsnParam;
}
namespace zelton::midi {
class MidiService;
}

class QApplication;
class QString;

namespace zelton::editor {

struct EditorPaths;

// Null when the memory for the store cannot be obtained.
[[nodiscard]] std::unique_ptr<TsnParam> CreatePresetStore() noexcept;

// Tells the user the store could not be created ("Alloc Memory Parametres"); the program cannot
// work without it. Returns the exit status.
[[nodiscard]] int ReportNoPresetStore();

// Tells the user that another editor works on the presets of `presetFile`; returns the exit
// status of the editor that then ends.
[[nodiscard]] int ReportPresetsInUse(const QString& presetFile);

// Creates the three windows and runs the message loop until the main window has closed (by its
// close box, a polite signal or the session manager). Needs a QApplication. Returns the loop's
// exit status; EXIT_FAILURE, with a message box and nothing touched, when another editor works
// on the same preset file.
[[nodiscard]] int RunEditor(TsnParam& store, midi::MidiService& service, const EditorPaths& paths);

// The whole program as main() runs it: --help and --version answered before anything else (no
// display needed); otherwise store, application (title = the program's file name), system MIDI
// service, windows, message loop. `beforeWindows` runs once the application exists;
// tools that time the start use it to watch the program.
int EditorMain(int argc, char** argv, const std::function<void(QApplication&)>& beforeWindows = {});

} // namespace zelton::editor
