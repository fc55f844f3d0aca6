#pragma once
// Tells the user that the autosave could not write the presets: once, however often it fails
// again, and never in the middle of a drag (a box would take the mouse from the value being
// dragged): while `busy` holds, the telling waits. Once a write succeeds, a new failure is told
// again.

#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <system_error>

namespace zelton::editor {

class AutosaveReport {
public:
    static constexpr std::chrono::milliseconds kLookAgain{100};

    AutosaveReport(std::function<bool()> busy, std::function<void(std::error_code)> tell);
    AutosaveReport(const AutosaveReport&) = delete;
    AutosaveReport& operator=(const AutosaveReport&) = delete;

    // The result of an autosave's write, on the window's thread.
    void Written(std::error_code result);

private:
    void TellWhenFree();

    std::function<bool()> busy_;
    std::function<void(std::error_code)> tell_;
    QTimer wait_;
    std::optional<std::error_code> untold_;
    bool told_ = false;
};

} // namespace zelton::editor
