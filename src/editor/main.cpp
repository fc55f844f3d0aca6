/*
 * Creates the preset store, the Qt application with its organisation name and Fusion style, and
 * the system MIDI service, then hands all three to RunEditor, whose result is the exit code.
 */
#include "editor/EditorApplication.h"
#include "editor/PresetFileLocation.h"
#include "editor/Program.h"
#include "editor/SettingsStore.h"
#include "midi/rtmidi/SystemMidiService.h"
#include "preset/TsnParam.h"

#include <QStyleFactory>

int main(int argc, char** argv) {
    using namespace zelton::editor;
    std::unique_ptr<zelton::TsnParam> store = CreatePresetStore();

    // The application's title is the program's file name: "zelton-editor".
    EditorApplication app(argc, argv);
    QApplication::setOrganizationName(kSettingsOrganisation);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The store is checked only after the application and its style exist. Without a store, the
    // program ends with ReportNoPresetStore's result.
    if (!store) {
        return ReportNoPresetStore();
    }
    const auto service = zelton::midi::CreateSystemMidiService();
    return RunEditor(*store, *service, EditorPaths::ForThisProgram());
}
