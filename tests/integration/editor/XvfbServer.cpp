/*
 * Runs an X server of its own for a test and a throwaway copy of the editor that uses it. The
 * server is started with -displayfd 1, so it picks a free display itself and writes the number to
 * its standard output; the constructor reads that one line and keeps it as the display name, which
 * stays empty on any failure. EditorInstall lays out a temporary root with a home and a program
 * directory, copies the editor into the program directory, and derives every file path from those
 * two directories. Start then runs the editor with a home and environment that send its settings
 * into that home.
 */
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace zelton::test {

XvfbServer::XvfbServer() {
    process_.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (!process_.waitForStarted(10000)) {
        return;
    }
    // Waits until a whole line is there, or until ten seconds pass with nothing more. Example: the
    // server writes "99\n", and the display becomes ":99".
    while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
    }
    const QByteArray line = process_.readLine().trimmed();
    if (!line.isEmpty()) {
        display_ = QStringLiteral(":") + QString::fromLatin1(line);
    }
}

XvfbServer::~XvfbServer() {
    StopProcess(process_);
}

// The steps short-circuit in order. QFile::copy does not overwrite an existing file, so a second
// Make on the same install answers false.
bool EditorInstall::Make(const QString& program) {
    return root_.isValid() && QDir().mkpath(Home()) && QDir().mkpath(ProgramDirectory()) &&
           QFile::copy(program, Editor());
}

QString EditorInstall::Editor() const {
    return QDir(ProgramDirectory()).filePath(QStringLiteral("zelton-editor"));
}

QString EditorInstall::PresetFile() const {
    return QDir(ProgramDirectory()).filePath(QStringLiteral("zelton.par"));
}

QString EditorInstall::UserPresetFile() const {
    return QDir(Home()).filePath(QStringLiteral(".local/share/Tessaron/zelton-editor/zelton.par"));
}

QString EditorInstall::SettingsFile() const {
    return QDir(Home()).filePath(QStringLiteral(".config/Tessaron/ZELTONV3.conf"));
}

bool EditorInstall::Start(QProcess& editor, const QString& display,
                          const QStringList& environment) const {
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("HOME"), Home());
    variables.insert(QStringLiteral("DISPLAY"), display);
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // With these removed, the editor's config and data locations fall back to the home given
    // above, which SettingsFile and UserPresetFile point into.
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QT_SCALE_FACTOR"}) {
        variables.remove(QString::fromLatin1(name));
    }
    // These are applied after the removals, so they can set a removed variable again. For example,
    // "QT_SCALE_FACTOR=2" inserts QT_SCALE_FACTOR with the value "2".
    for (const QString& entry : environment) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        variables.insert(entry.left(equals), entry.mid(equals + 1));
    }
    editor.setProcessEnvironment(variables);
    // The editor's output goes straight to the test's own, so nothing has to be read from the
    // process to keep it from blocking.
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.start(Editor(), {});
    return editor.waitForStarted(10000);
}

void StopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    // Ends the process with SIGTERM first, which gives it the chance to exit normally. SIGKILL
    // follows only when it has not ended within five seconds.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace zelton::test
