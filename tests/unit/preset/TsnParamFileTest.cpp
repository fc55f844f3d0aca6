/*
 * Checks the raw file formats of TsnParam. SaveToFile and LoadFromFile move all four presets as
 * one block of 68 bytes in preset order, and SavePresetToFile and LoadPresetFromFile move a single
 * 17-byte preset. A shorter or longer file still loads, filling only what the file covers. A
 * failed load leaves the store untouched and reports why through an error_code. A save replaces
 * the file at the path, follows a symbolic link, keeps the old mode and leaves nothing else in the
 * folder.
 */
#include "TempDirectory.h"
#include "preset/TsnParam.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelton {
namespace {

namespace fs = std::filesystem;
using test::CountingBytes;
using test::ReadBytes;
using test::WriteBytes;

// A store whose 68 bytes are all different, so a wrong order or offset shows.
TsnParam DistinctStore() {
    // Byte index of preset p gets 100 + 17p + index, so the whole file reads 100, 101 and so on up
    // to 167.
    TsnParam store;
    for (int preset = 0; preset < kPresetCount; ++preset) {
        for (int index = 0; index < kPresetSize; ++index)
            store.SetByte(preset, index, 100 + preset * kPresetSize + index);
    }
    return store;
}

// The start value for byte i of a store file. The start preset repeats every 17 bytes, so i = 18
// gives kStartPreset[1].
std::uint8_t StartValue(std::size_t index) {
    return kStartPreset[index % kPresetSize];
}

class TsnParamFileTest : public testing::Test {
protected:
    test::TempDirectory dir_;
};

TEST_F(TsnParamFileTest, SaveToFileWritesTheFourPresetsInOrderAsSixtyEightRawBytes) {
    const TsnParam store = DistinctStore();
    ASSERT_TRUE(store.SaveToFile(dir_ / "zelton.par"));
    EXPECT_EQ(ReadBytes(dir_ / "zelton.par"), CountingBytes(kPresetFileSize, 100));
}

TEST_F(TsnParamFileTest, SaveToFileReplacesALongerFileCompletely) {
    // 500 bytes of 0xEE: the save must shrink the file to exactly 68 bytes, with no old tail left.
    WriteBytes(dir_ / "zelton.par", std::vector<std::uint8_t>(500, 0xEE));
    ASSERT_TRUE(DistinctStore().SaveToFile(dir_ / "zelton.par"));
    EXPECT_EQ(ReadBytes(dir_ / "zelton.par"), CountingBytes(kPresetFileSize, 100));
}

TEST_F(TsnParamFileTest, ANewStoreSavedBeforeAnyEditWritesTheStartValues) {
    ASSERT_TRUE(TsnParam().SaveToFile(dir_ / "zelton.par"));
    const auto bytes = ReadBytes(dir_ / "zelton.par");
    ASSERT_EQ(bytes.size(), kPresetFileSize);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], StartValue(i)) << "byte " << i;
}

TEST_F(TsnParamFileTest, SavedFileLoadsBackIntoANewStore) {
    const TsnParam saved = DistinctStore();
    ASSERT_TRUE(saved.SaveToFile(dir_ / "zelton.par"));
    TsnParam loaded;
    ASSERT_TRUE(loaded.LoadFromFile(dir_ / "zelton.par"));
    for (int preset = 0; preset < kPresetCount; ++preset)
        EXPECT_EQ(loaded.Preset(preset), saved.Preset(preset));
}

class LoadFromFileSizeTest : public TsnParamFileTest,
                             public testing::WithParamInterface<std::size_t> {};

// A short file fills the presets in order as far as it goes; bytes after the 68th are ignored.
TEST_P(LoadFromFileSizeTest, FillsThePresetsInOrderAsFarAsTheFileGoes) {
    // Example with size 18: bytes 0 to 16 of preset 0 become 1 to 17, byte 0 of preset 1 becomes
    // 18, and from file byte 18 on the start values stay.
    const std::size_t size = GetParam();
    WriteBytes(dir_ / "zelton.par", CountingBytes(size, 1));
    TsnParam store;
    ASSERT_TRUE(store.LoadFromFile(dir_ / "zelton.par"));
    for (std::size_t i = 0; i < kPresetFileSize; ++i) {
        const auto expected = i < size ? static_cast<std::uint8_t>(1 + i) : StartValue(i);
        EXPECT_EQ(
            store.GetByte(static_cast<int>(i / kPresetSize), static_cast<int>(i % kPresetSize)),
            expected)
            << "file size " << size << ", byte " << i;
    }
}

