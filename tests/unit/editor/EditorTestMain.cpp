// The editor's tests run in one application object, as the program does: the editor's own
// application class (so its top-level error guard is under test too), titled like the program,
// on the offscreen platform, with the per-user settings and data in a directory of the run.
#include "editor/app/EditorApplication.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    // Nothing a test does may reach the settings or data files of the user running it.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    zelton::editor::EditorApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelton-editor"));
    return RUN_ALL_TESTS();
}
