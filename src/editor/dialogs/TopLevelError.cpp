/*
 * Turns a caught exception into an error message box: TextOf rethrows the pointer to read its
 * text, and ReportTopLevelError shows that text through the shared presenter, with the
 * application's name as caption.
 */
#include "editor/dialogs/TopLevelError.h"

#include "editor/dialogs/MessagePresenter.h"

#include <QCoreApplication>
#include <QString>
#include <stdexcept>

namespace zelton::editor {

namespace {

QString TextOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

void ReportTopLevelError(std::exception_ptr error) noexcept {
    // A null pointer holds no error, so no box appears.
    if (!error) {
        return;
    }
    try {
        Presenter().Show({TextOf(std::move(error)), QCoreApplication::applicationName(),
                          MessageIcon::Error, MessageButtons::Ok});
    } catch (...) {
        // Nothing is left to tell the user with; keep the program running.
    }
}

} // namespace zelton::editor
