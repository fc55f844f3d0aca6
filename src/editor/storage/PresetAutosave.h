#pragma once
// Writes the presets a short while after an edit, so that a crash or a power cut loses no edit
// older than about a second. An edit only starts a timer on the window's thread and never waits
// for the disk; every edit made while the timer runs (a drag of a thousand steps) goes into one
// write when it fires, so the file is written at most about once a second.

#include <QTimer>
#include <chrono>
#include <functional>

namespace zelton::editor {

// Time from the first edit not yet on the disk to its write. Below a second, so that the write
// itself is done within the second.
inline constexpr std::chrono::milliseconds kAutosaveDelay{800};

class PresetAutosave {
public:
    explicit PresetAutosave(std::function<void()> save,
                            std::chrono::milliseconds delay = kAutosaveDelay);
    PresetAutosave(const PresetAutosave&) = delete;
    PresetAutosave& operator=(const PresetAutosave&) = delete;

    // A preset byte changed. Cheap enough for every step of a drag.
    void Edited();
    // No write is pending any more: the close writes the presets itself.
    void Stop();

private:
    QTimer timer_;
    std::function<void()> save_;
};

} // namespace zelton::editor
