#pragma once
// One editor at a time on a preset file: two editors on one "zelton.par" would each write their
// own presets at close, and the last close would silently win.

#include <QString>
#include <memory>

class QLockFile;

namespace zelton::editor {

class PresetFileLock {
public:
    enum class Outcome {
        Locked,              // this editor works on the presets
        HeldByAnotherEditor, // a running editor works on them: this one must end
        NoLock,              // the file's folder cannot take a lock; the editor runs without one
    };

    // Locks `presetFile`, the one file this run writes (PresetFilePlan::LockedFile), with a
    // QLockFile beside it ("zelton.par.lock"). The lock of an editor that died (no process of its
    // number runs any more) is taken over.
    explicit PresetFileLock(const QString& presetFile);
    ~PresetFileLock();
    PresetFileLock(const PresetFileLock&) = delete;
    PresetFileLock& operator=(const PresetFileLock&) = delete;

    [[nodiscard]] Outcome Result() const { return outcome_; }
    // The preset file the lock guards (the one another editor holds when it is held).
    [[nodiscard]] const QString& PresetFile() const { return presetFile_; }

private:
    Outcome outcome_ = Outcome::NoLock;
    QString presetFile_;
    std::unique_ptr<QLockFile> lock_;
};

// The box that the second editor shows before it ends.
[[nodiscard]] QString PresetsInUseText(const QString& presetFile);

} // namespace zelton::editor
