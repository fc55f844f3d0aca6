/*
 * Turns a preset into readable text lines and reads such lines back into a preset. PresetAsText
 * writes the title, then one PresetByteLine per entry of DescribePreset. PresetFromText cuts the
 * text at line feeds and hands each line to ReadByteLine, which skips quoting, reads the index and
 * value with ReadNumber, and checks the setting's name with ReadLabel. A line that fails any step
 * is skipped rather than refused, so prose and wrapped meanings around the table do no harm. A
 * preset comes back only when all indices were seen and none was given two different values.
 */
#include "preset/PresetText.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace zelton {
namespace {

// Labels shorter than this are padded with blanks so the meanings line up; a label this long or
// longer gets no padding.
constexpr int kLabelWidth = 19;
constexpr int kHighestValue = 255;

// A line feed is not a blank, since lines are cut at it first; '\r' is, so text with CRLF line
// ends reads like text with LF.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Mail quoting: any number of '>' with blanks around them.
std::string_view SkipQuoting(std::string_view text) {
    text = SkipBlanks(text);
    while (!text.empty() && text.front() == '>')
        text = SkipBlanks(text.substr(1));
    return text;
}

// A decimal number of at most `digits` digits, followed by a blank or the end of the line.
std::optional<int> ReadNumber(std::string_view& text, std::size_t digits) {
    // Example with digits 3: "74 Sound" gives 74 and leaves " Sound"; "1234" and "12a" give
    // nothing. The text advances only on success.
    std::size_t length = 0;
    while (length < text.size() && IsDigit(text[length]))
        ++length;
    if (length == 0 || length > digits || (length < text.size() && !IsBlank(text[length])))
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < length; ++i)
        value = value * 10 + (text[i] - '0');
    text.remove_prefix(length);
    return value;
}

// The setting's name, its blanks matching any run of blanks (a forum collapses them), followed
// by a blank or the end of the line.
bool ReadLabel(std::string_view& text, std::string_view label) {
    // Example: "CV0 controller" matches "CV0   controller" and "CV0\tcontroller", but not
    // "CV0controller" or "CV0 controllers".
    std::size_t at = 0;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == ' ') {
            if (at >= text.size() || !IsBlank(text[at]))
                return false;
            while (at < text.size() && IsBlank(text[at]))
                ++at;
            continue;
        }
        if (at >= text.size() || text[at] != label[i])
            return false;
        ++at;
    }
    if (at < text.size() && !IsBlank(text[at]))
        return false;
    text.remove_prefix(at);
    return true;
}

struct ByteLine {
    int index;
    int value;
};

std::optional<ByteLine> ReadByteLine(std::string_view line) {
    line = SkipQuoting(line);
    const std::optional<int> index = ReadNumber(line, 2);
    // Two digits can never be negative, so only the upper bound is checked; three digits can still
    // reach 256..999, hence the check on the value.
    if (!index || *index >= kPresetSize)
        return std::nullopt;
    line = SkipBlanks(line);
    const std::optional<int> value = ReadNumber(line, 3);
    if (!value || *value > kHighestValue)
        return std::nullopt;
    line = SkipBlanks(line);
    // Requiring the name of that very index keeps stray numbers in prose, such as "3 12 apples",
    // from counting as byte lines.
    if (!ReadLabel(line, ByteLabel(*index)))
        return std::nullopt;
    return ByteLine{*index, *value};
}

} // namespace

std::string PresetByteLine(const ByteDescription& byte) {
    char head[32];
    // Index 2 and value 74 give " 2   74  ", which ReadByteLine reads back because it skips the
    // blanks around each number.
    std::snprintf(head, sizeof head, "%2d  %3d  ", byte.index, static_cast<int>(byte.value));
    std::string line = head;
    line += byte.label;
    if (byte.label.size() < kLabelWidth)
        line.append(kLabelWidth - byte.label.size(), ' ');
    line += byte.meaning;
    return line;
}

std::string PresetAsText(const PresetBlock& preset) {
    std::string text(kPresetTextTitle);
    text += '\n';
    for (const ByteDescription& byte : DescribePreset(preset)) {
        text += PresetByteLine(byte);
        text += '\n';
    }
    return text;
}

std::optional<PresetBlock> PresetFromText(std::string_view text) {
    PresetBlock preset{};
    std::array<bool, kPresetSize> seen{};
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // For a last line with no line feed, find gives npos, and the whole rest is consumed,
        // which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::optional<ByteLine> byte = ReadByteLine(line);
        if (!byte)
            continue;
        const auto i = static_cast<std::size_t>(byte->index);
        const auto value = static_cast<std::uint8_t>(byte->value);
        // The same index given twice with the same value is accepted, so a preset quoted twice in
        // one mail still reads.
        if (seen[i] && preset[i] != value)
            return std::nullopt; // two presets, or one edited by hand into a contradiction
        seen[i] = true;
        preset[i] = value;
    }
    // All 17 bytes must be found; there is no default for a missing byte.
    for (const bool found : seen) {
        if (!found)
            return std::nullopt;
    }
    return preset;
}

} // namespace zelton
