#pragma once
// Writes the presets to their file on a thread of its own, so that the window's thread never
// waits for the disk. One write at a time, in the order asked for; of several that wait, only the
// last state is written (an older one would only be written over). Each write replaces the file
// in one step and is on the disk before the next begins (WriteFileAtomically).

#include "preset/PresetBytes.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace zelton::editor {

class PresetWriter {
public:
    // A write ended: its number and its result, told on the writer's thread.
    using Written = std::function<void(std::uint64_t request, std::error_code result)>;

    explicit PresetWriter(std::filesystem::path file, Written written = {});
    // Finishes the write under way and the one waiting, then stops.
    ~PresetWriter();
    PresetWriter(const PresetWriter&) = delete;
    PresetWriter& operator=(const PresetWriter&) = delete;

    [[nodiscard]] const std::filesystem::path& File() const { return file_; }

    // Asks for `bytes` to be written; returns the request's number (from 1). A write that waits
    // and has not begun is replaced by this one.
    std::uint64_t Write(const PresetFileBytes& bytes);
    // Waits until request `request` (or one after it, which wrote a later state) has ended, and
    // gives that write's result.
    [[nodiscard]] std::error_code Wait(std::uint64_t request);

private:
    void Run();

    std::filesystem::path file_;
    Written written_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<PresetFileBytes> waiting_;
    std::uint64_t asked_ = 0; // the last request's number
    std::uint64_t ended_ = 0; // the last request whose state is written (or failed)
    std::error_code result_;  // of that write
    bool stop_ = false;
    std::thread thread_; // last: runs on the members above
};

} // namespace zelton::editor
