#pragma once
// The real editor program, started as a user starts it, from a copy in a program directory of its
// own with a home of its own (EditorInstall), with the presets and settings a test gives it.

#include "XvfbServer.h"
#include "editor/storage/SettingsStore.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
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
    // No preset file at all, as on a first start.
    [[nodiscard]] bool RemovePresets() const;
    // The user's home folder, where the program finds its settings and documents.
    [[nodiscard]] QString Home() const { return install_.Home(); }
    // What the program left there (empty when the file cannot be read).
    [[nodiscard]] QByteArray ReadPresets() const;
    // The remembered settings, all nine values.
    [[nodiscard]] bool WriteSettings(const editor::SettingValues& values) const;
    [[nodiscard]] editor::SettingsReading ReadSettings() const;
    // The names of the chosen devices, beside the nine values.
    [[nodiscard]] bool WriteDeviceNames(const editor::DeviceNameSettings& names) const;
    // The folder the parameter file dialogs last used, as the settings remember it.
    [[nodiscard]] std::optional<std::string> ReadParameterFolder() const;

    // Starts the program on `display`; `environment` adds variables ("QT_SCALE_FACTOR=2").
    [[nodiscard]] bool Start(const QString& display, const QStringList& environment = {});
    [[nodiscard]] bool IsRunning() const { return process_.state() != QProcess::NotRunning; }
    [[nodiscard]] long ProcessId() const { return static_cast<long>(process_.processId()); }
    // Waits for the program to end by itself (after its window was closed).
    [[nodiscard]] bool WaitForEnd(std::chrono::milliseconds timeout);
    // Ended normally with status 0.
    [[nodiscard]] bool EndedWell() const;
    // Ends the program at once, if it still runs.
    void Kill();

private:
    EditorInstall install_;
    QProcess process_;
    bool ready_ = false;
};

} // namespace zelton::test
