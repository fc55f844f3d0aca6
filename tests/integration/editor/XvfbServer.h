#pragma once
// An X server of a test's own (Xvfb), and the real editor program started on it in a home and a
// program directory of its own.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zelton::test {

// Picks a free display itself and reports its number.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Empty when the server did not start.
    [[nodiscard]] const QString& Display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

// A copy of the editor in a program directory, with a home of its own: the program's directory
// is the executable's, and the settings go to the home's ~/.config.
class EditorInstall {
public:
    // False when the directories or the copy could not be made.
    [[nodiscard]] bool Make(const QString& program);

    [[nodiscard]] QString Home() const { return root_.filePath(QStringLiteral("home")); }
    [[nodiscard]] QString ProgramDirectory() const {
        return root_.filePath(QStringLiteral("program"));
    }
    [[nodiscard]] QString Editor() const;
    [[nodiscard]] QString PresetFile() const;     // beside the program
    [[nodiscard]] QString UserPresetFile() const; // in the home's data directory
    [[nodiscard]] QString SettingsFile() const;

    // Starts the editor on `display` with the X platform; false when it did not start.
    // `environment` adds variables ("QT_SCALE_FACTOR=2").
    [[nodiscard]] bool Start(QProcess& editor, const QString& display,
                             const QStringList& environment = {}) const;

private:
    QTemporaryDir root_;
};

// Ends a process that is still running: politely first, then for good.
void StopProcess(QProcess& process);

} // namespace zelton::test
