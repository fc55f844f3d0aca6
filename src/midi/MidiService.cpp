/*
 * Turns result codes into the service's fixed texts, and copies those texts and device names into
 * fixed-size buffers, so that every implementation reports the same words. ServiceErrorText holds
 * the single table. CopyServiceErrorText builds on it for the GetErrorText calls, and
 * CopyDeviceName fills the caps name fields. Both copy helpers cut to the buffer and always
 * zero-terminate.
 */
#include "midi/MidiService.h"

#include <algorithm>
#include <cstring>

namespace zelton::midi {

std::string_view ServiceErrorText(MMRESULT error) {
    // Each text fits the 128-character buffers that the ports hand over.
    switch (error) {
    case MMSYSERR_NOERROR:
        return "The specified command was carried out.";
    case MMSYSERR_ERROR:
        return "The MIDI driver reported an error.";
    case MMSYSERR_BADDEVICEID:
        return "A device ID has been used that is out of range for your system.";
    case MMSYSERR_NOTENABLED:
        return "The MIDI driver was not enabled.";
    case MMSYSERR_ALLOCATED:
        return "The specified MIDI device is already in use. Wait until it is free, and then try "
               "again.";
    case MMSYSERR_INVALHANDLE:
        return "The specified device handle is invalid.";
    case MMSYSERR_NODRIVER:
        return "There is no MIDI driver: neither an ALSA sequencer nor a JACK server is running.";
    case MMSYSERR_NOMEM:
        return "There is not enough memory available for this task.";
    case MMSYSERR_NOTSUPPORTED:
        return "This function is not supported by the MIDI driver.";
    case MMSYSERR_BADERRNUM:
        return "An error number was specified that is not defined in the system.";
    case MMSYSERR_INVALFLAG:
        return "An invalid flag was passed to a MIDI function.";
    case MMSYSERR_INVALPARAM:
        return "An invalid parameter was passed to a MIDI function.";
    case MIDIERR_UNPREPARED:
        return "The MIDI header was not prepared. Prepare the header, and then try again.";
    case MIDIERR_STILLPLAYING:
        return "A long MIDI message is still being sent or a receive buffer is still queued.";
    case MIDIERR_NOTREADY:
        return "The MIDI device is busy. Wait until it is free, and then try again.";
    case MIDIERR_NODEVICE:
        return "The MIDI device is not present. Check that it is connected.";
    case MIDIERR_WIRETIMEOUT:
        return "The MIDI device did not send the message within a second; it may still go out "
               "later.";
    case MIDIERR_LOST:
        return "The MIDI system lost the message on its way out; it was not sent.";
    case MIDIERR_UNCONFIRMED:
        return "The MIDI system could not confirm that the message went out; it may not have "
               "reached the device.";
    case MIDIERR_NOTSENT:
        return "The message was not sent, as one before it in the same paced send did not go out.";
    // An empty view marks a code that has no text; CopyServiceErrorText turns that into
    // MMSYSERR_BADERRNUM.
    default:
        return {};
    }
}

MMRESULT CopyServiceErrorText(MMRESULT error, char* text, std::uint32_t textSize) {
    // Rejecting a zero size also keeps textSize - 1 below from wrapping around to the largest
    // unsigned value.
    if (text == nullptr || textSize == 0) {
        return MMSYSERR_INVALPARAM;
    }
    const std::string_view message = ServiceErrorText(error);
    if (message.empty()) {
        // An unknown code still leaves a valid empty string in the buffer.
        text[0] = '\0';
        return MMSYSERR_BADERRNUM;
    }
    // For example, textSize 10 and a 37-character text copy 9 characters and put the terminator at
    // index 9.
    const std::size_t length = std::min<std::size_t>(message.size(), textSize - 1);
    std::memcpy(text, message.data(), length);
    text[length] = '\0';
    return MMSYSERR_NOERROR;
}

void CopyDeviceName(std::string_view name, std::array<char, kMaxDeviceNameLength>& field) {
    // Zeroing the whole field first supplies the terminator. At most size - 1 bytes are copied, so
    // a 300-character name keeps 255 bytes and byte 255 stays zero.
    field.fill('\0');
    const std::size_t length = std::min(name.size(), field.size() - 1);
    std::memcpy(field.data(), name.data(), length);
}

} // namespace zelton::midi
