/*
 * Tests ParameterFileCommands, which saves the current preset's 17 bytes to a file and loads a
 * file back into that preset. The tests drive it through ScriptedDialogs, which feeds queued
 * answers to the save and open dialogs and collects error boxes. A save adds .ZN3 to a name
 * without an extension and moves an existing file aside as .BAK only when no backup exists. It
 * refuses directories, special nodes and unwritable places with one write error, and it puts the
 * old file back when writing fails. A load replaces the leading bytes of the preset, shows it, and
 * sends it only with real-time on. Both dialogs open in the folder last chosen.
 */
#include "editor/editing/ParameterFileCommands.h"

#include "ChildProcess.h"
#include "EventLog.h"
#include "TempDirectory.h"
#include "preset/TsnParam.h"

#include <csignal>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zelton::editor {
namespace {

namespace fs = std::filesystem;
using zelton::test::ReadBytes;
using zelton::test::TempDirectory;
using zelton::test::WriteBytes;
using ByteVector = std::vector<std::uint8_t>;

// Answers each dialog with the next scripted path (nothing = Cancel) and records what it was
// asked and every message box.
class ScriptedDialogs final : public FileDialogs {
public:
    // The request is recorded before the answer is given, so title, filter, file name and folder
    // can be checked even when the answer is Cancel.
    std::optional<fs::path> AskSavePath(const FileDialogRequest& request) override {
        requests.push_back(request);
        return Next();
    }
    std::optional<fs::path> AskOpenPath(const FileDialogRequest& request) override {
        requests.push_back(request);
        return Next();
    }
    // Stored as "caption: text", the same form that kWriteError and kReadError are written in.
    void ShowError(const std::string& text, const std::string& caption) override {
        errors.push_back(caption + ": " + text);
    }

