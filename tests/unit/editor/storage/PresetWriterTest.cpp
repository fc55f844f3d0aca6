// The presets written off the window's thread: one write at a time, of several waiting only the
// last state, each on the disk before the next begins, and a caller that waits gets the result.

#include "editor/storage/PresetWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <vector>

namespace zelton::editor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Every byte is set to one value, so a file's contents show which write landed on it.
PresetFileBytes Filled(std::uint8_t value) {
    PresetFileBytes bytes;
    bytes.fill(value);
    return bytes;
}

// Reads the whole file as bytes. A missing file gives an empty vector, because the stream fails
// and both iterators are at the end.
Bytes Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes AsBytes(const PresetFileBytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(PresetWriter, OfTheWritesWaitingOnlyTheLastIsWrittenAndEachEndsBeforeTheNextBegins) {
    QTemporaryDir folder;
    const fs::path file = folder.filePath(QStringLiteral("zelton.par")).toStdString();
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::vector<std::uint64_t> ended;
    std::vector<Bytes> onDisk; // what the file held when each write ended
    // The callback runs once for each finished write, with that write's request number and result.
    // It records the order in which writes ended and what the file held at that moment. It then
    // blocks while request 1 is ending, until the test sets release.
    PresetWriter writer(file, [&](std::uint64_t request, std::error_code result) {
        std::unique_lock lock(mutex);
        EXPECT_FALSE(result) << result.message();
        ended.push_back(request);
        onDisk.push_back(Contents(file));
        changed.notify_all();
        // The first write's end holds the writer, as a slow disk would.
        changed.wait(lock, [&] { return request != 1 || release; });
    });

    const std::uint64_t first = writer.Write(Filled(1));
    {
        std::unique_lock lock(mutex);
        // Waits until write 1 has ended and is held. Writes 2 and 3 are then asked for while the
        // writer is busy, so both are waiting at the same time.
        changed.wait(lock, [&] { return !ended.empty(); });
    }
    const std::uint64_t second = writer.Write(Filled(2));
    const std::uint64_t third = writer.Write(Filled(3));
    // Request numbers count up from 1, in the order Write is called.
    EXPECT_EQ((std::vector<std::uint64_t>{first, second, third}),
              (std::vector<std::uint64_t>{1, 2, 3}));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    EXPECT_FALSE(writer.Wait(third));
    // Request 2 was replaced by request 3 before it began, so waiting for 2 returns 3's result,
    // which is no error.
    EXPECT_FALSE(writer.Wait(second)) << "a later write stands for the one it replaced";
    std::lock_guard lock(mutex);
    // Only 1 and 3 ended. Write 2 never reached the disk, and write 3 began only after write 1's
    // end was released.
    EXPECT_EQ(ended, (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(onDisk, (std::vector<Bytes>{AsBytes(Filled(1)), AsBytes(Filled(3))}));
    EXPECT_EQ(Contents(file), AsBytes(Filled(3)));
}

TEST(PresetWriter, AFailedWriteIsToldToTheOneWhoWaits) {
    QTemporaryDir folder;
    // The folder "gone" does not exist, so the first write fails with no_such_file_or_directory.
    // Once the folder is made, the next write succeeds, so a failure does not stick to the writer.
    PresetWriter writer(folder.filePath(QStringLiteral("gone/zelton.par")).toStdString());
    EXPECT_EQ(writer.Wait(writer.Write(Filled(1))), std::errc::no_such_file_or_directory);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("gone")));
    EXPECT_FALSE(writer.Wait(writer.Write(Filled(2))));
}

// The writer is destroyed while writes are still waiting. It finishes them first, so the file ends
// with the last state, all 5s.
TEST(PresetWriter, GoingAwayFinishesWhatWasAskedFor) {
    QTemporaryDir folder;
    const fs::path file = folder.filePath(QStringLiteral("zelton.par")).toStdString();
    {
        PresetWriter writer(file);
        writer.Write(Filled(4));
        writer.Write(Filled(5));
    }
    EXPECT_EQ(Contents(file), AsBytes(Filled(5)));
}

} // namespace
} // namespace zelton::editor
