#pragma once
// The rules of opening a device and of reporting to its owner, the same in every service: which
// arguments an open accepts, what the mapper opens, which short messages may be sent, and the
// open, close and done reports through the owner's callback routine.

#include "midi/MidiService.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelton::midi::service {

// Where a device reports: the callback routine given at open (none without CALLBACK_FUNCTION),
// the device's handle and the owner's instance value.
struct CallbackTarget {
    MidiCallbackProc callback = nullptr;
    std::uintptr_t handle = 0;
    std::uintptr_t instance = 0;

    void operator()(std::uint32_t message, std::uintptr_t param1 = 0,
                    std::uintptr_t param2 = 0) const {
        if (callback != nullptr) {
            callback(handle, message, instance, param1, param2);
        }
    }
};

[[nodiscard]] CallbackTarget MakeCallbackTarget(MidiCallbackProc callback, std::uintptr_t handle,
                                                std::uintptr_t instance, std::uint32_t flags);

// MMSYSERR_INVALPARAM without a place for the handle, MMSYSERR_INVALFLAG for a callback kind
// other than CALLBACK_FUNCTION (or none).
[[nodiscard]] MMRESULT CheckOpenArguments(const void* handle, std::uint32_t flags);

// The device that midiOutOpen(deviceId) opens among `count`: the mapper forwards to device 0.
struct OutputDeviceChoice {
    MMRESULT result = MMSYSERR_NOERROR;
    std::size_t index = 0;
};
[[nodiscard]] OutputDeviceChoice ChooseOutputDevice(std::uint32_t deviceId, std::size_t count);
[[nodiscard]] MMRESULT CheckInputDevice(std::uint32_t deviceId, std::size_t count);

// The bytes a packed short message puts on the wire (only those its status calls for); length 0
// for a message that may not travel as a short message (a data byte or F0/F7 as status).
struct ShortMessageBytes {
    std::array<std::uint8_t, 3> bytes{};
    std::size_t length = 0;
};
[[nodiscard]] ShortMessageBytes WireBytesOf(std::uint32_t packed);

} // namespace zelton::midi::service
