/*
 * Writes preset bytes into the store at the preset the window highlights at call time, running the
 * before-edit hook at the start of each operation. Only EditByte sends, and through the real-time
 * path, so with the box unchecked an edit changes the store alone.
 */
#include "editor/editing/PresetEditor.h"

#include "preset/PresetBytes.h"
#include "preset/TsnParam.h"
#include "protocol/ConverterMessage.h"

#include <utility>

namespace zelton::editor {

PresetEditor::PresetEditor(TsnParam& store, MessageSender& sender, WindowReadings window)
    : store_(store), sender_(sender), window_(std::move(window)) {}

void PresetEditor::EditByte(int index, int value) {
    EditByte(index, value, {});
}

void PresetEditor::EditByte(int index, int value, const std::function<void()>& beforeSend) {
    BeforeEdit();
    store_.SetByte(window_.currentPreset(), index, value);
    if (beforeSend) {
        beforeSend();
    }
    sender_.SendParameterRT(window_.masterChannel(), protocol::kFirstPresetParameter + index,
                            value);
}

void PresetEditor::EditMasterChannel(int labelState) {
    BeforeEdit();
    // Label states start at 1: state 1 writes channel byte 0 and state 16 writes 15.
    store_.SetByte(window_.currentPreset(), kChannel, labelState - 1);
}

void PresetEditor::WriteBytes(std::span<const ByteValue> values) {
    BeforeEdit();
    const int preset = window_.currentPreset();
    for (const ByteValue& value : values) {
        store_.SetByte(preset, value.index, value.value);
    }
}

void PresetEditor::BeforeEdit() const {
    if (beforeEdit_) {
        beforeEdit_();
    }
}

} // namespace zelton::editor
