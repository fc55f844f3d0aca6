#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

namespace zelton {

// Reads at most maxBytes from the start of a file. A shorter file gives fewer bytes; an empty file
// gives none and is not an error. A directory or a read error fails with its error code and no
// bytes, so a caller never applies half of a file it could not read.
[[nodiscard]] std::vector<std::uint8_t>
ReadFilePrefix(const std::filesystem::path& path, std::size_t maxBytes, std::error_code& error);

// Replaces the content of a file with the given bytes so that the file is never seen truncated or
// half-written: the bytes go to a new file in the target's directory, are flushed to the disk, and
// that file is then renamed over the target. On any failure the old file keeps its content and the
// temporary file is removed. A symbolic link is followed, so the file it points at is replaced and
// the link stays. A file that is replaced keeps its permission bits.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& path,
                                       std::span<const std::uint8_t> bytes, std::error_code& error);

} // namespace zelton
