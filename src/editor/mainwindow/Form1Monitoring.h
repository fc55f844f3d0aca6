#pragma once
// What the main window keeps for its MIDI monitor: the log of every message its ports send and
// receive, and the monitor window, made on first use. Only the Form1*.cpp files include this.

#include "editor/mainwindow/TForm1.h"
#include "editor/monitor/MidiLog.h"
#include "editor/monitor/TMidiMonitor.h"

#include <memory>

namespace zelton::editor {

struct TForm1::Monitoring {
    MidiLog log;
    // Before the log goes: its table reads the log.
    std::unique_ptr<TMidiMonitor> window;
};

} // namespace zelton::editor
