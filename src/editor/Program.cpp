#include "editor/Program.h"

#include "editor/MessagePresenter.h"
#include "editor/TForm1.h"
#include "editor/TForm10.h"
#include "editor/TForm2.h"
#include "editor/TopLevelError.h"
#include "preset/TsnParam.h"

#include <QApplication>
#include <cstdlib>
#include <new>

namespace zelton::editor {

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

} // namespace zelton::editor
