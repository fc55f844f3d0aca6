/*
 * Splits the path at its last '/' and takes the extension from the name alone, so a dot in a
 * directory name never counts as one.
 */
#include "editor/editing/ParameterFileName.h"

namespace zelton::editor {

SaveTarget SaveTargetFor(const std::string& chosenPath) {
    const std::size_t separator = chosenPath.find_last_of('/');
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::string directory = chosenPath.substr(0, nameStart);
    const std::string name = chosenPath.substr(nameStart);

    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        // For "dir/song": target "dir/song.ZN3", backup "dir/song.BAK"; "dir/a.b.ZN3" keeps its
        // target, backup "dir/a.b.BAK".
        return {chosenPath + kParameterFileExtension, directory + name + kBackupExtension};
    }
    return {chosenPath, directory + name.substr(0, dot) + kBackupExtension};
}

} // namespace zelton::editor
