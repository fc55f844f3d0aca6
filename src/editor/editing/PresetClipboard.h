#pragma once
// A preset on the clipboard: as readable text (a title and the 17 byte lines that
// `zelton-preset show` prints, which read sensibly in a mail or a forum post and paste back into
// any editor) and in a data format of our own holding the 17 bytes.

#include "preset/PresetBytes.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace zelton {
class TsnParam;
}

namespace zelton::editor {

class PresetEditor;
class PresetTransfer;
class MessageSender;

inline const QString kPresetMimeType = QStringLiteral("application/x-zelton-preset");

[[nodiscard]] std::unique_ptr<QMimeData> PresetMimeData(const PresetBlock& preset);
// The preset the data holds: our own format first, else the text. Nothing when neither is one.
[[nodiscard]] std::optional<PresetBlock> PresetFromMimeData(const QMimeData* data);

// Copy and paste of the shown preset.
class PresetClipboard {
public:
    PresetClipboard(PresetEditor& editor, PresetTransfer& transfer, MessageSender& sender,
                    const TsnParam& store, std::function<int()> currentPreset);

    [[nodiscard]] std::unique_ptr<QMimeData> Copy() const;
    // The preset the data holds is written over the current one and `show`n; with real-time
    // sending on it is then sent as a recall sends it. False, with nothing changed or sent, when
    // the data holds no preset.
    bool Paste(const QMimeData* data, const std::function<void()>& show);

private:
    PresetEditor& editor_;
    PresetTransfer& transfer_;
    MessageSender& sender_;
    const TsnParam& store_;
    std::function<int()> currentPreset_;
};

} // namespace zelton::editor
