#pragma once
// The window's reader of the MIDI input: it takes the records out of the input port's event
// buffer on the window's thread (so the buffer never stays full), lets the learning look at each
// short message, and tells the activity light that something came.

#include "editor/learning/MidiLearn.h"

#include <cstdint>
#include <functional>

namespace zelton::midi {
class TMidiInput;
struct BufferedEvent;
} // namespace zelton::midi

namespace zelton::editor {

class InputMonitor {
public:
    using LearntHandler = std::function<void(const Learnt&)>;

    // Attaches itself to the port's OnMidiInput and OnOverflow until destroyed. `activity` runs
    // once for each read that found records; `learnt` once for each value learnt.
    InputMonitor(midi::TMidiInput& port, MidiLearn& learn, std::function<void()> activity,
                 LearntHandler learnt);
    ~InputMonitor();
    InputMonitor(const InputMonitor&) = delete;
    InputMonitor& operator=(const InputMonitor&) = delete;

    // Reads what the buffer holds now, and no more than one buffer's worth, so that a flood of
    // input can never keep the window's thread here.
    void Read();
    // Arms `target` for learning; what arrived before is read first and not learnt from.
    void Arm(LearnTarget target);
    void Toggle(LearnTarget target);

    // Each record read, in the order they came, before the learning looks at it (the MIDI
    // monitor's log takes them here).
    std::function<void(const midi::BufferedEvent& record)> OnRecord;

    // Since construction: records read, and messages the port lost because its buffer was full.
    [[nodiscard]] std::uint64_t RecordsRead() const { return read_; }
    [[nodiscard]] std::uint64_t Overflows() const { return overflows_; }

private:
    midi::TMidiInput& port_;
    MidiLearn& learn_;
    std::function<void()> activity_;
    LearntHandler learnt_;
    std::uint64_t read_ = 0;
    std::uint64_t overflows_ = 0;
};

} // namespace zelton::editor