    // Each dialog takes one entry from the front, so a test queues one answer for each dialog the
    // command opens. An empty optional stands for Cancel.
    std::deque<std::optional<fs::path>> answers;
    std::vector<FileDialogRequest> requests;
    std::vector<std::string> errors;

private:
    std::optional<fs::path> Next() {
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// These are the whole recorded entries, caption and text joined, for a failed save and a failed
// load.
const std::string kWriteError = "File Error: Write File Error - Abort Saving";
const std::string kReadError = "File Error: Read File Error - Abort Loading";

// The file image of a block: its bytes in order, which is all a saved file holds.
ByteVector Bytes(const PresetBlock& block) {
    return {block.begin(), block.end()};
}

// Consecutive values from first: Filled(10) holds 10, 11, and so on up to 26, so blocks from
// different saves are easy to tell apart.
PresetBlock Filled(std::uint8_t first) {
    PresetBlock block{};
    for (int i = 0; i < kPresetSize; ++i) {
        block[i] = static_cast<std::uint8_t>(first + i);
    }
    return block;
}

class ParameterFileCommandsTest : public ::testing::Test {
protected:
    ParameterFileCommandsTest() { test::LogMessages(port, events); }

    void SetCurrent(const PresetBlock& block) {
        for (int i = 0; i < kPresetSize; ++i) {
            store.SetByte(current, i, block[i]);
        }
    }
    // Queues one answer and then runs the command, so each call opens exactly one save dialog.
    void Save(const std::optional<fs::path>& answer) {
        dialogs.answers.push_back(answer);
        commands.SaveParameterFile();
    }
    // Saves in a child process running as "nobody": kChildAsExpected when the save said it could
    // not write.
    int SaveAsNobodyExpectingTheWriteError(const fs::path& chosen);
    void Load(const std::optional<fs::path>& answer) {
        dialogs.answers.push_back(answer);
        commands.LoadParameterFile();
    }

    TempDirectory dir;
    TsnParam store;
    // The current preset is 2, so the tests can check that a load leaves presets 0, 1 and 3 at
    // kStartPreset.
    int current = 2;
    std::vector<int> shown;
    ScriptedDialogs dialogs;
    test::Events events;
    test::RecordingPort port;
    // Off by default, so a load sends nothing unless a test turns this on.
    bool realTime = false;
    MessageSender sender{port, [this] { return realTime; }};
    test::RecordingProgress progress{events};
    // The transfer reads the current preset and a master channel of 0, which is why a loaded
    // preset goes out on channel 0.
    PresetTransfer transfer{store,
                            sender,
                            {[this] { return current; }, [] { return 0; }},
                            progress,
                            test::LoggingPause(events)};
    // dir / "Documents" is the folder the dialogs open in before any file has been chosen.
    ParameterFileCommands commands{store,
                                   dialogs,
                                   [this] { return current; },
                                   [this](int preset) { shown.push_back(preset); },
                                   transfer,
                                   dir / "Documents"};
};

// A cancel writes nothing and shows no error. The first dialog proposes the first filter, with its
// blank before the bar, and an empty file name.
TEST_F(ParameterFileCommandsTest, SaveDialogIsPreparedAndCancelDoesNothing) {
    Save(std::nullopt);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "Save ZELTON v3 Parameter File");
    EXPECT_EQ(dialogs.requests[0].filter, "ZLE Parameter File (*.ZN3) |*.ZN3|All Files (*.*)|*.*");
    EXPECT_EQ(dialogs.requests[0].filterIndex, 1);
    EXPECT_EQ(dialogs.requests[0].fileName, "");
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_TRUE(dialogs.errors.empty());
}

// "test" has no extension, so the file becomes test.ZN3. With no earlier file there is nothing to
// back up, so no .BAK appears.
TEST_F(ParameterFileCommandsTest, NameWithoutExtensionGetsZn3AndHoldsOnlyTheCurrentPreset) {
    SetCurrent(Filled(10));
    Save(dir / "test");
    EXPECT_EQ(ReadBytes(dir / "test.ZN3"), Bytes(Filled(10)));
    EXPECT_FALSE(fs::exists(dir / "test"));
    EXPECT_FALSE(fs::exists(dir / "test.BAK"));
    EXPECT_TRUE(dialogs.errors.empty());
}

// The second save moves the first file aside to test.BAK. The third finds test.BAK already there
// and overwrites test.ZN3 without touching the backup, so the backup still holds Filled(10).
TEST_F(ParameterFileCommandsTest, TheFirstBackupIsKeptOverLaterSaves) {
    SetCurrent(Filled(10));
    Save(dir / "test");
    SetCurrent(Filled(20));
    Save(dir / "test");
    EXPECT_EQ(ReadBytes(dir / "test.BAK"), Bytes(Filled(10)));
    EXPECT_EQ(ReadBytes(dir / "test.ZN3"), Bytes(Filled(20)));

    SetCurrent(Filled(30));
    Save(dir / "test.ZN3"); // choosing the existing file behaves the same
    EXPECT_EQ(ReadBytes(dir / "test.BAK"), Bytes(Filled(10)));
    EXPECT_EQ(ReadBytes(dir / "test.ZN3"), Bytes(Filled(30)));
    EXPECT_TRUE(dialogs.errors.empty());
}

// An extension other than .ZN3 is kept, and the backup takes the base name, so test.txt is moved
// aside as test.BAK.
TEST_F(ParameterFileCommandsTest, AnyOtherExtensionIsWrittenAsChosen) {
    WriteBytes(dir / "test.txt", {'o', 'l', 'd'});
    SetCurrent(Filled(40));
    Save(dir / "test.txt");
    EXPECT_EQ(ReadBytes(dir / "test.txt"), Bytes(Filled(40)));
    EXPECT_EQ(ReadBytes(dir / "test.BAK"), (ByteVector{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(dir / "test.txt.ZN3"));
}

// The backup already exists, so the old test.ZN3 is overwritten in place with the current preset
// and its content is not kept anywhere.
TEST_F(ParameterFileCommandsTest, AnExistingBackupOfAnotherFileIsNeverReplaced) {
    WriteBytes(dir / "test.BAK", {'k', 'e', 'e', 'p'});
    WriteBytes(dir / "test.ZN3", {'o', 'l', 'd'});
    Save(dir / "test");
    EXPECT_EQ(ReadBytes(dir / "test.BAK"), (ByteVector{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(ReadBytes(dir / "test.ZN3"), Bytes(store.Preset(current)));
}

// The parent directory does not exist, so the save creates nothing: the preset stays the same and
// dir stays empty.
TEST_F(ParameterFileCommandsTest, MissingDirectoryGivesTheWriteErrorAndChangesNothing) {
    const PresetBlock before = store.Preset(current);
    Save(dir / "missing" / "test");
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{kWriteError});
    EXPECT_EQ(store.Preset(current), before);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A directory named test.ZN3 makes the save fail before any backup is made, and the file inside it
// stays.
TEST_F(ParameterFileCommandsTest, ADirectoryOfTheTargetNameIsNeitherMovedNorReplaced) {
    fs::create_directory(dir / "test.ZN3");
    WriteBytes(dir / "test.ZN3" / "inside", {1});
    Save(dir / "test");
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{kWriteError});
    EXPECT_EQ(ReadBytes(dir / "test.ZN3" / "inside"), ByteVector{1});
    EXPECT_FALSE(fs::exists(dir / "test.BAK"));
}

// Exit codes through which the child reports whether its save showed exactly the expected error.
constexpr int kChildAsExpected = 0;
constexpr int kChildSawOtherwise = 1;
using zelton::test::ExitStatusOfUnprivilegedChild;
using zelton::test::kChildCannotSetUp;

// Takes write permission away from everyone, so a user who is not root can neither rename nor
// create entries in the directory.
constexpr fs::perms kReadAndEnter = fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec;

// The save runs in a child process as nobody, because the permissions only hold for a user without
// privileges. Only the exit status comes back, so the file checks that follow run in the parent.
int ParameterFileCommandsTest::SaveAsNobodyExpectingTheWriteError(const fs::path& chosen) {
    return ExitStatusOfUnprivilegedChild([this, &chosen] {
        Save(chosen);
        return dialogs.errors == std::vector<std::string>{kWriteError} ? kChildAsExpected
                                                                       : kChildSawOtherwise;
    });
}

// Both the file and the directory are read-only to nobody, so neither the move to .BAK nor a new
// file is possible. The parent then finds test.ZN3 unchanged and no backup.
TEST_F(ParameterFileCommandsTest, ReadOnlyDirectoryGivesTheWriteErrorAndKeepsTheFile) {
    WriteBytes(dir / "test.ZN3", {'o', 'l', 'd'});
    fs::permissions(dir / "test.ZN3",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.path(), kReadAndEnter);

    const int status = SaveAsNobodyExpectingTheWriteError(dir / "test");

    EXPECT_EQ(status, kChildAsExpected);
    EXPECT_EQ(ReadBytes(dir / "test.ZN3"), (ByteVector{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(dir / "test.BAK"));
}

// A write-protected file whose backup exists already: a plain open for writing would fail on it,
// so the save says so and the file stays as it was.
TEST_F(ParameterFileCommandsTest, AWriteProtectedFileThatCannotBeBackedUpGivesTheWriteError) {
    // The directory and both files belong to nobody, so the child may write in the directory.
    // test.ZN3, however, is read-only even to its owner, and test.BAK already exists, so the file
    // cannot be moved aside.
    constexpr uid_t kNobody = 65534;
    WriteBytes(dir / "test.ZN3", {'o', 'l', 'd'});
    WriteBytes(dir / "test.BAK", {'b', 'a', 'k'});
    for (const fs::path& path : {dir.path(), dir / "test.ZN3", dir / "test.BAK"}) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    fs::permissions(dir / "test.ZN3", fs::perms::owner_read);

    const int status = SaveAsNobodyExpectingTheWriteError(dir / "test");
    EXPECT_EQ(status, kChildAsExpected);
    EXPECT_EQ(ReadBytes(dir / "test.ZN3"), (ByteVector{'o', 'l', 'd'}));
    EXPECT_EQ(ReadBytes(dir / "test.BAK"), (ByteVector{'b', 'a', 'k'}));
}

// make creates the node at the given path and returns false when the process lacks the right,
// which skips that case.
struct SpecialNode {
    const char* name;
    std::function<bool(const fs::path&)> make;
};

class SpecialNodeSave : public ParameterFileCommandsTest,
                        public ::testing::WithParamInterface<SpecialNode> {};

// A FIFO or a device node under the chosen name, or a link to one, is neither moved aside nor
// written: the save says it could not write, and every node and link stays where it was.
TEST_P(SpecialNodeSave, GivesTheWriteErrorAndLeavesTheNodeAndTheLinkInPlace) {
    // In each round the link test.ZN3 is first pointed at the node, and then the save goes either
    // to the node itself or through the link.
    fs::create_directory(dir / "nodes");
    const fs::path node = dir / "nodes" / "node.ZN3";
    if (!GetParam().make(node)) {
        GTEST_SKIP() << "this process cannot make a " << GetParam().name;
    }
    // symlink_status reads the node without following it, so the check after each save shows
    // whether the node was replaced by a regular file.
    const fs::file_type kind = fs::symlink_status(node).type();
    for (const fs::path& chosen : {node, dir / "test.ZN3"}) {
        SCOPED_TRACE(chosen.string());
        fs::remove(dir / "test.ZN3");
        fs::create_symlink(node, dir / "test.ZN3");
        dialogs.errors.clear();
        Save(chosen);
        EXPECT_EQ(dialogs.errors, std::vector<std::string>{kWriteError});
        EXPECT_EQ(fs::symlink_status(node).type(), kind);
        EXPECT_TRUE(fs::is_symlink(dir / "test.ZN3"));
        EXPECT_EQ(fs::read_symlink(dir / "test.ZN3"), node);
        // After each save, both directories must hold exactly the entries they held before the
        // save.
        EXPECT_EQ(zelton::test::DirectoryEntries(dir / "nodes"),
                  std::vector<std::string>{"node.ZN3"});
        EXPECT_EQ(zelton::test::DirectoryEntries(dir.path()),
                  (std::vector<std::string>{"nodes", "test.ZN3"}));
    }
}

// The last argument names each case after its kind of node, so the cases show as Fifo and Device.
INSTANTIATE_TEST_SUITE_P(
    Nodes, SpecialNodeSave,
    ::testing::Values(
        SpecialNode{"Fifo", [](const fs::path& at) { return ::mkfifo(at.c_str(), 0644) == 0; }},
        // The same device as /dev/zero, in the test's own directory.
        SpecialNode{"Device",
                    [](const fs::path& at) {
                        return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Through a symbolic link the save writes the file the link names; the link stays, and the old
// content is moved aside beside that file, under its own base name.
TEST_F(ParameterFileCommandsTest, ASaveThroughALinkWritesTheFileItNamesAndKeepsTheLink) {
    // The link is relative, so it is resolved from dir. The backup lands in shared beside bass.ZN3
    // and is named bass.BAK, not test.BAK.
    fs::create_directory(dir / "shared");
    WriteBytes(dir / "shared" / "bass.ZN3", {'o', 'l', 'd'});
    fs::create_symlink(fs::path("shared") / "bass.ZN3", dir / "test.ZN3");
    SetCurrent(Filled(40));
    Save(dir / "test");
    EXPECT_TRUE(dialogs.errors.empty());
    ASSERT_TRUE(fs::is_symlink(dir / "test.ZN3"));
    EXPECT_EQ(fs::read_symlink(dir / "test.ZN3"), fs::path("shared") / "bass.ZN3");
    EXPECT_EQ(ReadBytes(dir / "shared" / "bass.ZN3"), Bytes(Filled(40)));
    EXPECT_EQ(ReadBytes(dir / "shared" / "bass.BAK"), (ByteVector{'o', 'l', 'd'}));
    EXPECT_EQ(zelton::test::DirectoryEntries(dir.path()),
              (std::vector<std::string>{"shared", "test.ZN3"}));
}

// Lets no file grow past a few bytes, as a full disk would, while it lives.
class FileSizeLimit {
public:
    // Only the soft limit is lowered, and SIGXFSZ is ignored, so a write past the limit fails with
    // an error instead of ending the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limit and the saved handler, so the limit lasts only for the scope that
    // holds the object.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// Moving the old file aside writes no data, so it succeeds, but five bytes stop the 17-byte write.
// The command must then move test.BAK back, which leaves test.ZN3 holding "old" and no backup
// behind.
TEST_F(ParameterFileCommandsTest, AFailedWriteAfterTheBackupPutsTheOldFileBack) {
    WriteBytes(dir / "test.ZN3", {'o', 'l', 'd'});
    {
        const FileSizeLimit full(5);
        Save(dir / "test");
    }
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{kWriteError});
    EXPECT_EQ(ReadBytes(dir / "test.ZN3"), (ByteVector{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(dir / "test.BAK"));
}

// Title, filter and filter index are the same for every open dialog. The first two requests carry
// no file name, and only after the successful load does the next request carry one.
TEST_F(ParameterFileCommandsTest, OpenDialogIsPreparedAndKeepsTheLastName) {
    WriteBytes(dir / "a.ZN3", Bytes(Filled(1)));
    Load(std::nullopt);
    Load(dir / "a.ZN3");
    Load(std::nullopt);
    ASSERT_EQ(dialogs.requests.size(), 3u);
    for (const FileDialogRequest& request : dialogs.requests) {
        EXPECT_EQ(request.title, "Open ZELTON V3 Parameter File");
        EXPECT_EQ(request.filter, "ZEL Parameter file (*.ZN3)|*.ZN3|All files (*.*)|*.*");
        EXPECT_EQ(request.filterIndex, 1);
    }
    EXPECT_EQ(dialogs.requests[0].fileName, "");
    EXPECT_EQ(dialogs.requests[1].fileName, "");
    // The name alone: the folder is the one last used.
    EXPECT_EQ(dialogs.requests[2].fileName, "a.ZN3");
    EXPECT_EQ(dialogs.requests[2].directory, dir.path());
    EXPECT_EQ(shown, std::vector<int>{current}); // the cancels showed nothing
}

// Each dialog opens in the folder a save or a load last chose a file in, and in the default
// folder before any was used or once the last one is gone.
TEST_F(ParameterFileCommandsTest, DialogsOpenInTheFolderLastUsedElseTheDefaultOne) {
    // The dialogs run in this order: save, save, load, load, save, load. A cancel leaves the
    // folder as it was, and a chosen file moves the folder to that file's folder, so the expected
    // folders are Documents twice, sets twice, drones, then Documents after drones is removed.
    fs::create_directories(dir / "Documents");
    fs::create_directories(dir / "sets");
    fs::create_directories(dir / "drones");
    WriteBytes(dir / "drones" / "low.ZN3", Bytes(Filled(1)));
    Save(std::nullopt);
    Save(dir / "sets" / "bass");
    Load(std::nullopt);
    Load(dir / "drones" / "low.ZN3");
    Save(std::nullopt);
    EXPECT_EQ(commands.Folder(), dir / "drones");
    fs::remove_all(dir / "drones");
    Load(std::nullopt);
    ASSERT_EQ(dialogs.requests.size(), 6u);
    const std::vector<fs::path> expected = {dir / "Documents", dir / "Documents",
                                            dir / "sets",      dir / "sets",
                                            dir / "drones",    dir / "Documents"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dialogs.requests[i].directory, expected[i]) << "dialog " << i;
    }
}

// SetFolder takes effect before any dialog has been used, and a cancelled load leaves the folder
// as it was set.
TEST_F(ParameterFileCommandsTest, ARememberedFolderIsWhereTheFirstDialogOpens) {
    fs::create_directories(dir / "kept");
    commands.SetFolder(dir / "kept");
    Load(std::nullopt);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].directory, dir / "kept");
    EXPECT_EQ(commands.Folder(), dir / "kept") << "a cancel keeps it";
}

// With real-time sending on, a loaded preset goes to the converter as a recall sends it, after it
// is shown; off, and after a failed read, nothing is sent.
TEST_F(ParameterFileCommandsTest, ALoadedFileIsSentWholeOnlyWithRealTimeOn) {
    // The same file is loaded twice. With real-time on, bytes 40 to 56 go out as parameters 35 to
    // 51 on channel 0, each followed by progress and a 5 ms pause, all between "show 17" and
    // "hide".
    WriteBytes(dir / "p.ZN3", Bytes(Filled(40)));
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "real-time on" : "real-time off");
        realTime = on;
        events.clear();
        shown.clear();
        Load(dir / "p.ZN3");
        EXPECT_EQ(shown, std::vector<int>{current});
        test::Events expected;
        if (on) {
            expected.push_back("show 17");
            for (int i = 0; i < kPresetSize; ++i) {
                const auto value = static_cast<std::uint8_t>(40 + i);
                expected.push_back("send " +
                                   test::Hex(test::Parameter(0, 35 + i, value >> 4, value & 15)));
                expected.push_back("progress " + std::to_string(i + 1));
                expected.push_back("pause 5");
            }
            expected.push_back("hide");
        }
        EXPECT_EQ(events, expected);
    }
    events.clear();
    // A missing file gives the read error before anything is sent.
    Load(dir / "missing.ZN3");
    EXPECT_TRUE(events.empty()) << "a file that could not be read sends nothing";
}

// size is the length of the file written, and replaced is the smaller of size and 17.
struct LoadCase {
    const char* what;
    std::size_t size;
    std::size_t replaced; // leading bytes of the preset that the file replaces
};

class LoadSizes : public ParameterFileCommandsTest,
                  public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSizes, ReplacesTheLeadingBytesOfTheCurrentPresetAndShowsIt) {
    // The file bytes start at 200, so they differ from kStartPreset. Only the first min(size, 17)
    // of them, 200 to 216 at most, reach the preset.
    ByteVector file(GetParam().size);
    for (std::size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<std::uint8_t>(200 + i);
    }
    WriteBytes(dir / "p.ZN3", file);
    const PresetBlock before = store.Preset(current);

    Load(dir / "p.ZN3");

    PresetBlock expected = before;
    for (std::size_t i = 0; i < GetParam().replaced; ++i) {
        expected[i] = file[i];
    }
    EXPECT_EQ(store.Preset(current), expected) << GetParam().what;
    EXPECT_TRUE(dialogs.errors.empty()) << GetParam().what;
    EXPECT_EQ(shown, std::vector<int>{current}) << GetParam().what;
    for (const int other : {0, 1, 3}) {
        EXPECT_EQ(store.Preset(other), kStartPreset) << GetParam().what;
    }
}

// A short file replaces only as many bytes as it holds, and a long one only the first 17. An empty
// file still counts as read: it changes no byte, but the preset is shown and no error appears.
INSTANTIATE_TEST_SUITE_P(Files, LoadSizes,
                         ::testing::Values(LoadCase{"17 bytes", 17, 17}, LoadCase{"5 bytes", 5, 5},
                                           LoadCase{"100 bytes", 100, 17},
                                           LoadCase{"empty", 0, 0}));

// A directory and a missing path both fail to read. Each gives exactly one read error, leaves the
// preset unchanged and shows nothing.
TEST_F(ParameterFileCommandsTest, UnreadableChoicesGiveTheReadErrorAndChangeNothing) {
    fs::create_directory(dir / "folder.ZN3");
    const PresetBlock before = store.Preset(current);
    for (const auto& path : {dir / "folder.ZN3", dir / "missing.ZN3"}) {
        dialogs.errors.clear();
        Load(path);
        EXPECT_EQ(dialogs.errors, std::vector<std::string>{kReadError}) << path;
    }
    EXPECT_EQ(store.Preset(current), before);
    EXPECT_TRUE(shown.empty());
}

// The file has no permissions and the directory is read-only, so nobody cannot open the file. The
// child expects the read error, an untouched preset and nothing shown.
TEST_F(ParameterFileCommandsTest, FileWithoutReadPermissionGivesTheReadError) {
    WriteBytes(dir / "locked.ZN3", Bytes(Filled(1)));
    fs::permissions(dir / "locked.ZN3", fs::perms::none);
    fs::permissions(dir.path(), kReadAndEnter);

    const int status = ExitStatusOfUnprivilegedChild([this] {
        Load(dir / "locked.ZN3");
        const bool asExpected = dialogs.errors == std::vector<std::string>{kReadError} &&
                                store.Preset(current) == kStartPreset && shown.empty();
        return asExpected ? kChildAsExpected : kChildSawOtherwise;
    });
    EXPECT_EQ(status, kChildAsExpected);
}

} // namespace
} // namespace zelton::editor
