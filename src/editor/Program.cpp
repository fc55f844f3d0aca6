/*
 * Starts the editor: it allocates the preset store, creates the application with its organisation
 * name and style, then builds the main window and its two helper windows and runs the event loop.
 * A failed store allocation or a main window that cannot be constructed is reported and ends with
 * EXIT_FAILURE. The optional hook runs once the application exists but before any window is made.
 */
#include "editor/Program.h"

#include "editor/EditorApplication.h"
#include "editor/MessagePresenter.h"
#include "editor/SettingsStore.h"
#include "editor/TForm1.h"
#include "editor/TForm10.h"
#include "editor/TForm2.h"
#include "editor/TopLevelError.h"
#include "midi/rtmidi/SystemMidiService.h"
#include "preset/TsnParam.h"

#include <QApplication>
#include <QStyleFactory>
#include <cstdlib>
#include <new>

namespace zelton::editor {

// Returns null instead of throwing when the store cannot be allocated, so the caller can report it
// once the application exists.
std::unique_ptr<TsnParam> CreatePresetStore() noexcept {
    try {
        return std::make_unique<TsnParam>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int ReportNoPresetStore() {
    (void)Presenter().Show(
        {texts::kAllocError, texts::kAllocCaption, MessageIcon::None, MessageButtons::OkCancel});
    return EXIT_FAILURE;
}

int RunEditor(TsnParam& store, midi::MidiService& service, const EditorPaths& paths) {
    // A port that cannot even be created (its device cannot be queried) leaves no main window:
    // the error is shown and the program ends.
    std::unique_ptr<TForm1> form1;
    try {
        form1 = std::make_unique<TForm1>(store, service, paths);
    } catch (...) {
        ReportTopLevelError(std::current_exception());
        return EXIT_FAILURE;
    }
    TForm2 form2(form1->LayoutFont(), form1.get());
    TForm10 form10(form1->LayoutFont(), form1.get());
    form1->AttachWindows(form2, form10);
    form1->show();
    return QApplication::exec();
}

int EditorMain(int argc, char** argv, const std::function<void(QApplication&)>& beforeWindows) {
    std::unique_ptr<TsnParam> store = CreatePresetStore();
    EditorApplication app(argc, argv);
    QApplication::setOrganizationName(kSettingsOrganisation);
    // One style everywhere: the windows are laid out in pixels.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The check waits until here because the message box needs the application object.
    if (!store) {
        return ReportNoPresetStore();
    }
    if (beforeWindows) {
        beforeWindows(app);
    }
    const std::unique_ptr<midi::MidiService> service = midi::CreateSystemMidiService();
    return RunEditor(*store, *service, EditorPaths::ForThisProgram());
}

} // namespace zelton::editor
