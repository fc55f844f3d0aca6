#pragma once
// Learning a setting from the player's own instrument: one control at a time is armed and waits
// for the next message of its kind on the MIDI input (a controller list for a Control Change, the
// lowest note for a Note On). The message then gives the value, exactly once; arming something
// else, disarming, or the waiting time running out give nothing.

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace zelton::editor {

enum class LearnKind { Controller, LowestNote };

struct LearnTarget {
    LearnKind kind = LearnKind::Controller;
    int slot = 0; // which controller list, 0..7 for ComboBox2..ComboBox9; 0 for the note
    friend bool operator==(const LearnTarget&, const LearnTarget&) = default;
};

struct Learnt {
    LearnTarget target;
    int value = 0; // controller number or note, 0..127
};

class MidiLearn {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    MidiLearn();
    MidiLearn(const MidiLearn&) = delete;
    MidiLearn& operator=(const MidiLearn&) = delete;

    // Arms `target`, disarming whatever was armed; the waiting time starts again.
    void Arm(LearnTarget target);
    // Arms `target`, or disarms it when it is the one armed (the menu entry chosen again).
    void Toggle(LearnTarget target);
    void Disarm();
    [[nodiscard]] std::optional<LearnTarget> Armed() const { return armed_; }
    [[nodiscard]] bool IsArmed(LearnTarget target) const { return armed_ == target; }

    // A short message from the input: when it is what the armed target waits for, the target is
    // disarmed and what it learnt comes back.
    [[nodiscard]] std::optional<Learnt> Take(std::uint32_t shortMessage);

    [[nodiscard]] std::chrono::milliseconds Timeout() const { return timeout_; }
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // Called after every change of what is armed (nothing when the change is to nothing armed
    // from nothing armed), with the target armed now.
    std::function<void(std::optional<LearnTarget>)> OnArmedChange;

private:
    void SetArmed(std::optional<LearnTarget> target);

    std::optional<LearnTarget> armed_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    QTimer timer_;
};

} // namespace zelton::editor
