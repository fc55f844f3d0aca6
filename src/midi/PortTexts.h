/*
 * Fixed texts the ports report for refused calls, plus two builders that splice a device name into
 * a not-installed message.
 */
#pragma once
// The ports' own texts. They are shown to the user as they stand, blanks included.

#include <string>

namespace zelton::midi {

inline constexpr const char* kTextDeviceIdWhileOpen = "Change to DeviceID while device was open";
inline constexpr const char* kTextInvalidDeviceId = "Invalid device ID";
inline constexpr const char* kTextProductNameWhileOpen =
    "Change to ProductName while device was open";
inline constexpr const char* kTextOutputNotOpen = "MIDI Output device not open";
inline constexpr const char* kTextSysexBufferSizeWhileOpen =
    "Change to SysexBufferSize while device was open";
inline constexpr const char* kTextSysexBufferCountWhileOpen =
    "Change to SysexBuffercount while device was open";

// The name is inserted unchanged, so a name "X" gives "MIDI output Device X not installed".
[[nodiscard]] inline std::string OutputNotInstalledText(const std::string& name) {
    return "MIDI output Device " + name + " not installed";
}

[[nodiscard]] inline std::string InputNotInstalledText(const std::string& name) {
    // Unlike the output text, this one ends with a blank, and it is shown as it stands.
    return "MIDI Input Device " + name + " not installed ";
}

} // namespace zelton::midi
