#pragma once
// The editor's own command-line options. They are answered before any application object
// exists, so they work without a display (a package build, a terminal on a server).

#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>

namespace zelton::editor {

inline constexpr std::string_view kEditorProgram = "zelton-editor";

// Answers --help or --version (--help wins when both are given) on out and returns the exit
// status; nullopt when neither is given and the editor should start. Every other argument is
// left to Qt, as before. `arguments` are the words after the program name.
[[nodiscard]] std::optional<int> AnswerInformationRequest(std::span<const char* const> arguments,
                                                          std::ostream& out, std::ostream& err);

} // namespace zelton::editor
