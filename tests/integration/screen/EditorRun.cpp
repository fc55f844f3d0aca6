/*
 * Runs the editor program from its own install and reads and writes the files it uses. The install
 * is made at construction, and its success is what IsReady reports. Each settings call opens the
 * install's settings file afresh as INI through QSettings, and each preset call opens the preset
 * file anew. The process is started through the install and killed when the object is destroyed.
 */
#include "EditorRun.h"

#include <QFile>
#include <QSettings>

namespace zelton::test {

namespace {
// How long Kill waits, in milliseconds, for the killed process to end.
constexpr int kKillTimeoutMs = 5000;
} // namespace

// install_ is declared before ready_, so Make runs on a fully constructed install.
EditorRun::EditorRun(const QString& program) : ready_(install_.Make(program)) {}

EditorRun::~EditorRun() {
    Kill();
}

bool EditorRun::WritePresets(const QByteArray& bytes) const {
    QFile file(install_.PresetFile());
    // Truncate drops any longer old content; a short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool EditorRun::RemovePresets() const {
    // A file that is already absent counts as removed.
    return !QFile::exists(install_.PresetFile()) || QFile::remove(install_.PresetFile());
}

QByteArray EditorRun::ReadPresets() const {
    QFile file(install_.PresetFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool EditorRun::WriteSettings(const editor::SettingValues& values) const {
    QSettings settings(install_.SettingsFile(), QSettings::IniFormat);
    return editor::WriteSettings(settings, values);
}

bool EditorRun::WriteDeviceNames(const editor::DeviceNameSettings& names) const {
    QSettings settings(install_.SettingsFile(), QSettings::IniFormat);
    return editor::WriteDeviceNames(settings, names);
}

std::optional<std::string> EditorRun::ReadParameterFolder() const {
    const QSettings settings(install_.SettingsFile(), QSettings::IniFormat);
    return editor::ReadParameterFolder(settings);
}

editor::SettingsReading EditorRun::ReadSettings() const {
    const QSettings settings(install_.SettingsFile(), QSettings::IniFormat);
    return editor::ReadSettings(settings);
}

bool EditorRun::Start(const QString& display, const QStringList& environment) {
    return install_.Start(process_, display, environment);
}

bool EditorRun::WaitForEnd(std::chrono::milliseconds timeout) {
    // A program that has already ended returns true without waiting.
    return process_.state() == QProcess::NotRunning ||
           process_.waitForFinished(static_cast<int>(timeout.count()));
}

bool EditorRun::EndedWell() const {
    // A program that is still running, crashed or exited non-zero gives false.
    return process_.state() == QProcess::NotRunning &&
           process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

void EditorRun::Kill() {
    // The wait's result is ignored, so Kill returns after at most five seconds either way.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kKillTimeoutMs);
    }
}

} // namespace zelton::test
