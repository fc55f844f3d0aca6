// The real editor program on a real X server (Xvfb) with a real JACK server: started in a home
// and a program directory of its own that hold a "zelton.par", it sends the patch-bay set-up to
// the MIDI device it finds (a JACK MIDI sink), and a close of its window through the window
// system (WM_DELETE_WINDOW, as the title bar's close button sends it) leaves the preset file and
// the settings written. Every wait is on a condition, with a timeout.

#include "JackTestSupport.h"
#include "XvfbServer.h"
#include "editor/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelton::editor {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kTimeout = 20s;
constexpr auto kSinkWait = 3s;
const QString kMainTitle = QStringLiteral("ZLETON-v3.04");

QByteArray PresetFileBytes() {
    QByteArray bytes;
    for (int i = 0; i < 68; ++i) {
        bytes.append(static_cast<char>((i * 7 + 3) % 128));
    }
    return bytes;
}

class EditorUnderXvfbTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(install_.Make(QStringLiteral(ZELTON_EDITOR_PROGRAM))); }

    // A first start: the preset file in the program's directory, no settings yet.
    void ResetFiles() {
        QFile::remove(SettingsFile());
        QFile preset(PresetFile());
        ASSERT_TRUE(preset.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(preset.write(PresetFileBytes()), 68);
    }
    void TearDown() override { test::StopProcess(editor_); }

    QString PresetFile() const { return install_.PresetFile(); }
    QString SettingsFile() const { return install_.SettingsFile(); }

    void StartEditor(const QString& display) { ASSERT_TRUE(install_.Start(editor_, display)); }

    test::ProgramResult Tool(const QStringList& arguments, const QString& display) {
        qputenv("DISPLAY", display.toLocal8Bit());
        return test::RunProgram(QStringLiteral(ZELTON_WINDOW_TOOL), arguments, kTimeout);
    }

    test::EditorInstall install_;
    QProcess editor_;
};

// One start and close of the editor: what the sink saw, and how the close went.
struct Attempt {
    std::vector<Bytes> arrived;
    unsigned xruns = 0;
    bool closed = false;
};

TEST_F(EditorUnderXvfbTest, StartsSendsThePatchBaySetUpAndSavesOnAGracefulClose) {
    test::XvfbServer xvfb;
    ASSERT_FALSE(xvfb.Display().isEmpty()) << "Xvfb did not start";
    const std::vector<Bytes> setUp = {{0xCF, 0x02}, {0xBF, 0x1F, 0x00}};

    // JACK delivers every event only while the server keeps time. On a busy machine the
    // non-realtime dummy server can run late while the editor starts; a start that lost the
    // set-up while the server reported running late proves nothing and is repeated, one that
    // lost it while the server kept time is a fault.
    const auto giveUp = std::chrono::steady_clock::now() + 90s;
    Attempt run;
    for (int attempt = 1;; ++attempt) {
        SCOPED_TRACE(attempt);
        ResetFiles();
        // The sink stands in for the patch bay: the only MIDI input of the JACK graph, so it is
        // the editor's first output device. It ends by itself after two messages.
        test::JackSink sink(QStringLiteral(ZELTON_JACK_SINK_PROGRAM), QStringLiteral("ktz2"));
        ASSERT_TRUE(sink.Start(2, kTimeout));
        StartEditor(xvfb.Display());
        const test::ProgramResult found =
            Tool({QStringLiteral("find"), kMainTitle, QString::number(20000)}, xvfb.Display());
        ASSERT_EQ(found.status, 0) << found.err;
        const QString window = QString::fromStdString(found.out).trimmed();

        // The set-up went out before the window was shown; the server passes it on within a
        // few of its 1.3 ms cycles.
        const test::SinkReport report = sink.Finish(kSinkWait);
        run.arrived.clear();
        for (const test::SinkArrival& arrival : report.arrivals) {
            run.arrived.push_back(arrival.bytes);
        }
        run.xruns = report.xruns;
        const test::ProgramResult closed = Tool({QStringLiteral("close"), window}, xvfb.Display());
        ASSERT_EQ(closed.status, 0) << closed.err;
        run.closed = editor_.waitForFinished(20000);
        ASSERT_TRUE(run.closed) << "the editor did not end after its close";
        EXPECT_EQ(editor_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(editor_.exitCode(), 0);

        if (run.arrived == setUp || run.xruns == 0 || std::chrono::steady_clock::now() > giveUp) {
            break;
        }
        std::printf("attempt %d lost the set-up with %u xruns of the JACK server; again\n", attempt,
                    run.xruns);
    }
    EXPECT_EQ(run.arrived, setUp) << "xruns: " << run.xruns;

    // The presets went back to the file unchanged (showing preset 0 writes nothing).
    QFile preset(PresetFile());
    ASSERT_TRUE(preset.open(QIODevice::ReadOnly));
    EXPECT_EQ(preset.readAll(), PresetFileBytes());

    ASSERT_TRUE(QFile::exists(SettingsFile())) << SettingsFile().toStdString();
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    const SettingsReading reading = ReadSettings(settings);
    ASSERT_TRUE(reading.Complete()) << "values read: " << reading.count;
    EXPECT_EQ(reading.values[kSettingPX], 71);
    EXPECT_EQ(reading.values[kSettingPY], 108);
    EXPECT_EQ(reading.values[kSettingKtz2Start], 1);
    EXPECT_EQ(reading.values[kSettingKtz2Input], 2);
    EXPECT_EQ(reading.values[kSettingMidiOut], 0);
    EXPECT_EQ(reading.values[kSettingFirmware], 0);
}

} // namespace
} // namespace zelton::editor
