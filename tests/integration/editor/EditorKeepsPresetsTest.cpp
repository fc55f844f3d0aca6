// The real editor program on Xvfb, with a JACK MIDI sink as its output device, ended and started
// the ways a desktop ends and starts it: the polite signals, a kill after an edit, a second start
// on the same presets, and settings or preset files that are FIFOs. Every wait is on a condition,
// with a timeout.

#include "JackTestSupport.h"
#include "Ocr.h"
#include "XvfbServer.h"
#include "editor/storage/SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelton::editor {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kTimeout = 20s;
constexpr int kFindMs = 20000;
const QString kMainTitle = QStringLiteral("ZLETON-v3.04");
const QString kBoxTitle = QStringLiteral("zelton-editor");

// The clock divider's value label ("Divide by") in the main window, as docs/screenshot.png shows
// it: a left click steps it down by one.
constexpr int kDividerX = 199;
constexpr int kDividerY = 78;
constexpr std::size_t kDividerByte = 11; // of preset 0

QByteArray KnownPresets() {
    QByteArray bytes;
    for (int i = 0; i < 68; ++i) {
        bytes.append(static_cast<char>((i * 5 + 1) % 128));
    }
    bytes[kDividerByte] = 24;
    return bytes;
}

// Whether the picture (kept among the screenshots) reads `words`, as a person reads it: at any
// magnification, blanks aside.
bool Reads(const QString& picture, const QString& words) {
    const QString file = QStringLiteral(ZELTON_SHOT_DIRECTORY "/") + picture;
    for (const QString& text : test::ReadTexts(QImage(file), test::TextLayout::Sparse)) {
        if (text.contains(test::NormalisedText(words))) {
            return true;
        }
    }
    return false;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool IsFifo(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Waits for a condition, looking again every few milliseconds; true once it holds.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class EditorKeepsPresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb_.Display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(install_.Make(QStringLiteral(ZELTON_EDITOR_PROGRAM)));
        // The sink is the only MIDI input of the JACK graph, so every editor's output device.
        ASSERT_TRUE(sink_.Start(0, kTimeout));
        qputenv("DISPLAY", xvfb_.Display().toLocal8Bit());
    }
    void TearDown() override {
        for (QProcess* editor : {&first_, &second_}) {
            test::StopProcess(*editor);
        }
    }

    void WritePresets(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void MakeFifo(const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    }

    // Starts an editor and returns the id of its window of this title ("" when none showed);
    // only its own windows count, as another editor may show a box of the same title.
    QString StartEditor(QProcess& editor, const QString& title = kMainTitle) {
        EXPECT_TRUE(install_.Start(editor, xvfb_.Display()));
        const test::ProgramResult found =
            Tool({QStringLiteral("find"), title, QString::number(kFindMs),
                  QString::number(editor.processId())});
        EXPECT_EQ(found.status, 0) << "no window \"" << title.toStdString() << "\"";
        return QString::fromStdString(found.out).trimmed();
    }
    // Asks the window to close as its title bar's close button does, and waits for the end.
    void CloseWindow(QProcess& editor, const QString& window) {
        ASSERT_EQ(Tool({QStringLiteral("close"), window}).status, 0);
        // waitForFinished is false for a process that has already ended.
        const auto ended = [&editor](int ms) {
            return editor.state() == QProcess::NotRunning || editor.waitForFinished(ms);
        };
        // A window under a box takes no close; the box of a loaded server is answered first.
        if (!ended(5000) && AnswerUnconfirmedBox(editor)) {
            ASSERT_EQ(Tool({QStringLiteral("close"), window}).status, 0);
        }
        ASSERT_TRUE(ended(15000)) << "the editor did not end after its close";
    }
    // On a loaded machine the JACK server may run the editor's client too late for it to confirm
    // the start-up patch-bay set-up, and the editor says so in a box over its window, which then
    // takes no click and no close. That box (read by OCR) is answered and the run excused, and
    // printed; any other box fails the test. False when the editor shows no box.
    bool AnswerUnconfirmedBox(QProcess& editor) {
        const std::optional<QString> text = AnswerAnyBox(editor, 500, "unexpected-box.png");
        if (!text) {
            return false;
        }
        if (!text->contains(QStringLiteral("could not confirm"))) {
            ADD_FAILURE() << "the editor shows a box: " << text->toStdString();
            return false;
        }
        std::printf("excused: the editor could not confirm a message on the loaded server\n");
        return true;
    }
    // The text of the box the editor shows within `ms` (read by OCR from its picture, kept as
    // `picture` among the screenshots, blanks and lines made single blanks), the box then
    // answered as its close button does; nothing when none shows. The box of a loaded server
    // that could not confirm a message (see AnswerUnconfirmedBox) is answered, excused and
    // passed over.
    std::optional<QString> AnswerBox(QProcess& editor, int ms, const char* picture) {
        for (;;) {
            std::optional<QString> text = AnswerAnyBox(editor, ms, picture);
            if (!text || !text->contains(QStringLiteral("could not confirm"))) {
                return text;
            }
            std::printf("excused: the editor could not confirm a message on the loaded "
                        "server\n");
        }
    }
    std::optional<QString> AnswerAnyBox(QProcess& editor, int ms, const char* picture) {
        const test::ProgramResult found =
            Tool({QStringLiteral("find"), kBoxTitle, QString::number(ms),
                  QString::number(editor.processId())});
        if (found.status != 0) {
            return std::nullopt;
        }
        const QString box = QString::fromStdString(found.out).trimmed();
        const QString file =
            QStringLiteral(ZELTON_SHOT_DIRECTORY "/") + QString::fromLatin1(picture);
        if (Tool({QStringLiteral("shot"), box, file}).status != 0) {
            ADD_FAILURE() << "a box of the editor could not be read";
            return QString();
        }
        const test::ProgramResult read =
            test::RunProgram("tesseract", {file.toStdString(), "stdout"}, kTimeout);
        EXPECT_EQ(Tool({QStringLiteral("close"), box}).status, 0);
        return QString::fromStdString(read.out).simplified();
    }
    void ClickDivider(const QString& window) {
        const test::ProgramResult clicked = test::RunProgram(
            "xdotool",
            Strings({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                     QStringLiteral("--window"), window, QString::number(kDividerX),
                     QString::number(kDividerY), QStringLiteral("click"), QStringLiteral("1")}),
            kTimeout);
        ASSERT_EQ(clicked.status, 0) << clicked.err;
    }
    static std::vector<std::string> Strings(const QStringList& list) {
        std::vector<std::string> strings;
        for (const QString& item : list) {
            strings.push_back(item.toStdString());
        }
        return strings;
    }
    test::ProgramResult Tool(const QStringList& arguments) {
        return test::RunProgram(ZELTON_WINDOW_TOOL, Strings(arguments), kTimeout);
    }

    [[nodiscard]] SettingsReading Settings() const {
        QSettings settings(install_.SettingsFile(), QSettings::IniFormat);
        return ReadSettings(settings);
    }
    static void ExpectEndedNormally(const QProcess& editor, int code) {
        EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit) << "ended by a signal";
        EXPECT_EQ(editor.exitCode(), code);
    }

    test::XvfbServer xvfb_;
    test::EditorInstall install_;
    test::JackSink sink_{ZELTON_JACK_SINK_PROGRAM, "ktz2"};
    QProcess first_;
    QProcess second_;
};

