/*
 * Catches any exception that escapes Qt's event delivery, hands it to the top-level error report
 * and lets the loop continue.
 */
#include "editor/app/EditorApplication.h"

#include "editor/dialogs/TopLevelError.h"

namespace zelton::editor {

EditorApplication::EditorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool EditorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportTopLevelError(std::current_exception());
        // False tells Qt the event went unhandled.
        return false;
    }
}

} // namespace zelton::editor