// The sizes sit on each side of one preset (16, 17, 18), at two presets (34) and around the whole
// file (67, 68, 69), plus an empty file and much longer ones.
INSTANTIATE_TEST_SUITE_P(Sizes, LoadFromFileSizeTest,
                         testing::Values(0, 1, 5, 16, 17, 18, 34, 67, 68, 69, 100, 4096));

TEST_F(TsnParamFileTest, SavePresetToFileWritesOnlyThatPresetAsSeventeenBytes) {
    const TsnParam store = DistinctStore();
    ASSERT_TRUE(store.SavePresetToFile(2, dir_ / "test.ZN3"));
    // Preset 2 starts at 100 + 2 * 17 = 134 in DistinctStore.
    EXPECT_EQ(ReadBytes(dir_ / "test.ZN3"), CountingBytes(kPresetSize, 100 + 2 * kPresetSize));
}

class LoadPresetFromFileSizeTest : public TsnParamFileTest,
                                   public testing::WithParamInterface<std::size_t> {};

// A short file replaces only its leading bytes; bytes after the 17th are ignored; the other
// presets are untouched.
TEST_P(LoadPresetFromFileSizeTest, ReplacesOnlyTheLeadingBytesTheFileHolds) {
    const std::size_t size = GetParam();
    WriteBytes(dir_ / "test.ZN3", CountingBytes(size, 1));
    const TsnParam before = DistinctStore();
    TsnParam store = before;
    ASSERT_TRUE(store.LoadPresetFromFile(1, dir_ / "test.ZN3"));
    for (int index = 0; index < kPresetSize; ++index) {
        const auto i = static_cast<std::size_t>(index);
        // Wherever the file ran out, preset 1 keeps its old DistinctStore byte.
        const std::uint8_t expected =
            i < size ? static_cast<std::uint8_t>(1 + i) : before.GetByte(1, index);
        EXPECT_EQ(store.GetByte(1, index), expected) << "file size " << size << ", byte " << i;
    }
    // Loading into preset 1 must not touch presets 0, 2 and 3.
    for (const int other : {0, 2, 3})
        EXPECT_EQ(store.Preset(other), before.Preset(other));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadPresetFromFileSizeTest,
                         testing::Values(0, 1, 5, 16, 17, 18, 68, 100));

TEST_F(TsnParamFileTest, ParameterFileRoundTripsBetweenPresets) {
    TsnParam store = DistinctStore();
    ASSERT_TRUE(store.SavePresetToFile(0, dir_ / "p.ZN3"));
    // Loading preset 0's file into slot 3 makes the two presets equal, and the file holds 17
    // bytes, not the whole store.
    ASSERT_TRUE(store.LoadPresetFromFile(3, dir_ / "p.ZN3"));
    EXPECT_EQ(store.Preset(3), store.Preset(0));
    EXPECT_EQ(ReadBytes(dir_ / "p.ZN3").size(), std::size_t{kPresetSize});
}

struct UnreadableCase {
    const char* name;
    std::errc error;
};

class UnreadableFileTest : public TsnParamFileTest,
                           public testing::WithParamInterface<UnreadableCase> {
protected:
    // A directory is created only for the is_a_directory case; the other case just names a path
    // that does not exist.
    fs::path Prepare() {
        const fs::path path = dir_ / GetParam().name;
        if (GetParam().error == std::errc::is_a_directory)
            fs::create_directory(path);
        return path;
    }
};

