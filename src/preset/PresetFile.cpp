#include "preset/PresetFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zelton {
namespace {

namespace fs = std::filesystem;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Owns a file descriptor so every early return closes it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // Closes now and reports the result: close can be the first to report a failed write.
    [[nodiscard]] bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Opens a new file beside the target under a name no other writer uses, with the usual mode
// 0666 less the process umask, as the target itself would have been created.
int CreateTemporaryBeside(const fs::path& target, fs::path& temporary) {
    static std::atomic<unsigned> counter{0};
    // Appended piece by piece: GCC 12 takes "." + a temporary string for an overlapping copy
    // (-Wrestrict) in an optimised build.
    std::string stem = ".";
    stem += target.filename().string();
    stem += '.';
    stem += std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.parent_path() / (stem + "." + std::to_string(counter++) + ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Only regular files are read or replaced; anything else is refused by its kind.
std::error_code KindError(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return std::make_error_code(std::errc::is_a_directory);
    return std::make_error_code(std::errc::not_supported);
}

void SyncDirectory(const fs::path& directory) {
    // Makes the rename itself durable; a failure here does not undo a successful replacement.
    const FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

} // namespace

std::vector<std::uint8_t> ReadFilePrefix(const fs::path& path, std::size_t maxBytes,
                                         std::error_code& error) {
    error.clear();
    error = NotARegularFile(path);
    if (error)
        return {};
    // Non-blocking as well, so that a FIFO put in the file's place since the look above cannot
    // hang the caller.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        error = LastError();
        return {};
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        error = LastError();
        return {};
    }
    error = KindError(info.st_mode);
    if (error)
        return {};

    std::vector<std::uint8_t> bytes(maxBytes);
    std::size_t done = 0;
    while (done < maxBytes) {
        const ssize_t n = ::read(file.get(), bytes.data() + done, maxBytes - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = LastError();
            return {};
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

std::error_code NotARegularFile(const fs::path& path) {
    struct stat info {};
    // A missing file is left to the open or the write that follows, which reports it.
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return KindError(info.st_mode);
}

fs::path FollowLinks(const fs::path& path, std::error_code& error) {
    error.clear();
    fs::path target = path;
    // Bounded like the kernel's own limit, so a loop of links ends.
    for (int hops = 0; hops < 40; ++hops) {
        const fs::file_status status = fs::symlink_status(target, error);
        if (error && status.type() != fs::file_type::not_found)
            return {};
        error.clear();
        if (!fs::is_symlink(status))
            return target;
        const fs::path next = fs::read_symlink(target, error);
        if (error)
            return {};
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return {};
}

bool WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                         std::error_code& error) {
    fs::path target = FollowLinks(path, error);
    if (error)
        return false;
    if (!target.has_filename()) {
        error = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    if (!target.has_parent_path())
        target = fs::path(".") / target;

    struct stat old {};
    const bool replacing = ::lstat(target.c_str(), &old) == 0;
    if (replacing) {
        error = KindError(old.st_mode);
        if (error)
            return false;
        // What a plain open for writing would have said: the rename below would not ask.
        if (::access(target.c_str(), W_OK) != 0) {
            error = LastError();
            return false;
        }
    }

    fs::path temporary;
    FileDescriptor file(CreateTemporaryBeside(target, temporary));
    if (!file.valid()) {
        error = LastError();
        return false;
    }
    // Keep whatever permissions the user gave the file being replaced, and keep it the user's: a
    // file the super-user saved must stay writable for its owner. Owner first, since a change of
    // owner may clear the set-id bits.
    if (replacing) {
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            // Refused when an ordinary user may not give the file away; it is then theirs.
            [[maybe_unused]] const int owned = ::fchown(file.get(), old.st_uid, old.st_gid);
        }
        ::fchmod(file.get(), old.st_mode & 07777);
    }

    const bool written = WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
    if (!written)
        error = LastError();
    const bool closed = file.Close();
    if (written && !closed)
        error = LastError();
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        if (!error)
            error = LastError();
        ::unlink(temporary.c_str());
        return false;
    }
    SyncDirectory(target.parent_path());
    return true;
}

} // namespace zelton
