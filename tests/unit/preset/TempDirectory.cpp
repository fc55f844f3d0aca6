/*
 * Supplies the test helpers: a temporary directory made with mkdtemp and removed with everything
 * in it, whole-file byte reads and writes, counting byte patterns, and a sorted listing of the
 * names in a directory.
 */
#include "TempDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace zelton::test {

TempDirectory::TempDirectory() {
    // mkdtemp overwrites the six X characters in place in the string's buffer, so after the call
    // pattern holds the path it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "zelton-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    // The error_code overloads keep the destructor from throwing, and any failure is ignored.
    std::error_code ignored;
    // A test may have left a directory without write permission: give it back before removing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    // trunc drops any longer old content, so the file holds exactly the given bytes.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write test file " + file.string());
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read test file " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> CountingBytes(std::size_t count, std::uint8_t first) {
    std::vector<std::uint8_t> bytes(count);
    // The value wraps past 255, so CountingBytes(3, 254) gives 254, 255, 0.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

std::vector<std::string> DirectoryEntries(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to let listings compare equal
    // whatever order they came in.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace zelton::test
