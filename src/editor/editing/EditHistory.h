#pragma once
// The undo history of the presets: one history per preset, one step per user action. A step
// keeps data, never widgets: the preset, and for each byte it changed the value before and after.
// Undo and redo run one path both ways: the bytes are handed to `apply`, which takes them through
// the same edit path that sends an edit (write, show, send with real-time sending on).
//
// Any input that edits brackets its action with BeginStep and EndStep (or an EditStepScope): a
// drag from press to release, one turn of the wheel, a click, a pick in a list, a loaded file, a
// paste. What the presets hold at the end, compared with the beginning, is the step; an action
// that changed nothing leaves no step. Steps nest: only the outermost one counts. An edit made
// outside any step (EditOutsideStep, which the edit path calls before it writes) makes a step of
// its own that ends once control is back in the event loop, so no edit escapes the history.
//
// Steps that share a burst key (the wheel turning one label, keys stepping one label) and follow
// each other within kBurstGap, with nothing else in between, are one step.

#include "preset/PresetBytes.h"

#include <QString>
#include <QTimer>
#include <QUndoStack>
#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <vector>

namespace zelton {
class TsnParam;
}

namespace zelton::editor {

// A byte a step changed: its value before the step and after it.
struct ByteChange {
    int index = 0;
    std::uint8_t before = 0;
    std::uint8_t after = 0;
};

// A byte to write: undo writes the values before, redo those after.
struct ByteValue {
    int index = 0;
    std::uint8_t value = 0;
};

// Notches of the wheel or keys further apart than this start a new step.
inline constexpr std::chrono::milliseconds kBurstGap{1000};
// Steps kept per preset; the oldest go first.
inline constexpr int kUndoLimit = 1000;

class EditHistory {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Writes `values` into `preset` (the current preset), shows them and sends them.
    using Apply = std::function<void(int preset, std::span<const ByteValue> values)>;

    EditHistory(const TsnParam& store, std::function<int()> currentPreset, Apply apply,
                Clock clock = {});
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // An edit step of the current preset begins; `name` says what the user did ("Clock
    // Divider"); steps of one non-empty `burst` key may join (see above).
    void BeginStep(const QString& name, const QString& burst = {});
    // The step that BeginStep began ends: what it changed becomes one step of the history.
    void EndStep();
    [[nodiscard]] bool StepOpen() const { return depth_ > 0; }
    // The edit path is about to write a byte: outside a step, this begins one of its own.
    void EditOutsideStep();
    // The burst going on is over (the keys left the control it edits): the next step starts
    // anew whatever its burst key.
    void EndBurst() { BreakBurst(); }

    // Take back the last step of the current preset, or make the last one taken back again. A
    // step whose bytes have all changed since by other means (the converter moved to another
    // channel writes byte 0) is passed over and dropped. A failure of `apply` (a send) is thrown
    // once the history has moved: the bytes are written and shown by then.
    void Undo();
    void Redo();
    [[nodiscard]] bool CanUndo() const;
    [[nodiscard]] bool CanRedo() const;
    // What Undo and Redo would take back or make again; empty when nothing.
    [[nodiscard]] QString UndoName() const;
    [[nodiscard]] QString RedoName() const;
    // Steps of a preset's history, those taken back included.
    [[nodiscard]] int StepCount(int preset) const;

    // Called by the steps themselves.
    void ApplyStep(int preset, std::span<const ByteValue> values);
    [[nodiscard]] const TsnParam& Store() const { return store_; }

private:
    void FinishStep();
    void EndImplicitStep();
    // A step ends the burst going on unless it joins it.
    void BreakBurst() { burstOpen_ = false; }
    QUndoStack& Stack(int preset);
    [[nodiscard]] const QUndoStack& Stack(int preset) const;
    void Move(bool undo);

    const TsnParam& store_;
    std::function<int()> currentPreset_;
    Apply apply_;
    Clock clock_;
    std::array<QUndoStack, kPresetCount> stacks_;

    int depth_ = 0;
    bool implicit_ = false; // the open step was begun by an edit outside any step
    QTimer implicitEnd_;
    int stepPreset_ = 0;
    PresetBlock before_{};
    QString stepName_;
    std::uint64_t stepBurst_ = 0;

    QString burstKey_;
    int burstPreset_ = -1;
    std::uint64_t burstId_ = 0;
    std::uint64_t lastBurstId_ = 0;
    bool burstOpen_ = false;
    std::chrono::steady_clock::time_point burstEnd_{};

    bool applying_ = false;
    bool applied_ = false;
    std::exception_ptr failure_;
};

// Begins a step and ends it when the scope ends, however it ends.
class EditStepScope {
public:
    EditStepScope(EditHistory& history, const QString& name, const QString& burst = {})
        : history_(history) {
        history_.BeginStep(name, burst);
    }
    ~EditStepScope() { history_.EndStep(); }
    EditStepScope(const EditStepScope&) = delete;
    EditStepScope& operator=(const EditStepScope&) = delete;

private:
    EditHistory& history_;
};

} // namespace zelton::editor
