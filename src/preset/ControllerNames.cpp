/*
 * Builds the controller list the user picks from, in two steps. First a 128-slot name table is
 * filled once from the sparse kNamedControllers pairs. Then a 129-entry list puts the none text
 * first and each controller at its number plus one, either named or given the prefix and its
 * number. Both tables are function-local statics built on their first call. ControllerItemForByte
 * and ControllerByteForItem map between stored bytes and list items, with kNoController at item 0.
 */
#include "preset/ControllerNames.h"

#include "preset/PresetBytes.h"

#include <utility>

namespace zelton {
namespace {

inline constexpr int kControllerCount = 128;
inline constexpr std::string_view kNoneText = "----- none-------";
// "n°" with the degree sign U+00B0 written in UTF-8.
inline constexpr std::string_view kUnnamedPrefix = "Controler n\u00b0 ";

// The named controllers; trailing blanks are part of the names as the lists show them.
constexpr std::pair<int, std::string_view> kNamedControllers[] = {
    {0, "Bank Select"},
    {1, "Modulation Wheel (coarse)"},
    {2, "Breath controller (coarse)"},
    {4, "Foot Pedal (coarse)"},
    {5, "Portamento Time (coarse)"},
    {6, "Data Entry (coarse)"},
    {7, "Volume (coarse)"},
    {8, "Balance (coarse)"},
    {10, "Pan position (coarse)"},
    {11, "Expression (coarse)"},
    {12, "Effect Control 1 (coarse)"},
    {13, "Effect Control 2 (coarse)"},
    {16, "General Purpose Slider 1"},
    {17, "General Purpose Slider 2"},
    {18, "General Purpose Slider 3"},
    {19, "General Purpose Slider 4"},
    {32, "Bank Select (fine)"},
    {33, "Modulation Wheel (fine)"},
    {34, "Breath controller (fine)"},
    {36, "Foot Pedal (fine)"},
    {37, "Portamento Time (fine)"},
    {38, "Data Entry (fine)"},
    {39, "Volume (fine)"},
    {40, "Balance (fine)"},
    {42, "Pan position (fine)"},
    {43, "Expression (fine)"},
    {44, "Effect Control 1 (fine)"},
    {45, "Effect Control 2 (fine)"},
    {64, "Hold Pedal (on/off)  "},
    {65, "Portamento (on/off)  "},
    {66, "Sustenuto Pedal (on/off)"},
    {67, "Soft Pedal (on/off)  "},
    {68, "Legato Pedal (on/off)"},
    {69, "Hold 2 Pedal (on/off)"},
    {70, "Sound Variation    "},
    {71, "Sound Timbre       "},
    {72, "Sound Release Time "},
    {73, "Sound Attack Time"},
    {74, "Sound Brightness "},
    {75, "Sound Control 6  "},
    {76, "Sound Control 7  "},
    {77, "Sound Control 8  "},
    {78, "Sound Control 9  "},
    {79, "Sound Control 10 "},
    {80, "General Purpose Button 1 (on/off)"},
    {81, "General Purpose Button 2 (on/off)"},
    {82, "General Purpose Button 3 (on/off)"},
    {83, "General Purpose Button 4 (on/off)"},
    {91, "Effects Level"},
    {92, "Tremulo Level"},
    {93, "Chorus Level"},
    {94, "Celeste Level"},
    {95, "Phaser Level "},
    {96, "Data Button increment"},
    {97, "Data Button decrement "},
    {98, "Non-registered Parameter (fine)"},
    {99, "Non-registered Parameter (coarse)"},
    {100, "Registered Parameter (fine)"},
    {101, "Registered Parameter (coarse)"},
    {120, "All Sound Off "},
    {121, "All Controllers Off"},
    {122, "Local Keyboard (on/off)"},
    {123, "All Notes Off "},
    {124, "Omni Mode Off"},
    {125, "Omni Mode On"},
    {126, "Mono Operation"},
    {127, "Poly Operation"},
};

// Controllers missing from kNamedControllers keep an empty view from the value-initialised array.
// ControllerName hands that empty view out, and ControllerListTexts uses the emptiness to choose
// the numbered text. Each number in kNamedControllers must be below 128, since it indexes the
// table unchecked.
const std::array<std::string_view, kControllerCount>& NameTable() {
    static const auto table = [] {
        std::array<std::string_view, kControllerCount> names{};
        for (const auto& [controller, name] : kNamedControllers)
            names[static_cast<std::size_t>(controller)] = name;
        return names;
    }();
    return table;
}

} // namespace

const std::array<std::string, kControllerListSize>& ControllerListTexts() {
    static const auto texts = [] {
        std::array<std::string, kControllerListSize> list;
        list[0] = kNoneText;
        for (int controller = 0; controller < kControllerCount; ++controller) {
            const std::string_view name = ControllerName(controller);
            // Entry controller + 1: controller 3, which has no name, becomes entry 4, the prefix
            // followed by "3"; controller 7 becomes entry 8, "Volume (coarse)".
            list[static_cast<std::size_t>(controller) + 1] =
                name.empty() ? std::string(kUnnamedPrefix) + std::to_string(controller)
                             : std::string(name);
        }
        return list;
    }();
    return texts;
}

std::string_view ControllerName(int controller) {
    if (controller < 0 || controller >= kControllerCount)
        return {};
    return NameTable()[static_cast<std::size_t>(controller)];
}

int ControllerItemForByte(int byte) {
    // 255 is checked first, since it lies outside 0..127 and would otherwise fall through to -1.
    if (byte == kNoController)
        return 0;
    if (byte >= 0 && byte < kControllerCount)
        return byte + 1;
    return -1;
}

int ControllerByteForItem(int item) {
    // The mask wraps item 0 to 255 (0 - 1 = -1, and -1 & 0xFF = 255), so for items 0..128 this
    // undoes ControllerItemForByte; item 11 gives 10.
    return (item - 1) & 0xFF;
}

} // namespace zelton
