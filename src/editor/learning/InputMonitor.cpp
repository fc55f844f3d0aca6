/*
 * Drains the input port's event buffer each time the port signals a message or an overflow. Every
 * record goes to OnRecord, and short messages are offered to the learning. After each read the
 * monitor reports activity and at most one learnt value. The destructor clears both port
 * callbacks, so the port cannot call a destroyed monitor.
 */
#include "editor/learning/InputMonitor.h"

#include "midi/EventBuffer.h"
#include "midi/MidiInput.h"

#include <optional>

namespace zelton::editor {

InputMonitor::InputMonitor(midi::TMidiInput& port, MidiLearn& learn, std::function<void()> activity,
                           LearntHandler learnt)
    : port_(port), learn_(learn), activity_(std::move(activity)), learnt_(std::move(learnt)) {
    port_.OnMidiInput = [this](midi::TMidiInput*) { Read(); };
    // A full buffer lost a message; reading makes room for the next ones.
    port_.OnOverflow = [this](midi::TMidiInput*) {
        ++overflows_;
        Read();
    };
}

InputMonitor::~InputMonitor() {
    port_.OnMidiInput = nullptr;
    port_.OnOverflow = nullptr;
}

void InputMonitor::Read() {
    const midi::EventBuffer* buffer = port_.Buffer();
    if (buffer == nullptr) {
        return;
    }
    const std::uint16_t most = buffer->Capacity();
    std::optional<Learnt> learnt;
    std::uint16_t count = 0;
    midi::BufferedEvent event;
    while (count < most && port_.ReadEvent(event)) {
        ++count;
        if (OnRecord) {
            OnRecord(event);
        }
        // Long messages (System Exclusive) teach nothing; they only count as activity.
        if (event.header == 0 && !learnt) {
            // Once a value is learnt, the rest of this read is not offered to the learning, so
            // each read yields at most one learnt value.
            learnt = learn_.Take(event.shortMessage);
        }
    }
    read_ += count;
    if (count > 0 && activity_) {
        activity_();
    }
    // The learnt handler runs only after the whole read has been counted and reported as activity.
    if (learnt && learnt_) {
        learnt_(*learnt);
    }
}

void InputMonitor::Arm(LearnTarget target) {
    Read();
    learn_.Arm(target);
}

void InputMonitor::Toggle(LearnTarget target) {
    Read();
    learn_.Toggle(target);
}

} // namespace zelton::editor