TEST_P(UnreadableFileTest, LoadReportsFailureAndLeavesTheStoreAsItWas) {
    const fs::path path = Prepare();
    const TsnParam before = DistinctStore();
    TsnParam store = before;
    std::error_code error;
    // The error_code overloads and the plain ones must both fail, and afterwards the store must
    // still equal its copy.
    EXPECT_FALSE(store.LoadFromFile(path, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_FALSE(store.LoadPresetFromFile(1, path, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_FALSE(store.LoadFromFile(path));
    EXPECT_FALSE(store.LoadPresetFromFile(1, path));
    for (int preset = 0; preset < kPresetCount; ++preset)
        EXPECT_EQ(store.Preset(preset), before.Preset(preset));
}

// Test names keep only the first six characters, "missin" and "folder", which drops the dot that
// gtest does not allow in parameter names.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableFileTest,
    testing::Values(UnreadableCase{"missing.ZN3", std::errc::no_such_file_or_directory},
                    UnreadableCase{"folder.ZN3", std::errc::is_a_directory}),
    [](const auto& info) { return std::string(info.param.name).substr(0, 6); });

// Opening a FIFO, even without waiting, would release a writer blocked on it and cut it off: a
// FIFO is refused before it is opened. The kernel reports every open of the node to a watch.
TEST_F(TsnParamFileTest, AFifoIsRefusedWithoutBeingOpened) {
    const fs::path fifo = dir_ / "fifo.ZN3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The watch is non-blocking, so the read below returns at once with an error when no open was
    // reported.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

    TsnParam store;
    std::error_code error;
    EXPECT_FALSE(store.LoadPresetFromFile(0, fifo, error));
    EXPECT_EQ(error, std::errc::not_supported);
    EXPECT_FALSE(store.LoadFromFile(fifo, error));
    EXPECT_EQ(error, std::errc::not_supported);
    // The refused loads left preset 0 at its start value.
    EXPECT_EQ(store.Preset(0), kStartPreset);

    alignas(inotify_event) char events[4096];
    // A read that returns data means an IN_OPEN event was queued, which means the FIFO was opened.
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the FIFO was opened";
    ::close(watch);
}

TEST_F(TsnParamFileTest, ReplacingAFileKeepsItsPermissions) {
    const fs::path file = dir_ / "test.ZN3";
    WriteBytes(file, {1, 2, 3});
    // Mode 0640, which the replacement file must keep instead of getting a fresh mode.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(DistinctStore().SavePresetToFile(0, file));
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadBytes(file), CountingBytes(kPresetSize, 100));
}

TEST_F(TsnParamFileTest, ANewFileGetsTheUsualPermissions) {
    // With umask 022 a new file should get 0644. The old mask is restored before any assertion can
    // end the test.
    const mode_t old = ::umask(022);
    const bool saved = TsnParam().SavePresetToFile(0, dir_ / "new.ZN3");
    ::umask(old);
    ASSERT_TRUE(saved);
    EXPECT_EQ(fs::status(dir_ / "new.ZN3").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST_F(TsnParamFileTest, SavingThroughASymbolicLinkReplacesTheFileItPointsAtAndKeepsTheLink) {
    fs::create_directory(dir_ / "real");
    WriteBytes(dir_ / "real" / "zelton.par", {9, 9, 9});
    // link.par points to real/zelton.par by its full path.
    fs::create_symlink(dir_ / "real" / "zelton.par", dir_ / "link.par");
    ASSERT_TRUE(DistinctStore().SaveToFile(dir_ / "link.par"));
    // The link must still be a link rather than a regular file, and its target must hold the new
    // bytes.
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.par"));
    EXPECT_EQ(ReadBytes(dir_ / "real" / "zelton.par"), CountingBytes(kPresetFileSize, 100));
}

TEST_F(TsnParamFileTest, ASuccessfulSaveLeavesNoTemporaryFileBehind) {
    ASSERT_TRUE(DistinctStore().SaveToFile(dir_ / "zelton.par"));
    // The second save replaces an existing file, yet the folder still holds only zelton.par.
    ASSERT_TRUE(DistinctStore().SaveToFile(dir_ / "zelton.par"));
    EXPECT_EQ(test::DirectoryEntries(dir_.path()), std::vector<std::string>{"zelton.par"});
}

} // namespace
} // namespace zelton
