// The real editor program on a real X server (Xvfb) with a real JACK server: started in a home
// and a program directory of its own that hold a "zelton.par", it sends the patch-bay set-up to
// the MIDI device it finds (a JACK MIDI sink), and a close of its window through the window
// system (WM_DELETE_WINDOW, as the title bar's close button sends it) leaves the preset file and
// the settings written. Every wait is on a condition, with a timeout.

#include "JackTestSupport.h"
#include "XvfbServer.h"
#include "editor/storage/SettingsStore.h"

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

    test::ProgramResult Tool(const std::vector<std::string>& arguments, const QString& display) {
        qputenv("DISPLAY", display.toLocal8Bit());
        return test::RunProgram(ZELTON_WINDOW_TOOL, arguments, kTimeout);
    }

    test::EditorInstall install_;
    QProcess editor_;
};

TEST_F(EditorUnderXvfbTest, StartsSendsThePatchBaySetUpAndSavesOnAGracefulClose) {
    test::XvfbServer xvfb;
    ASSERT_FALSE(xvfb.Display().isEmpty()) << "Xvfb did not start";
    const std::vector<test::Bytes> setUp = {{0xCF, 0x02}, {0xBF, 0x1F, 0x00}};

    ResetFiles();
    // The sink stands in for the patch bay: the only MIDI input of the JACK graph, so it is the
    // editor's first output device. It ends by itself after two messages.
    test::JackSink sink(ZELTON_JACK_SINK_PROGRAM, "ktz2");
    ASSERT_TRUE(sink.Start(2, kTimeout));
    StartEditor(xvfb.Display());
    const test::ProgramResult found =
        Tool({"find", kMainTitle.toStdString(), "20000"}, xvfb.Display());
    ASSERT_EQ(found.status, 0) << found.err;
    const std::string window = QString::fromStdString(found.out).trimmed().toStdString();

    // The set-up went out, confirmed in the graph, before the window was shown. A message lost
    // on the way counts only with an xrun of the server between its neighbours.
    const test::SinkReport report = sink.Finish(kSinkWait);
    const test::Delivery delivery = test::CheckDelivery(setUp, report, sink.Period());
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("StartsSendsThePatchBaySetUpAndSavesOnAGracefulClose");

    const test::ProgramResult closed = Tool({"close", window}, xvfb.Display());
    ASSERT_EQ(closed.status, 0) << closed.err;
    ASSERT_TRUE(editor_.waitForFinished(20000)) << "the editor did not end after its close";
    EXPECT_EQ(editor_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor_.exitCode(), 0);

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
