#pragma once
// The settings the editor remembers between runs: nine 32-bit integers under the key
// "\Software\Tessaron\ZELTONV3" of the current user (QSettings, native format, one file per user).

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace zelton::editor {

// The remembered values in the order in which they are written and read.
enum SettingIndex : int {
    kSettingPX = 0,    // left edge of the main window
    kSettingPY,        // top edge of the main window
    kSettingRTparam,   // "Send Parameters Real Time " (boolean)
    kSettingKtz2Merge, // "Merge Input" (boolean)
    kSettingKtz2Start, // "Startup send" (boolean)
    kSettingKtz2Input, // patch-bay input 0..7
    kSettingMidiIn,    // selected input device entry, -1 for none
    kSettingMidiOut,   // selected output device entry, -1 for none
    kSettingFirmware,  // true: PIC 18F2320, false: PIC 16F876 (boolean)
    kSettingCount
};

inline constexpr std::array<const char*, kSettingCount> kSettingNames = {
    "PX",       "PY", "RTparam", "ktz2merge", "ktz2start", "ktz2Input", "midiIN", "midiOUT",
    "Fimrware", // spelt so on purpose: settings written by earlier versions use this name
};

// The names of the chosen devices, beside their places: two texts after the nine integers, read
// and written apart from them, so that settings without them (or with them, read by an older
// version) keep their meaning.
inline const QString kSettingInputName = QStringLiteral("midiINname");
inline const QString kSettingOutputName = QStringLiteral("midiOUTname");

struct DeviceNameSettings {
    std::optional<std::string> input;
    std::optional<std::string> output;
};

inline const QString kSettingsOrganisation = QStringLiteral("Tessaron");
inline const QString kSettingsApplication = QStringLiteral("ZELTONV3");

using SettingValues = std::array<int, kSettingCount>;

// What a reading found: the leading values that were present and valid. Reading stops at the
// first value that is missing or is not a 32-bit integer, so `count` values are usable.
struct SettingsReading {
    SettingValues values{};
    int count = 0;
    [[nodiscard]] bool Complete() const { return count == kSettingCount; }
};

// Booleans are stored as 1 or 0 and read back as true for anything but 0.
[[nodiscard]] constexpr int FromBool(bool value) {
    return value ? 1 : 0;
}
[[nodiscard]] constexpr bool ToBool(int value) {
    return value != 0;
}

// The current user's settings file: "Tessaron/ZELTONV3.conf" in the user's configuration folder
// ($XDG_CONFIG_HOME, by default ~/.config).
[[nodiscard]] QString UserSettingsFile();

// The store on that file and nothing else (no organisation-wide or system-wide files are read
// into it). Null when the file is there but is not a regular file: reading a FIFO would hang the
// start, so such a file counts as missing (the first start's values) and is never replaced.
[[nodiscard]] std::unique_ptr<QSettings> OpenUserSettings();

[[nodiscard]] SettingsReading ReadSettings(const QSettings& settings);
// Writes the values in order and flushes them. Returns false when the store is not writable or
// the flush failed; nothing is written after a value that could not be written.
[[nodiscard]] bool WriteSettings(QSettings& settings, const SettingValues& values);

// A name is a text of at most kMaxStoredDeviceName bytes without control characters; anything
// else (a number, a list, an empty or overlong text) counts as no name.
inline constexpr int kMaxStoredDeviceName = 255;
[[nodiscard]] DeviceNameSettings ReadDeviceNames(const QSettings& settings);
// Writes both names (a missing one is removed) and flushes them; false as WriteSettings.
[[nodiscard]] bool WriteDeviceNames(QSettings& settings, const DeviceNameSettings& names);

// The folder the parameter file dialogs last used: one more text, read and written apart from
// every other value, so that settings without it (or with it, read by an older version) keep
// their meaning. A text of at most kMaxStoredFolder bytes without control characters; anything
// else counts as none.
inline const QString kSettingParameterFolder = QStringLiteral("paramFolder");
inline constexpr int kMaxStoredFolder = 4096;
[[nodiscard]] std::optional<std::string> ReadParameterFolder(const QSettings& settings);
// Writes the folder (none removes it) and flushes it; false as WriteSettings.
[[nodiscard]] bool WriteParameterFolder(QSettings& settings,
                                        const std::optional<std::string>& folder);

// A stored value as a 32-bit integer: integer kinds within range, or a text that is a plain
// decimal number within range (formats that keep every value as text store integers so).
[[nodiscard]] bool ReadInt32(const QSettings& settings, const QString& name, int& out);

} // namespace zelton::editor