// SIGTERM, SIGINT and SIGHUP close the editor as its close box does: the presets and the settings
// are written and the program ends by itself.
TEST_F(EditorKeepsPresetsTest, PoliteSignalsRunTheSameCloseAsTheCloseBox) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QFile::remove(install_.SettingsFile());
        WritePresets(install_.PresetFile(), KnownPresets());
        const QString window = StartEditor(first_);
        ASSERT_FALSE(window.isEmpty());
        ClickDivider(window);

        ASSERT_EQ(::kill(static_cast<pid_t>(first_.processId()), signal), 0);
        ASSERT_TRUE(first_.waitForFinished(20000)) << "the editor did not end after the signal";
        ExpectEndedNormally(first_, 0);
        QByteArray expected = KnownPresets();
        expected[kDividerByte] = 23;
        EXPECT_EQ(Contents(install_.PresetFile()), expected);
        EXPECT_TRUE(Settings().Complete()) << "values written: " << Settings().count;
    }
}

// A signal that comes while a message box of the start is up (here the remembered output device
// has no entry, so none is chosen) ends the box, and the close runs as soon as the window is there.
TEST_F(EditorKeepsPresetsTest, APoliteSignalDuringAMessageBoxOfTheStartStillRunsTheClose) {
    QDir().mkpath(QFileInfo(install_.SettingsFile()).absolutePath());
    QFile settings(install_.SettingsFile());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nPX=71\nPY=108\nRTparam=0\nktz2merge=0\nktz2start=1\nktz2Input=2\n"
                   "midiIN=0\nmidiOUT=5\nFimrware=0\n");
    settings.close();
    // No entry 5 in the output list: the start says that no output device is chosen.
    const QString box = StartEditor(first_, QStringLiteral("No MIDI !!!"));
    ASSERT_FALSE(box.isEmpty()) << "no message box at the start";

    ASSERT_EQ(::kill(static_cast<pid_t>(first_.processId()), SIGTERM), 0);
    ASSERT_TRUE(first_.waitForFinished(20000)) << "the editor did not end after the signal";
    ExpectEndedNormally(first_, 0);
    EXPECT_EQ(Contents(install_.PresetFile()).size(), 68) << "the presets were not written";
    EXPECT_TRUE(Settings().Complete());
}

