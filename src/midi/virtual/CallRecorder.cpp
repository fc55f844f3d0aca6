/*
 * Keeps a mutex-guarded log of virtual calls and a table of injected failures for each call kind.
 * TakeFailure consumes one step of a kind's failure counts, and Record stamps a record with a
 * steady_clock time and hands back its result. Sequence leaves out the count, caps and error-text
 * queries, so the order of the other calls can be compared however often those queries ran.
 */
#include "midi/virtual/CallRecorder.h"

#include <algorithm>

namespace zelton::midi {

namespace {

bool IsQueryCall(VirtualCall call) {
    switch (call) {
    case VirtualCall::OutGetNumDevs:
    case VirtualCall::OutGetDevCaps:
    case VirtualCall::OutGetErrorText:
    case VirtualCall::InGetNumDevs:
    case VirtualCall::InGetDevCaps:
    case VirtualCall::InGetErrorText:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<MMRESULT> InjectedFailure::Take() {
    // skip counts down the calls that pass first, then times counts down the failures; times zero
    // passes, and a nonzero times that is not above zero never decreases. For example, skip 1 and
    // times 2 let call 1 pass, fail calls 2 and 3, then pass.
    if (skip > 0) {
        --skip;
        return std::nullopt;
    }
    if (times == 0) {
        return std::nullopt;
    }
    if (times > 0) {
        --times;
    }
    return result;
}

void CallRecorder::Fail(VirtualCall call, InjectedFailure failure) {
    std::lock_guard lock(mutex_);
    // A new failure replaces any earlier one for that call, restarting its counts.
    failures_[call] = failure;
}

void CallRecorder::ClearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

std::optional<MMRESULT> CallRecorder::TakeFailure(VirtualCall call) {
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(call);
    // Take runs under the recorder's lock, so concurrent calls consume the counts one at a time.
    return found == failures_.end() ? std::nullopt : found->second.Take();
}

MMRESULT CallRecorder::Record(VirtualCallRecord record) {
    std::lock_guard lock(mutex_);
    record.time = std::chrono::steady_clock::now();
    calls_.push_back(record);
    return record.result;
}

std::vector<VirtualCallRecord> CallRecorder::Calls() const {
    std::lock_guard lock(mutex_);
    // The log is returned as a copy taken under the lock.
    return calls_;
}

std::vector<VirtualCall> CallRecorder::Sequence() const {
    std::lock_guard lock(mutex_);
    std::vector<VirtualCall> sequence;
    for (const VirtualCallRecord& record : calls_) {
        if (!IsQueryCall(record.call)) {
            sequence.push_back(record.call);
        }
    }
    return sequence;
}

std::size_t CallRecorder::Count(VirtualCall call) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(),
                      [call](const VirtualCallRecord& r) { return r.call == call; }));
}

void CallRecorder::Clear() {
    std::lock_guard lock(mutex_);
    // The injected failures stay; only ClearFailures removes them.
    calls_.clear();
}

} // namespace zelton::midi
