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
// bytes, so a caller never applies half of a file it could not read. Anything but a regular file
// fails with not_supported without being opened: opening a FIFO would release a writer waiting on
// it, and opening a device can act on the device.
[[nodiscard]] std::vector<std::uint8_t>
ReadFilePrefix(const std::filesystem::path& path, std::size_t maxBytes, std::error_code& error);

// Replaces the content of a file with the given bytes so that the file is never seen truncated or
// half-written: the bytes go to a new file in the target's directory, are flushed to the disk, and
// that file is then renamed over the target. On any failure the old file keeps its content and the
// temporary file is removed. Symbolic links are followed to the file they name, which is replaced;
// the links stay. A file that is replaced keeps its permission bits, and its owner and group as
// far as this process may give them.
//
// Only a regular file is ever replaced: a target that exists and is anything else (a FIFO, a
// device, a socket) fails with not_supported, a directory with is_a_directory, and a file this
// process may not write (access(2), so the super-user may) with permission_denied, as a plain
// open for writing would have failed on it.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& path,
                                       std::span<const std::uint8_t> bytes, std::error_code& error);

// Why a path (links followed) cannot be read or replaced as a file, looked at without opening it:
// nothing for a regular file or a missing one, is_a_directory, or not_supported for a FIFO, a
// device or a socket.
[[nodiscard]] std::error_code NotARegularFile(const std::filesystem::path& path);

// The path that `path` names once every symbolic link on the way is followed; `path` itself when
// it is no link. A link that leads nowhere gives the path it would create.
[[nodiscard]] std::filesystem::path FollowLinks(const std::filesystem::path& path,
                                                std::error_code& error);

} // namespace zelton
