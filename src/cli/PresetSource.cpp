/*
 * Turns the FILE and option words of a preset command into the preset bytes and MIDI channel it
 * works on. LoadPresetForCommand reads the file into a TsnParam store and maps read failures to
 * UsageError through ThrowReadError; ChannelForCommand then takes the channel from --channel or
 * from the loaded preset.
 */
#include "cli/PresetSource.h"

#include "preset/PresetDescription.h"
#include "preset/TsnParam.h"

#include <system_error>

namespace zelton::cli {
namespace {

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 16;

[[noreturn]] void ThrowReadError(const std::filesystem::path& file, std::error_code error) {
    // Built by appending: GCC 12 warns of an overlap (-Wrestrict) that is not there when the
    // quote is put before a temporary string with operator+ in an optimised build.
    std::string name = "'";
    name += file.string();
    name += '\'';
    // Directory and non-regular-file errors get their own wording; any other error code falls back
    // to the system's message.
    if (error == std::errc::is_a_directory)
        throw UsageError(name + " is a directory, not a preset file");
    if (error == std::errc::not_supported)
        throw UsageError(name + " is not a regular file");
    throw UsageError("cannot read " + name + ": " + error.message());
}

} // namespace

PresetBlock LoadPresetForCommand(const ParsedArguments& arguments) {
    const std::filesystem::path file = SinglePositional(arguments, "FILE");
    TsnParam store;
    std::error_code error;
    int preset = 0;
    if (const auto number = arguments.Value(kPresetOption)) {
        // The 1-based preset number becomes an index, so --preset 2 selects index 1.
        preset = ParseNumber(*number, kPresetOption, 1, kPresetCount) - 1;
        if (!store.LoadFromFile(file, error))
            ThrowReadError(file, error);
    } else if (!store.LoadPresetFromFile(preset, file, error)) {
        ThrowReadError(file, error);
    }
    // Without --preset the index stays 0, the slot LoadPresetFromFile was asked to fill.
    return store.Preset(preset);
}

int ChannelForCommand(const ParsedArguments& arguments, const PresetBlock& preset) {
    if (const auto channel = arguments.Value(kChannelOption))
        return ParseNumber(*channel, kChannelOption, kFirstChannel, kLastChannel) - 1;
    // ShownChannel gives the 1-based channel the editor shows, and subtracting 1 makes it 0-based,
    // just as --channel 16 gives 15.
    return ShownChannel(preset[kChannel]) - 1;
}

} // namespace zelton::cli
