// The first run of a new user on a machine without a display and without any MIDI system:
// scripts/start-editor.sh starts the editor under an X server of its own, answers the box that
// says there is no MIDI output device, and keeps the main window's picture and the box's. The
// window's picture must be whole: taken while the box lay over it, it showed a black hole there.

#include "Ocr.h"
#include "XvfbServer.h"
#include "editor/mainwindow/TForm1.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace zelton::test {
namespace {

constexpr int kScriptTimeoutMs = 120000;
// No control of the window is black over a square this size: the value labels, the darkest
// ones, are black boxes of a text line's height.
constexpr int kBlackSquare = 20;
constexpr int kBlackLevel = 24; // the highest red, green and blue of what counts as black

bool IsBlack(QRgb pixel) {
    return qRed(pixel) <= kBlackLevel && qGreen(pixel) <= kBlackLevel &&
           qBlue(pixel) <= kBlackLevel;
}

// The squares of kBlackSquare pixels that are black all over, as one rectangle around them
// (empty when there is none).
QRect BlackArea(const QImage& picture) {
    const int width = picture.width();
    const int height = picture.height();
    // black[y][x]: black pixels above and left of (x, y).
    std::vector<std::vector<int>> black(static_cast<std::size_t>(height + 1),
                                        std::vector<int>(static_cast<std::size_t>(width + 1), 0));
    const auto at = [&](int x, int y) -> int& {
        return black[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            at(x + 1, y + 1) =
                at(x, y + 1) + at(x + 1, y) - at(x, y) + (IsBlack(picture.pixel(x, y)) ? 1 : 0);
        }
    }
    QRect area;
    for (int y = 0; y + kBlackSquare <= height; ++y) {
        for (int x = 0; x + kBlackSquare <= width; ++x) {
            const int count = at(x + kBlackSquare, y + kBlackSquare) - at(x, y + kBlackSquare) -
                              at(x + kBlackSquare, y) + at(x, y);
            if (count == kBlackSquare * kBlackSquare) {
                area |= QRect(x, y, kBlackSquare, kBlackSquare);
            }
        }
    }
    return area;
}

TEST(FirstRun, TheWindowsPictureIsTakenWholeOnceTheNoDeviceBoxIsAnswered) {
    EditorInstall install;
    ASSERT_TRUE(install.Make(QStringLiteral(ZELTON_EDITOR_PROGRAM)));
    const QDir home(install.Home());
    ASSERT_TRUE(home.mkpath(QStringLiteral("runtime")));
    ASSERT_TRUE(QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // An ALSA configuration without a sequencer, so that the run finds no MIDI system on any
    // machine, as on one without sound hardware.
    const QString noAlsa = home.filePath(QStringLiteral("no-alsa.conf"));
    {
        QFile empty(noAlsa);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZELTON_SCREENSHOT_DIR)));
    const QString shot = QStringLiteral(ZELTON_SCREENSHOT_DIR "/first-run.png");
    const QString boxShot = QStringLiteral(ZELTON_SCREENSHOT_DIR "/first-run-message-box.png");
    QFile::remove(shot);
    QFile::remove(boxShot);

    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM",
                             "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        variables.remove(QString::fromLatin1(name));
    }
    variables.insert(QStringLiteral("HOME"), install.Home());
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    variables.insert(QStringLiteral("JACK_DEFAULT_SERVER"),
                     QStringLiteral("zelton-no-such-server"));
    variables.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
    variables.insert(QStringLiteral("ALSA_CONFIG_PATH"), noAlsa);
    variables.insert(QStringLiteral("ZELTON_WINDOW_TOOL"), QStringLiteral(ZELTON_WINDOW_TOOL));
    variables.insert(QStringLiteral("ZELTON_SCREENSHOT"), shot);
    QProcess script;
    script.setProcessEnvironment(variables);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(ZELTON_START_SCRIPT), install.Editor()});
    ASSERT_TRUE(script.waitForStarted(10000));
    const bool ended = script.waitForFinished(kScriptTimeoutMs);
    const QString output = QString::fromLocal8Bit(script.readAll());
    if (!ended) {
        StopProcess(script);
    }
    ASSERT_TRUE(ended) << "the script did not end: " << output.toStdString();
    std::printf("%s", qPrintable(output));
    ASSERT_EQ(script.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(script.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Screenshot of the main window: ") + shot))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("message box (answered with OK): ") + boxShot))
        << output.toStdString();

    const QImage window(shot);
    ASSERT_FALSE(window.isNull()) << "no picture of the main window in " << shot.toStdString();
    EXPECT_GE(window.width(), editor::kClientSize.width());
    EXPECT_GE(window.height(), editor::kClientSize.height());
    const QRect black = BlackArea(window);
    EXPECT_TRUE(black.isEmpty()) << "black from (" << black.left() << ", " << black.top()
                                 << ") to (" << black.right() << ", " << black.bottom() << ") in "
                                 << shot.toStdString();

    // The box's own picture, beside it: there is no MIDI output device, said in words (never as
    // a device of an empty name that is "not installed").
    const QImage box(boxShot);
    ASSERT_FALSE(box.isNull()) << "no picture of the message box in " << boxShot.toStdString();
    const QStringList readings = ReadTexts(box, TextLayout::Sparse);
    const auto reads = [&](const QString& text) {
        return std::any_of(readings.begin(), readings.end(),
                           [&](const QString& reading) { return reading.contains(text); });
    };
    EXPECT_TRUE(reads(QStringLiteral("No MIDI Output Device: connect")))
        << "read in the box: " << readings.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(reads(QStringLiteral("not installed")))
        << "read in the box: " << readings.join(QStringLiteral(" | ")).toStdString();
}

} // namespace
} // namespace zelton::test
