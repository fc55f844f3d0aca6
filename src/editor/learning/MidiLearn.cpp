/*
 * Keeps at most one target armed. It is disarmed by the single-shot timer when the waiting time
 * runs out, by Disarm, or by Take once a matching message gives a value. Every change goes through
 * SetArmed, which tells OnArmedChange.
 */
#include "editor/learning/MidiLearn.h"

#include "editor/learning/LearnMessages.h"

namespace zelton::editor {

MidiLearn::MidiLearn() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Disarm(); });
}

void MidiLearn::Arm(LearnTarget target) {
    timer_.start(timeout_);
    SetArmed(target);
}

void MidiLearn::Toggle(LearnTarget target) {
    if (IsArmed(target)) {
        Disarm();
    } else {
        Arm(target);
    }
}

void MidiLearn::Disarm() {
    timer_.stop();
    SetArmed(std::nullopt);
}

void MidiLearn::SetArmed(std::optional<LearnTarget> target) {
    // Disarming with nothing armed does nothing, so a late timeout or a second Disarm sends no
    // notice. Arming the same target again still notifies.
    if (!target && !armed_) {
        return;
    }
    armed_ = target;
    if (OnArmedChange) {
        OnArmedChange(armed_);
    }
}

std::optional<Learnt> MidiLearn::Take(std::uint32_t shortMessage) {
    if (!armed_) {
        return std::nullopt;
    }
    const std::optional<int> value =
        armed_->kind == LearnKind::Controller ? ControllerOf(shortMessage) : NoteOnOf(shortMessage);
    if (!value) {
        return std::nullopt;
    }
    const Learnt learnt{*armed_, *value};
    Disarm();
    return learnt;
}

} // namespace zelton::editor
