/*
 * Converts a preset block to and from clipboard data, and applies a pasted preset. Copy reads the
 * store's preset under the highlighted button. Paste decodes the data, writes every byte through
 * PresetEditor::WriteBytes, so the before-edit hook runs once for the whole paste, calls `show`,
 * and only then sends.
 */
#include "editor/editing/PresetClipboard.h"

#include "editor/editing/MessageSender.h"
#include "editor/editing/PresetEditor.h"
#include "editor/editing/PresetTransfer.h"
#include "preset/PresetText.h"
#include "preset/TsnParam.h"

#include <QByteArray>
#include <QMimeData>
#include <algorithm>
#include <array>
#include <utility>

namespace zelton::editor {

std::unique_ptr<QMimeData> PresetMimeData(const PresetBlock& preset) {
    auto data = std::make_unique<QMimeData>();
    data->setData(kPresetMimeType, QByteArray(reinterpret_cast<const char*>(preset.data()),
                                              static_cast<qsizetype>(preset.size())));
    data->setText(QString::fromStdString(PresetAsText(preset)));
    return data;
}

std::optional<PresetBlock> PresetFromMimeData(const QMimeData* data) {
    if (data == nullptr) {
        return std::nullopt;
    }
    if (data->hasFormat(kPresetMimeType)) {
        const QByteArray bytes = data->data(kPresetMimeType);
        // The own format counts only at exactly kPresetSize bytes; a block of any other size is
        // neither cut nor padded but falls through to the text.
        if (bytes.size() == kPresetSize) {
            PresetBlock preset{};
            std::copy(bytes.begin(), bytes.end(), preset.begin());
            return preset;
        }
    }
    if (data->hasText()) {
        return PresetFromText(data->text().toStdString());
    }
    return std::nullopt;
}

PresetClipboard::PresetClipboard(PresetEditor& editor, PresetTransfer& transfer,
                                 MessageSender& sender, const TsnParam& store,
                                 std::function<int()> currentPreset)
    : editor_(editor), transfer_(transfer), sender_(sender), store_(store),
      currentPreset_(std::move(currentPreset)) {}

std::unique_ptr<QMimeData> PresetClipboard::Copy() const {
    return PresetMimeData(store_.Preset(currentPreset_()));
}

bool PresetClipboard::Paste(const QMimeData* data, const std::function<void()>& show) {
    const std::optional<PresetBlock> preset = PresetFromMimeData(data);
    if (!preset) {
        return false;
    }
    // Each index 0..kPresetSize-1 is paired with its byte, so one WriteBytes call replaces the
    // whole preset.
    std::array<ByteValue, kPresetSize> values{};
    for (int i = 0; i < kPresetSize; ++i) {
        values[static_cast<std::size_t>(i)] = {i, (*preset)[static_cast<std::size_t>(i)]};
    }
    editor_.WriteBytes(values);
    show();
    // The box is read after the write: unchecked, the pasted preset changes only the store and the
    // window.
    if (sender_.RealTimeChecked()) {
        transfer_.SendAllParameters();
    }
    return true;
}

} // namespace zelton::editor
