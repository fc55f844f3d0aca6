#pragma once

#include <QApplication>

namespace zelton::editor {

// The editor's application object. Its notify() is the last guard of the event loop: an error
// that escapes an event handler is shown by ReportTopLevelError and the loop goes on.
class EditorApplication : public QApplication {
public:
    EditorApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace zelton::editor