// An edit reaches the disk within about a second, with the window still open: a kill then (a
// crash, a power cut) loses nothing that was made before.
TEST_F(EditorKeepsPresetsTest, AnEditIsOnTheDiskWithinASecondWithoutAClose) {
    WritePresets(install_.PresetFile(), KnownPresets());
    const QString window = StartEditor(first_);
    ASSERT_FALSE(window.isEmpty());
    ClickDivider(window);
    const auto edited = [&] {
        const QByteArray bytes = Contents(install_.PresetFile());
        return bytes.size() == 68 && bytes[kDividerByte] == 23;
    };
    bool saved = WaitFor(edited, 5s);
    if (!saved && AnswerUnconfirmedBox(first_)) {
        ClickDivider(window); // the first click went to the box
        saved = WaitFor(edited, 5s);
    }
    EXPECT_TRUE(saved) << "the edit was not written while the editor ran";

    first_.kill();
    ASSERT_TRUE(first_.waitForFinished(20000));
    QByteArray expected = KnownPresets();
    expected[kDividerByte] = 23;
    EXPECT_EQ(Contents(install_.PresetFile()), expected);
}

// A second editor on the same presets says so and ends without writing or sending anything; once
// the first one is gone, even killed, its lock is taken over.
TEST_F(EditorKeepsPresetsTest, ASecondEditorOnTheSamePresetsSaysSoAndEndsWithoutTouchingAnything) {
    WritePresets(install_.PresetFile(), KnownPresets());
    const QString firstWindow = StartEditor(first_);
    ASSERT_FALSE(firstWindow.isEmpty());

    const QString box = StartEditor(second_, kBoxTitle);
    ASSERT_FALSE(box.isEmpty()) << "the second editor did not say anything";
    const QString picture = QStringLiteral(ZELTON_SHOT_DIRECTORY "/second-editor-box.png");
    ASSERT_EQ(Tool({QStringLiteral("shot"), box, picture}).status, 0);
    const test::ProgramResult read =
        test::RunProgram("tesseract", {picture.toStdString(), "stdout"}, kTimeout);
    ASSERT_EQ(read.status, 0) << read.err;
    const QString text = QString::fromStdString(read.out).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("open in another ZELTON editor"))) << read.out;
    EXPECT_TRUE(text.contains(QStringLiteral("ends without changing anything"))) << read.out;

    CloseWindow(second_, box);
    ExpectEndedNormally(second_, 1);
    EXPECT_EQ(Contents(install_.PresetFile()), KnownPresets());
    EXPECT_FALSE(QFile::exists(install_.SettingsFile())) << "the second editor wrote settings";
    EXPECT_FALSE(QFile::exists(install_.UserPresetFile()));

    // A killed editor leaves its lock behind; the next start takes it over.
    first_.kill();
    ASSERT_TRUE(first_.waitForFinished(20000));
    const QString thirdWindow = StartEditor(second_);
    ASSERT_FALSE(thirdWindow.isEmpty()) << "the lock of a killed editor was not taken over";
    CloseWindow(second_, thirdWindow);
    ExpectEndedNormally(second_, 0);

    // The device got the patch-bay set-up of the first and the third editor only (the dummy
    // JACK server may drop one now and then, never add one).
    const test::SinkReport report = sink_.Finish(1s);
    EXPECT_LE(report.arrivals.size(), 4U) << "the second editor sent to the device";
}

