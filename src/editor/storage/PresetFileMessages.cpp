/*
 * Composes the texts shown to the user about the preset file from a PresetFilePlan and error
 * codes. Each text names the file with native separators and gives its reason through
 * FileErrorText. The message at close picks its wording in this order: a chosen write file, then
 * an unreadable read file, then a read file that cannot be written.
 */
#include "editor/storage/PresetFileMessages.h"

#include <QDir>

namespace zelton::editor {

namespace {

QString Shown(const QString& file) {
    return QDir::toNativeSeparators(file);
}

const QString kKeepAPreset =
    QStringLiteral("To keep the current preset, save it as a parameter file; or close anyway.");

} // namespace

// Two error conditions get their own wording. Every other error uses the system's message for the
// code, compared through std::errc equivalence.
QString FileErrorText(const std::error_code& error) {
    if (error == std::errc::is_a_directory) {
        return QStringLiteral("it is a folder");
    }
    if (error == std::errc::not_supported) {
        return QStringLiteral("it is not a regular file");
    }
    return QString::fromStdString(error.message());
}

QString UnreadablePresetsText(const PresetFilePlan& plan) {
    const QString cannotRead = QStringLiteral("The presets in\n%1\ncannot be read: %2.\n\n"
                                              "The editor starts with its own presets and leaves "
                                              "that file as it is.")
                                   .arg(Shown(plan.readFile), FileErrorText(plan.readError));
    // An empty writeFile means no file could take the write.
    if (!plan.writeFile.isEmpty()) {
        return cannotRead +
               QStringLiteral(" Your edits are saved in\n%1").arg(Shown(plan.writeFile));
    }
    return cannotRead + QStringLiteral(" They are saved nowhere: to keep a preset, save it as a "
                                       "parameter file.");
}

QString AutosaveFailedText(const QString& file, const std::error_code& error) {
    return QStringLiteral("The presets could not be saved to\n%1:\n%2.\n\n"
                          "The editor tries again after the next change and when it closes.")
        .arg(Shown(file), FileErrorText(error));
}

QString PresetsNotSavedText(const PresetFilePlan& plan, const std::error_code& error) {
    if (!plan.writeFile.isEmpty()) {
        return QStringLiteral("The presets could not be saved to\n%1:\n%2.\n\n")
                   .arg(Shown(plan.writeFile), FileErrorText(error)) +
               kKeepAPreset;
    }
    // Here the reason shown is the error from the start-up read, and the `error` argument is not
    // used.
    if (plan.read == PresetFilePlan::Read::Unreadable) {
        return QStringLiteral("The presets were not saved:\n%1\ncould not be read when the editor "
                              "started (%2), and the editor does not write over a file it could "
                              "not read.\n\n")
                   .arg(Shown(plan.readFile), FileErrorText(plan.readError)) +
               kKeepAPreset;
    }
    // The read file is named as the first choice, together with the plan's writeError from that
    // choice; `error` is not used here either.
    return QStringLiteral("The presets were not saved:\n%1\ncannot be written (%2).\n\n")
               .arg(Shown(plan.readFile), FileErrorText(plan.writeError)) +
           kKeepAPreset;
}

} // namespace zelton::editor
