// The editor started exactly as its main() starts it, watched by the probe. Message boxes are
// answered at once so a machine without MIDI devices does not stop the start on a modal box.
#include "FirstPaintProbe.h"
#include "editor/app/Program.h"
#include "editor/dialogs/MessagePresenter.h"

#include <QApplication>

namespace {

class SilentPresenter final : public zelton::editor::MessagePresenter {
public:
    zelton::editor::MessageAnswer Show(const zelton::editor::Message& /*message*/) override {
        return zelton::editor::MessageAnswer::Ok;
    }
};

} // namespace

int main(int argc, char** argv) {
    SilentPresenter silent;
    zelton::editor::ScopedPresenter scope(silent);
    FirstPaintProbe probe(QStringLiteral("Form1"));
    return zelton::editor::EditorMain(
        argc, argv, [&probe](QApplication& app) { app.installEventFilter(&probe); });
}
