#include "protocol/PatchBayMessage.h"

namespace zelton::protocol {
namespace {

constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr unsigned kDataMask = 0x7F;

} // namespace

ShortMessage BuildInputSelection(int input) {
    // A data byte keeps its top bit clear, so no input number can pose as a status byte.
    return {static_cast<std::uint8_t>(kProgramChange | kPatchBayChannel),
            static_cast<std::uint8_t>(static_cast<unsigned>(input) & kDataMask), 0};
}

ShortMessage BuildMergeSwitch(bool merge) {
    return {static_cast<std::uint8_t>(kControlChange | kPatchBayChannel),
            static_cast<std::uint8_t>(kMergeController), static_cast<std::uint8_t>(merge ? 1 : 0)};
}

} // namespace zelton::protocol
