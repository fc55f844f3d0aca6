/*
 * Runs one background thread that takes the latest bytes handed to Write, writes them with
 * WriteFileAtomically outside the lock, then records the request number and result that Wait
 * watches. Write and Run share waiting_, asked_, ended_, result_ and stop_ under mutex_, and
 * changed_ wakes both sides. A superseded request's number is never recorded; Wait returns once
 * ended_ reaches or passes it.
 */
#include "editor/storage/PresetWriter.h"

#include "preset/PresetFile.h"

namespace zelton::editor {

PresetWriter::PresetWriter(std::filesystem::path file, Written written)
    : file_(std::move(file)), written_(std::move(written)), thread_([this] { Run(); }) {}

PresetWriter::~PresetWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so Run cannot test stop_ and then sleep past the wake-up; Run checks
        // waiting_ first, so a queued write still finishes.
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::uint64_t PresetWriter::Write(const PresetFileBytes& bytes) {
    std::uint64_t request = 0;
    {
        std::lock_guard lock(mutex_);
        waiting_ = bytes;
        request = ++asked_;
    }
    changed_.notify_all();
    return request;
}

std::error_code PresetWriter::Wait(std::uint64_t request) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_ >= request; });
    return result_;
}

void PresetWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_.has_value() || stop_; });
        if (!waiting_) {
            return; // stopped with nothing left to write
        }
        const PresetFileBytes bytes = *waiting_;
        // Write sets waiting_ and asked_ under one lock, so the taken bytes always belong to the
        // highest request number.
        const std::uint64_t request = asked_;
        waiting_.reset();
        // Unlocked for the disk write and the callback, so Write can queue the next state
        // meanwhile; Wait callers wake only after the callback ran.
        lock.unlock();
        std::error_code result;
        static_cast<void>(WriteFileAtomically(file_, bytes, result));
        if (written_) {
            written_(request, result);
        }
        lock.lock();
        ended_ = request;
        result_ = result;
        changed_.notify_all();
    }
}

} // namespace zelton::editor
