/*
 * Stateless helpers behind the open rules: argument and device-id checks against a device count,
 * plus building the callback target and a short message's wire bytes.
 */
#include "midi/service/OpenRules.h"

#include "protocol/ShortMessage.h"

namespace zelton::midi::service {

CallbackTarget MakeCallbackTarget(MidiCallbackProc callback, std::uintptr_t handle,
                                  std::uintptr_t instance, std::uint32_t flags) {
    // Any flags other than CALLBACK_FUNCTION yield a target with a null callback, so every report
    // through it is skipped.
    return {flags == CALLBACK_FUNCTION ? callback : nullptr, handle, instance};
}

MMRESULT CheckOpenArguments(const void* handle, std::uint32_t flags) {
    if (handle == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    if (flags != CALLBACK_FUNCTION && flags != 0) {
        return MMSYSERR_INVALFLAG;
    }
    return MMSYSERR_NOERROR;
}

OutputDeviceChoice ChooseOutputDevice(std::uint32_t deviceId, std::size_t count) {
    // The mapper maps to index 0, and other ids are used as the index directly. With count 0, the
    // mapper gets MIDIERR_NODEVICE while deviceId 3 gets MMSYSERR_BADDEVICEID.
    const std::size_t index = deviceId == MIDI_MAPPER ? 0 : deviceId;
    if (index >= count) {
        // Without devices the mapper has nothing to forward to.
        return {deviceId == MIDI_MAPPER ? MIDIERR_NODEVICE : MMSYSERR_BADDEVICEID, 0};
    }
    return {MMSYSERR_NOERROR, index};
}

MMRESULT CheckInputDevice(std::uint32_t deviceId, std::size_t count) {
    return deviceId < count ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
}

ShortMessageBytes WireBytesOf(std::uint32_t packed) {
    const protocol::ShortMessage message = protocol::UnpackShortMessage(packed);
    ShortMessageBytes wire;
    wire.bytes = {message.status, message.data1, message.data2};
    // All three bytes are copied, but length decides how many of them are sent.
    wire.length = static_cast<std::size_t>(protocol::ShortMessageLength(message.status));
    return wire;
}

} // namespace zelton::midi::service
