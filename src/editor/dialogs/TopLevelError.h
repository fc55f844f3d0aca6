#pragma once
// The one place where an error that ended a handler is shown to the user: a critical message box
// with the error's text and the application's title as caption. The window stays usable.

#include <exception>
#include <utility>

namespace zelton::editor {

// Shows the error held by `error` (a port error, any std::exception, or anything else).
void ReportTopLevelError(std::exception_ptr error) noexcept;

// Runs `action` and reports whatever it throws, so no exception crosses Qt's event loop. Every
// handler of the windows is bound through this.
template <class Action> void RunGuarded(Action&& action) noexcept {
    try {
        std::forward<Action>(action)();
    } catch (...) {
        ReportTopLevelError(std::current_exception());
    }
}

// A callable for QObject::connect that runs `action` guarded.
template <class Action> [[nodiscard]] auto Guarded(Action action) {
    return [action = std::move(action)](auto&&...) { RunGuarded(action); };
}

} // namespace zelton::editor
