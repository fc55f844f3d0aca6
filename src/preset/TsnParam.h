#pragma once

#include "preset/PresetBytes.h"

#include <filesystem>
#include <functional>
#include <span>
#include <system_error>

namespace zelton {

// The four presets of the editor. Preset indices are 0..3 and byte indices 0..16; anything else
// is a programming error (asserted in debug builds, never touches memory outside the blocks).
// File operations report success so the window can show its own message; the file formats are
// raw bytes without a header: 68 bytes for the preset file, 17 for a parameter file.
//
// Every preset starts as kStartPreset. A load reads the whole prefix it needs before it changes
// a byte, so a file that cannot be read leaves the store as it was. A save replaces the file in
// one step: a failed save leaves the old file as it was.
class TsnParam {
public:
    TsnParam();

    [[nodiscard]] std::uint8_t GetByte(int preset, int index) const;
    void SetByte(int preset, int index, int value); // stores the low 8 bits

    [[nodiscard]] const PresetBlock& Preset(int preset) const;

    // Called after every change of the presets (a byte set, a file loaded), on the caller's
    // thread; the editor uses it to write the preset file a while later. Empty: nobody is told.
    void SetChangeListener(std::function<void()> listener);

    // The presets as the preset file holds them, and back: bytes short of the four presets fill
    // them in order as far as they go, the rest keep their values; bytes beyond are ignored.
    [[nodiscard]] PresetFileBytes FileBytes() const;
    void LoadFromBytes(std::span<const std::uint8_t> bytes);

    [[nodiscard]] bool SaveToFile(const std::filesystem::path& path) const;
    [[nodiscard]] bool LoadFromFile(const std::filesystem::path& path);
    [[nodiscard]] bool SavePresetToFile(int preset, const std::filesystem::path& path) const;
    [[nodiscard]] bool LoadPresetFromFile(int preset, const std::filesystem::path& path);

    // The same operations, telling a caller that wants to explain a failure why it failed.
    [[nodiscard]] bool SaveToFile(const std::filesystem::path& path, std::error_code& error) const;
    [[nodiscard]] bool LoadFromFile(const std::filesystem::path& path, std::error_code& error);
    [[nodiscard]] bool SavePresetToFile(int preset, const std::filesystem::path& path,
                                        std::error_code& error) const;
    [[nodiscard]] bool LoadPresetFromFile(int preset, const std::filesystem::path& path,
                                          std::error_code& error);

private:
    void Changed() const;

    std::array<PresetBlock, kPresetCount> presets_;
    std::function<void()> changeListener_;
};

} // namespace zelton
