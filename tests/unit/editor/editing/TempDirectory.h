/*
 * TempDirectory makes a uniquely named directory under the system temporary directory when
 * constructed and removes it, with everything in it, when destroyed. ReadAll and WriteAll read and
 * write whole files as raw bytes.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelton::editor::test {

// A fresh directory, removed with everything in it at the end of the test.
class TempDirectory {
public:
    TempDirectory() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must sit in a writable
        // string buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "zelton-editing-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempDirectory() {
        std::error_code ignored;
        // Owner permissions are restored first so that remove_all can enter a directory whose
        // permissions a test removed. Errors go into ignored so the destructor never throws.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same directory a second time.
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

// If the file cannot be opened, the stream reads nothing and the result is an empty vector.
inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // trunc replaces any earlier contents of the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace zelton::editor::test