// A preset file that exists and cannot be read (here its reads fail as on a bad disk) is told at
// the start and never written: the edits go to the per-user copy, which nobody had.
TEST_F(EditorKeepsPresetsTest, APresetFileThatCannotBeReadIsToldAndNeverWrittenOver) {
    ASSERT_EQ(::symlink("/proc/self/mem", QFile::encodeName(install_.PresetFile()).constData()), 0);
    const QString window = StartEditor(first_);
    ASSERT_FALSE(window.isEmpty());
    const std::optional<QString> box = AnswerBox(first_, kFindMs, "unreadable-presets-box.png");
    ASSERT_TRUE(box.has_value()) << "nothing said of the file that could not be read";
    for (const QString& words :
         {QStringLiteral("cannot be read"), QStringLiteral("Input/output error"),
          QStringLiteral("Your edits are saved in")}) {
        EXPECT_TRUE(Reads(QStringLiteral("unreadable-presets-box.png"), words))
            << words.toStdString() << " in " << box->toStdString();
    }
    ClickDivider(window);
    CloseWindow(first_, window);
    ExpectEndedNormally(first_, 0);
    EXPECT_EQ(QFileInfo(install_.PresetFile()).symLinkTarget(), QStringLiteral("/proc/self/mem"));
    const QByteArray saved = Contents(install_.UserPresetFile());
    ASSERT_EQ(saved.size(), 68);
    EXPECT_EQ(saved[kDividerByte], 23) << "the edit of the editor's own presets";
}

