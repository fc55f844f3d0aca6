/*
 * Keeps four preset blocks as one store and moves them to and from files. Byte access and preset
 * views check their indices, asserting in debug builds and otherwise answering 0, doing nothing,
 * or returning kNoPreset. SetByte, LoadFromBytes and LoadPresetFromFile each end by calling
 * Changed, which calls the listener when one is set. Saves go through WriteFileAtomically and
 * loads through ReadFilePrefix, and a load returns before changing any byte when the read fails.
 * The overloads without an error code forward to the others with a discarded one.
 */
#include "preset/TsnParam.h"

#include "preset/PresetFile.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace zelton {
namespace {

bool ValidPreset(int preset) {
    return preset >= 0 && preset < kPresetCount;
}
bool ValidIndex(int index) {
    return index >= 0 && index < kPresetSize;
}

// Answer for a bad preset index in a release build, so a caller's mistake never reads or
// hands out memory beside the store.
constexpr PresetBlock kNoPreset{};

} // namespace

TsnParam::TsnParam() {
    presets_.fill(kStartPreset);
}

std::uint8_t TsnParam::GetByte(int preset, int index) const {
    assert(ValidPreset(preset) && ValidIndex(index));
    // The check repeats the assert because NDEBUG removes it; a release build then returns 0.
    if (!ValidPreset(preset) || !ValidIndex(index))
        return 0;
    return presets_[static_cast<std::size_t>(preset)][static_cast<std::size_t>(index)];
}

void TsnParam::SetByte(int preset, int index, int value) {
    assert(ValidPreset(preset) && ValidIndex(index));
    if (!ValidPreset(preset) || !ValidIndex(index))
        return;
    // Casting to unsigned keeps the low 8 bits of negative values too: -1 is stored as 255.
    presets_[static_cast<std::size_t>(preset)][static_cast<std::size_t>(index)] =
        static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
    // Runs even when the stored value equals the old one.
    Changed();
}

void TsnParam::SetChangeListener(std::function<void()> listener) {
    changeListener_ = std::move(listener);
}

void TsnParam::Changed() const {
    if (changeListener_)
        changeListener_();
}

const PresetBlock& TsnParam::Preset(int preset) const {
    assert(ValidPreset(preset));
    // A reference to a constant with static storage stays valid for as long as the caller keeps
    // it.
    if (!ValidPreset(preset))
        return kNoPreset;
    return presets_[static_cast<std::size_t>(preset)];
}

bool TsnParam::SaveToFile(const std::filesystem::path& path) const {
    std::error_code ignored;
    return SaveToFile(path, ignored);
}

bool TsnParam::LoadFromFile(const std::filesystem::path& path) {
    std::error_code ignored;
    return LoadFromFile(path, ignored);
}

bool TsnParam::SavePresetToFile(int preset, const std::filesystem::path& path) const {
    std::error_code ignored;
    return SavePresetToFile(preset, path, ignored);
}

bool TsnParam::LoadPresetFromFile(int preset, const std::filesystem::path& path) {
    std::error_code ignored;
    return LoadPresetFromFile(preset, path, ignored);
}

PresetFileBytes TsnParam::FileBytes() const {
    // The blocks are laid end to end: byte i of preset p lands at p * 17 + i, so byte 5 of preset
    // 2 is at 39.
    PresetFileBytes bytes{};
    auto out = bytes.begin();
    for (const PresetBlock& block : presets_)
        out = std::copy(block.begin(), block.end(), out);
    return bytes;
}

void TsnParam::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    // Example: 40 bytes fill preset 0 with 0..16 and preset 1 with 17..33, and 34..39 become bytes
    // 0..5 of preset 2 (34 / 17 = 2, 34 % 17 = 0). Changed runs even for no bytes.
    const std::size_t count = std::min(bytes.size(), kPresetFileSize);
    for (std::size_t i = 0; i < count; ++i)
        presets_[i / kPresetSize][i % kPresetSize] = bytes[i];
    Changed();
}

bool TsnParam::SaveToFile(const std::filesystem::path& path, std::error_code& error) const {
    return WriteFileAtomically(path, FileBytes(), error);
}

bool TsnParam::LoadFromFile(const std::filesystem::path& path, std::error_code& error) {
    // An empty file is no error, so the load succeeds, changes no byte and still tells the
    // listener.
    const std::vector<std::uint8_t> bytes = ReadFilePrefix(path, kPresetFileSize, error);
    if (error)
        return false;
    LoadFromBytes(bytes);
    return true;
}

bool TsnParam::SavePresetToFile(int preset, const std::filesystem::path& path,
                                std::error_code& error) const {
    assert(ValidPreset(preset));
    if (!ValidPreset(preset)) {
        // Reported as well as asserted, for release builds where the assert is gone.
        error = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    return WriteFileAtomically(path, presets_[static_cast<std::size_t>(preset)], error);
}

bool TsnParam::LoadPresetFromFile(int preset, const std::filesystem::path& path,
                                  std::error_code& error) {
    assert(ValidPreset(preset));
    if (!ValidPreset(preset)) {
        error = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    const std::vector<std::uint8_t> bytes = ReadFilePrefix(path, kPresetSize, error);
    if (error)
        return false;
    // A short file replaces only its leading bytes.
    std::copy(bytes.begin(), bytes.end(), presets_[static_cast<std::size_t>(preset)].begin());
    Changed();
    return true;
}

} // namespace zelton
