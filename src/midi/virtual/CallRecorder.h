#pragma once
// The virtual service's record of every call made to it, and the failures a test asks it to
// inject: a call fails with a chosen code after a number of successful calls, a number of times.

#include "midi/MidiService.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace zelton::midi {

enum class VirtualCall {
    OutGetNumDevs,
    OutGetDevCaps,
    OutOpen,
    OutShortMsg,
    OutPrepareHeader,
    OutLongMsg,
    OutUnprepareHeader,
    OutClose,
    OutGetErrorText,
    InGetNumDevs,
    InGetDevCaps,
    InOpen,
    InPrepareHeader,
    InAddBuffer,
    InStart,
    InReset,
    InUnprepareHeader,
    InClose,
    InGetErrorText,
};

struct VirtualCallRecord {
    VirtualCall call{};
    MMRESULT result = MMSYSERR_NOERROR;
    std::uint32_t device = 0;  // device number (open, caps)
    std::uintptr_t handle = 0; // device handle (0 for calls without one)
    std::uintptr_t header = 0; // MIDIHDR address (header calls)
    std::uint32_t value = 0;   // short message, error code (text calls), flags (open)
    std::chrono::steady_clock::time_point time; // when the call was made
};

// A failure to inject: `result` after `skip` successes, `times` times (kEveryTime: always).
struct InjectedFailure {
    static constexpr int kEveryTime = -1;
    MMRESULT result = MMSYSERR_NOERROR;
    int skip = 0;
    int times = kEveryTime;

    // The code when this occasion fails; counts the occasion either way.
    [[nodiscard]] std::optional<MMRESULT> Take();
};

class CallRecorder {
public:
    void Fail(VirtualCall call, InjectedFailure failure);
    void ClearFailures();
    // The injected code when this call is to fail.
    [[nodiscard]] std::optional<MMRESULT> TakeFailure(VirtualCall call);

    // Stores the record with the time of now and returns its result.
    MMRESULT Record(VirtualCallRecord record);
    [[nodiscard]] std::vector<VirtualCallRecord> Calls() const;
    // The calls in order, without the device queries (counts, caps, error texts).
    [[nodiscard]] std::vector<VirtualCall> Sequence() const;
    [[nodiscard]] std::size_t Count(VirtualCall call) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::map<VirtualCall, InjectedFailure> failures_;
    std::vector<VirtualCallRecord> calls_;
};

} // namespace zelton::midi