// The preset file turns into something that cannot take a write while the editor runs: the
// autosave says so once, and the close says why the presets are not saved and offers a way not
// to lose them; a polite signal then ends the box and the program.
TEST_F(EditorKeepsPresetsTest, PresetsThatCannotBeWrittenAreToldByTheAutosaveAndTheClose) {
    WritePresets(install_.PresetFile(), KnownPresets());
    const QString window = StartEditor(first_);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(QFile::remove(install_.PresetFile()));
    ASSERT_TRUE(QDir().mkpath(install_.PresetFile()));
    ClickDivider(window);
    const std::optional<QString> autosave = AnswerBox(first_, kFindMs, "autosave-failed-box.png");
    ASSERT_TRUE(autosave.has_value()) << "the failed autosave went untold";
    for (const QString& words : {QStringLiteral("could not be saved"),
                                 QStringLiteral("it is a folder"), QStringLiteral("tries again")}) {
        EXPECT_TRUE(Reads(QStringLiteral("autosave-failed-box.png"), words))
            << words.toStdString() << " in " << autosave->toStdString();
    }

    ASSERT_EQ(Tool({QStringLiteral("close"), window}).status, 0);
    const test::ProgramResult found =
        Tool({QStringLiteral("find"), kBoxTitle, QString::number(kFindMs),
              QString::number(first_.processId())});
    ASSERT_EQ(found.status, 0) << "the close said nothing";
    const QString box = QString::fromStdString(found.out).trimmed();
    const QString picture = QStringLiteral(ZELTON_SHOT_DIRECTORY "/presets-not-saved-box.png");
    ASSERT_EQ(Tool({QStringLiteral("shot"), box, picture}).status, 0);
    const test::ProgramResult read =
        test::RunProgram("tesseract", {picture.toStdString(), "stdout"}, kTimeout);
    for (const QString& words :
         {QStringLiteral("could not be saved"), QStringLiteral("it is a folder"),
          QStringLiteral("save it as a parameter file"), QStringLiteral("Save Preset..."),
          QStringLiteral("Close Anyway")}) {
        EXPECT_TRUE(Reads(QStringLiteral("presets-not-saved-box.png"), words))
            << words.toStdString() << " in " << read.out;
    }

    ASSERT_EQ(::kill(static_cast<pid_t>(first_.processId()), SIGTERM), 0);
    ASSERT_TRUE(first_.waitForFinished(20000)) << "the editor did not end after the signal";
    ExpectEndedNormally(first_, 0);
    EXPECT_TRUE(QFileInfo(install_.PresetFile()).isDir());
    EXPECT_FALSE(QFileInfo::exists(install_.UserPresetFile())) << "written to another file";
    EXPECT_TRUE(Settings().Complete());
}

struct SpecialFile {
    const char* name;
    std::function<QString(const test::EditorInstall&)> path;
};

class SpecialFileTest : public EditorKeepsPresetsTest,
                        public ::testing::WithParamInterface<SpecialFile> {};

// A FIFO where the settings or the presets are kept neither hangs the start nor is replaced at
// the close; the presets then go to the per-user copy, and a FIFO in the place of the presets
// is told at the start, as any preset file that cannot be read.
TEST_P(SpecialFileTest, NeitherHangsTheStartNorIsReplaced) {
    const QString fifo = GetParam().path(install_);
    MakeFifo(fifo);
    const QString window = StartEditor(first_);
    ASSERT_FALSE(window.isEmpty()) << "the start hung";
    if (fifo == install_.PresetFile()) {
        // A preset file that cannot be read is told at the start.
        const std::optional<QString> box = AnswerBox(first_, kFindMs, "fifo-preset-file-box.png");
        ASSERT_TRUE(box.has_value()) << "the FIFO in the place of the presets went untold";
        EXPECT_TRUE(
            Reads(QStringLiteral("fifo-preset-file-box.png"), QStringLiteral("cannot be read")))
            << box->toStdString();
        EXPECT_TRUE(
            Reads(QStringLiteral("fifo-preset-file-box.png"), QStringLiteral("not a regular file")))
            << box->toStdString();
    }
    ClickDivider(window);
    CloseWindow(first_, window);
    ExpectEndedNormally(first_, 0);
    EXPECT_TRUE(IsFifo(fifo)) << "the FIFO was replaced";
    const QString presets =
        IsFifo(install_.PresetFile()) ? install_.UserPresetFile() : install_.PresetFile();
    EXPECT_EQ(Contents(presets).size(), 68) << presets.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, SpecialFileTest,
    ::testing::Values(
        SpecialFile{"SettingsFile", [](const test::EditorInstall& i) { return i.SettingsFile(); }},
        SpecialFile{"PresetFile", [](const test::EditorInstall& i) { return i.PresetFile(); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelton::editor
