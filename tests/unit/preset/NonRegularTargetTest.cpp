// Saving onto names that are not regular files: a FIFO, a device node or a socket, named directly
// or through symbolic links. The save fails and leaves every node and link as it was; a plain
// symbolic link to a regular file is written through and stays a link.

#include "TempDirectory.h"
#include "preset/TsnParam.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelton {
namespace {

namespace fs = std::filesystem;

// Makes the node in a directory and returns its name; empty when this process cannot make it.
using MakeNode = std::function<std::string(const fs::path& dir)>;

std::string MakeFifo(const fs::path& dir) {
    return ::mkfifo((dir / "pipe").c_str(), 0644) == 0 ? "pipe" : "";
}

// The same device as /dev/zero, made inside the test's own directory: a save that replaced it
// could otherwise replace the machine's own node.
std::string MakeDevice(const fs::path& dir) {
    return ::mknod((dir / "zero").c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0 ? "zero" : "";
}

std::string MakeSocket(const fs::path& dir) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (dir / "socket").string();
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return "";
    path.copy(address.sun_path, path.size());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound ? "socket" : "";
}

struct NonRegularTarget {
    const char* name;
    MakeNode make;
    int links; // symbolic links between the saved name and the node
};

class NonRegularTargetTest : public testing::TestWithParam<NonRegularTarget> {
protected:
    test::TempDirectory dir_;
};

mode_t KindOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

TEST_P(NonRegularTargetTest, SaveFailsAndLeavesTheNodeAndTheLinksAsTheyWere) {
    const std::string node = GetParam().make(dir_.path());
    if (node.empty())
        GTEST_SKIP() << "this process cannot make a " << GetParam().name;
    const mode_t kind = KindOf(dir_ / node);

    // zelton.par -> link1 -> ... -> node
    std::string pointsAt = node;
    for (int i = GetParam().links; i > 1; --i) {
        const std::string link = "link" + std::to_string(i);
        fs::create_symlink(pointsAt, dir_ / link);
        pointsAt = link;
    }
    const fs::path saved = GetParam().links == 0 ? dir_ / node : dir_ / "zelton.par";
    if (GetParam().links > 0)
        fs::create_symlink(pointsAt, saved);
    const auto before = test::DirectoryEntries(dir_.path());

    std::error_code error;
    EXPECT_FALSE(TsnParam().SaveToFile(saved, error));
    EXPECT_EQ(error, std::errc::not_supported);
    EXPECT_FALSE(TsnParam().SavePresetToFile(0, saved, error));
    EXPECT_EQ(error, std::errc::not_supported);

    EXPECT_EQ(KindOf(dir_ / node), kind) << "the node was replaced";
    if (GetParam().links > 0) {
        EXPECT_EQ(KindOf(saved), static_cast<mode_t>(S_IFLNK)) << "the link was replaced";
        EXPECT_EQ(fs::read_symlink(saved), pointsAt);
    }
    EXPECT_EQ(test::DirectoryEntries(dir_.path()), before) << "something was left behind";
}

INSTANTIATE_TEST_SUITE_P(Nodes, NonRegularTargetTest,
                         testing::Values(NonRegularTarget{"Fifo", MakeFifo, 0},
                                         NonRegularTarget{"LinkToFifo", MakeFifo, 1},
                                         NonRegularTarget{"LinkToLinkToFifo", MakeFifo, 2},
                                         NonRegularTarget{"Device", MakeDevice, 0},
                                         NonRegularTarget{"LinkToDevice", MakeDevice, 1},
                                         NonRegularTarget{"Socket", MakeSocket, 0},
                                         NonRegularTarget{"LinkToSocket", MakeSocket, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SymbolicLinkChain, ASaveGoesThroughEveryLinkToTheRegularFileAndKeepsTheLinks) {
    test::TempDirectory dir;
    fs::create_directory(dir / "real");
    test::WriteBytes(dir / "real" / "presets", {9, 9, 9});
    fs::create_symlink(dir / "real" / "presets", dir / "middle");
    fs::create_symlink("middle", dir / "zelton.par");
    TsnParam store;
    store.SetByte(3, 16, 0x0F);
    ASSERT_TRUE(store.SaveToFile(dir / "zelton.par"));
    EXPECT_EQ(fs::read_symlink(dir / "zelton.par"), "middle");
    EXPECT_TRUE(fs::is_symlink(dir / "middle"));
    const auto bytes = test::ReadBytes(dir / "real" / "presets");
    ASSERT_EQ(bytes.size(), std::size_t{kPresetFileSize});
    EXPECT_EQ(bytes.back(), 0x0F);
}

} // namespace
} // namespace zelton
