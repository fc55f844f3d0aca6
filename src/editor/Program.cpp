#include "editor/Program.h"

#include "editor/MessagePresenter.h"
#include "editor/TForm1.h"
#include "editor/TForm10.h"
#include "editor/TForm2.h"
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
    TForm1 form1(store, service, paths);
    TForm2 form2(form1.LayoutFont());
    TForm10 form10(form1.LayoutFont(), &form1);
    form1.AttachWindows(form2, form10);
    form1.show();
    return QApplication::exec();
}

} // namespace zelton::editor
