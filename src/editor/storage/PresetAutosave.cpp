#include "editor/storage/PresetAutosave.h"

namespace zelton::editor {

PresetAutosave::PresetAutosave(std::function<void()> save, std::chrono::milliseconds delay)
    : save_(std::move(save)) {
    timer_.setSingleShot(true);
    timer_.setInterval(delay);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { save_(); });
}

void PresetAutosave::Edited() {
    // The first edit after a write starts the wait; later ones join the write it ends with.
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void PresetAutosave::Stop() {
    timer_.stop();
}

} // namespace zelton::editor
