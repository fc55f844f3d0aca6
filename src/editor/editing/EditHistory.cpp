#include "editor/editing/EditHistory.h"

#include "preset/PresetDescription.h"
#include "preset/TsnParam.h"

#include <algorithm>
#include <utility>

namespace zelton::editor {

namespace {

// Commands that may join a burst carry this id (QUndoStack asks mergeWith only then).
constexpr int kBurstCommandId = 1;

// A step nobody named (an edit outside any step): the setting it changed.
QString NameFor(const std::vector<ByteChange>& changes) {
    if (changes.size() != 1) {
        return QStringLiteral("Edit");
    }
    const std::string_view label = ByteLabel(changes.front().index);
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

// One step: the preset and what it changed. Undo writes the values before, redo those after,
// both through the history's one apply path.
class EditStepCommand final : public QUndoCommand {
public:
    EditStepCommand(EditHistory& history, int preset, std::vector<ByteChange> changes,
                    const QString& name, std::uint64_t burst)
        : QUndoCommand(name), history_(history), preset_(preset), changes_(std::move(changes)),
          burst_(burst) {}

    // QUndoStack runs redo when the step is pushed; the user's edit has made it already.
    void redo() override {
        if (std::exchange(done_, false)) {
            return;
        }
        Execute(false);
    }
    void undo() override { Execute(true); }

    [[nodiscard]] int id() const override { return burst_ != 0 ? kBurstCommandId : -1; }

    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const EditStepCommand*>(other);
        if (next->burst_ != burst_ || next->preset_ != preset_) {
            return false;
        }
        for (const ByteChange& change : next->changes_) {
            auto found = std::find_if(changes_.begin(), changes_.end(),
                                      [&](const ByteChange& c) { return c.index == change.index; });
            if (found != changes_.end()) {
                found->after = change.after;
            } else {
                changes_.push_back(change);
            }
        }
        // A wheel turned back to where it started leaves nothing to take back.
        setObsolete(std::all_of(changes_.begin(), changes_.end(),
                                [](const ByteChange& c) { return c.before == c.after; }));
        return true;
    }

private:
    // Only bytes that still hold what this step left (or, to redo, what it found) are written: a
    // byte changed since outside the history, such as the channel after the converter was moved,
    // stays as it is. A step left with nothing to write is dropped.
    void Execute(bool undo) {
        std::vector<ByteValue> values;
        for (const ByteChange& change : changes_) {
            const std::uint8_t now = history_.Store().GetByte(preset_, change.index);
            if (now == (undo ? change.after : change.before)) {
                values.push_back({change.index, undo ? change.before : change.after});
            }
        }
        if (values.empty()) {
            setObsolete(true);
            return;
        }
        history_.ApplyStep(preset_, values);
    }

    EditHistory& history_;
    int preset_;
    std::vector<ByteChange> changes_;
    std::uint64_t burst_;
    bool done_ = true;
};

} // namespace

EditHistory::EditHistory(const TsnParam& store, std::function<int()> currentPreset, Apply apply,
                         Clock clock)
    : store_(store), currentPreset_(std::move(currentPreset)), apply_(std::move(apply)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {
    for (QUndoStack& stack : stacks_) {
        stack.setUndoLimit(kUndoLimit);
    }
    implicitEnd_.setSingleShot(true);
    implicitEnd_.setInterval(0);
    QObject::connect(&implicitEnd_, &QTimer::timeout, &implicitEnd_, [this] { EndImplicitStep(); });
}

EditHistory::~EditHistory() = default;

QUndoStack& EditHistory::Stack(int preset) {
    return stacks_.at(static_cast<std::size_t>(preset));
}

const QUndoStack& EditHistory::Stack(int preset) const {
    return stacks_.at(static_cast<std::size_t>(preset));
}

void EditHistory::BeginStep(const QString& name, const QString& burst) {
    if (implicit_) {
        EndImplicitStep();
    }
    if (depth_++ > 0) {
        return; // the outer step takes this one in
    }
    stepPreset_ = currentPreset_();
    before_ = store_.Preset(stepPreset_);
    stepName_ = name;
    const auto now = clock_();
    if (burst.isEmpty()) {
        BreakBurst();
        stepBurst_ = 0;
        return;
    }
    const bool joins = burstOpen_ && burst == burstKey_ && stepPreset_ == burstPreset_ &&
                       now - burstEnd_ <= kBurstGap;
    if (!joins) {
        burstId_ = ++lastBurstId_;
        burstKey_ = burst;
        burstPreset_ = stepPreset_;
    }
    stepBurst_ = burstId_;
}

void EditHistory::EndStep() {
    if (depth_ == 0) {
        return; // ended already, by an undo in the middle of it
    }
    if (--depth_ > 0) {
        return;
    }
    FinishStep();
}

void EditHistory::FinishStep() {
    depth_ = 0;
    implicit_ = false;
    implicitEnd_.stop();
    if (stepBurst_ != 0) {
        burstOpen_ = true;
        burstEnd_ = clock_();
    }
    std::vector<ByteChange> changes;
    const PresetBlock& after = store_.Preset(stepPreset_);
    for (int i = 0; i < kPresetSize; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (before_[index] != after[index]) {
            changes.push_back({i, before_[index], after[index]});
        }
    }
    if (changes.empty()) {
        return;
    }
    const QString name = stepName_.isEmpty() ? NameFor(changes) : stepName_;
    Stack(stepPreset_)
        .push(new EditStepCommand(*this, stepPreset_, std::move(changes), name, stepBurst_));
}

void EditHistory::EditOutsideStep() {
    // A step of its own that is still open belongs to the preset it began on.
    if (implicit_ && currentPreset_() != stepPreset_) {
        EndImplicitStep();
    }
    if (depth_ > 0 || applying_) {
        return;
    }
    BeginStep({});
    implicit_ = true;
    implicitEnd_.start();
}

void EditHistory::EndImplicitStep() {
    if (implicit_) {
        FinishStep();
    }
}

void EditHistory::ApplyStep(int preset, std::span<const ByteValue> values) {
    applied_ = true;
    applying_ = true;
    try {
        apply_(preset, values);
    } catch (...) {
        // Thrown on once the stack has moved: an exception through QUndoStack would leave it
        // pointing at a step whose bytes are already written.
        failure_ = std::current_exception();
    }
    applying_ = false;
}

void EditHistory::Move(bool undo) {
    // An undo in the middle of an action (a key pressed while the mouse drags) ends its step
    // first, so the undo takes back what was done so far.
    if (depth_ > 0) {
        FinishStep();
    }
    BreakBurst();
    QUndoStack& stack = Stack(currentPreset_());
    failure_ = nullptr;
    // Steps with nothing left to write are dropped, and the next one is taken.
    while (undo ? stack.canUndo() : stack.canRedo()) {
        applied_ = false;
        if (undo) {
            stack.undo();
        } else {
            stack.redo();
        }
        if (applied_) {
            break;
        }
    }
    if (failure_) {
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

void EditHistory::Undo() {
    Move(true);
}

void EditHistory::Redo() {
    Move(false);
}

bool EditHistory::CanUndo() const {
    return Stack(currentPreset_()).canUndo();
}

bool EditHistory::CanRedo() const {
    return Stack(currentPreset_()).canRedo();
}

QString EditHistory::UndoName() const {
    return CanUndo() ? Stack(currentPreset_()).undoText() : QString();
}

QString EditHistory::RedoName() const {
    return CanRedo() ? Stack(currentPreset_()).redoText() : QString();
}

int EditHistory::StepCount(int preset) const {
    return Stack(preset).count();
}

} // namespace zelton::editor
