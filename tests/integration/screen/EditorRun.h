#pragma once
// The real editor program, started as a user starts it: from a program directory of its own (a
// copy of the executable, with the "zelton.par" the test gives it) and with a home of its own
// (where it keeps its settings), on a given X display.

#include "editor/SettingsStore.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>

namespace zelton::test {

class EditorRun {
public:
    explicit EditorRun(const QString& program);
    ~EditorRun();
    EditorRun(const EditorRun&) = delete;
    EditorRun& operator=(const EditorRun&) = delete;

    [[nodiscard]] bool IsReady() const { return ready_; }

    // The four presets the program finds beside itself, 68 bytes.
    [[nodiscard]] bool WritePresets(const QByteArray& bytes) const;
    [[nodiscard]] QByteArray ReadPresets() const;
    // The remembered settings, all nine values; RemoveSettings makes the next start a first one.
    [[nodiscard]] bool WriteSettings(const editor::SettingValues& values) const;
    void RemoveSettings() const;
    [[nodiscard]] editor::SettingsReading ReadSettings() const;

    // Starts the program on `display`; `environment` adds variables ("QT_SCALE_FACTOR=2").
    [[nodiscard]] bool Start(const QString& display, const QStringList& environment = {});
    [[nodiscard]] bool IsRunning() const { return process_.state() != QProcess::NotRunning; }
    // Waits for the program to end by itself (after its window was closed).
    [[nodiscard]] bool WaitForEnd(std::chrono::milliseconds timeout);
    // Ends the program at once, if it still runs.
    void Kill();
    // Ended normally with status 0.
    [[nodiscard]] bool EndedWell() const;

    // Where the program keeps its settings.
    [[nodiscard]] QString SettingsFile() const;

private:
    [[nodiscard]] QString PresetFile() const;

    QTemporaryDir root_;
    QString program_;
    QProcess process_;
    bool ready_ = false;
};

} // namespace zelton::test
