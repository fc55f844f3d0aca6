#pragma once

#include <functional>

namespace zelton::editor {

// What the editing operations read from the main window at the moment they need it. Nothing is
// cached: a bulk send asks again before every message.
struct WindowReadings {
    std::function<int()> currentPreset; // 0..3, from the preset buttons' highlight
    std::function<int()> masterChannel; // 0..15, the state of the "MIDI Channel" label - 1
};

} // namespace zelton::editor
