#include "EditorRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace zelton::test {

namespace {
constexpr int kStartTimeoutMs = 10000;
constexpr int kKillTimeoutMs = 5000;
} // namespace

EditorRun::EditorRun(const QString& program) {
    const QString directory = root_.filePath(QStringLiteral("program"));
    program_ = QDir(directory).filePath(QStringLiteral("zelton-editor"));
    ready_ = root_.isValid() && QDir().mkpath(directory) &&
             QDir().mkpath(root_.filePath(QStringLiteral("home"))) &&
             QFile::copy(program, program_);
}

EditorRun::~EditorRun() {
    Kill();
}

void EditorRun::Kill() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kKillTimeoutMs);
    }
}

QString EditorRun::PresetFile() const {
    return QFileInfo(program_).dir().filePath(QStringLiteral("zelton.par"));
}

bool EditorRun::WritePresets(const QByteArray& bytes) const {
    QFile file(PresetFile());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray EditorRun::ReadPresets() const {
    QFile file(PresetFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString EditorRun::SettingsFile() const {
    return root_.filePath(QStringLiteral("home/.config/Tessaron/ZELTONV3.conf"));
}

bool EditorRun::WriteSettings(const editor::SettingValues& values) const {
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    return editor::WriteSettings(settings, values);
}

void EditorRun::RemoveSettings() const {
    QFile::remove(SettingsFile());
}

editor::SettingsReading EditorRun::ReadSettings() const {
    const QSettings settings(SettingsFile(), QSettings::IniFormat);
    return editor::ReadSettings(settings);
}

bool EditorRun::Start(const QString& display, const QStringList& environment) {
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("HOME"), root_.filePath(QStringLiteral("home")));
    variables.insert(QStringLiteral("DISPLAY"), display);
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QT_SCALE_FACTOR"}) {
        variables.remove(QString::fromLatin1(name));
    }
    for (const QString& entry : environment) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        variables.insert(entry.left(equals), entry.mid(equals + 1));
    }
    process_.setProcessEnvironment(variables);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(program_, {});
    return process_.waitForStarted(kStartTimeoutMs);
}

bool EditorRun::WaitForEnd(std::chrono::milliseconds timeout) {
    return process_.state() == QProcess::NotRunning ||
           process_.waitForFinished(static_cast<int>(timeout.count()));
}

bool EditorRun::EndedWell() const {
    return process_.state() == QProcess::NotRunning &&
           process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

} // namespace zelton::test
