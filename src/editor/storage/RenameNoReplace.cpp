#include "editor/storage/RenameNoReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zelton::editor {

namespace {

RenameResult FromErrno(int error) {
    return error == EEXIST ? RenameResult::TargetExists : RenameResult::Failed;
}

// For file systems without RENAME_NOREPLACE: a hard link fails on an existing name, then the old
// name goes.
RenameResult LinkThenUnlink(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::link(from.c_str(), to.c_str()) != 0) {
        return FromErrno(errno);
    }
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str()); // both names point at the same file: dropping the new one is safe
        return RenameResult::Failed;
    }
    return RenameResult::Renamed;
}

} // namespace

RenameResult RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return RenameResult::Renamed;
    }
    const int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        return LinkThenUnlink(from, to);
    }
    return FromErrno(error);
}

} // namespace zelton::editor
