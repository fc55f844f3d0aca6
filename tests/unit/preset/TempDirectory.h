#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zelton::test {

// A fresh directory for one test, removed with everything in it when the test ends.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
[[nodiscard]] std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
// Bytes 1, 2, 3, ... so every position of a file is told apart from every other.
[[nodiscard]] std::vector<std::uint8_t> CountingBytes(std::size_t count, std::uint8_t first = 1);
// Names in a directory, to see that a failed write left nothing behind.
[[nodiscard]] std::vector<std::string> DirectoryEntries(const std::filesystem::path& directory);

} // namespace zelton::test
