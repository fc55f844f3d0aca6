#pragma once

#include "editor/editing/EditHistory.h"
#include "editor/editing/MessageSender.h"
#include "editor/editing/WindowReadings.h"

#include <functional>
#include <span>

namespace zelton {
class TsnParam;
}

namespace zelton::editor {

// The common step of every edit: the byte is written into the current preset first, then sent
// with real-time sending. The handler runs its display follow-up after EditByte returns, so a
// failing send (which propagates) leaves the byte written and skips the follow-up.
class PresetEditor {
public:
    PresetEditor(TsnParam& store, MessageSender& sender, WindowReadings window);

    // Writes value (low 8 bits kept) into byte index of the current preset, then sends it as
    // parameter 35 + index on the master channel read at this moment.
    void EditByte(int index, int value);
    // The same, running `beforeSend` between the write and the send: a follow-up that must show
    // even when the send then fails (the clock divider selects its clock preset there).
    void EditByte(int index, int value, const std::function<void()>& beforeSend);

    // The "MIDI Channel" label: byte 0 becomes state - 1 and nothing is sent; later messages go
    // out on the new channel because they read the label at each send.
    void EditMasterChannel(int labelState);

    // Writes bytes of the current preset and sends nothing: the caller sends them as a whole.
    void WriteBytes(std::span<const ByteValue> values);

    // Runs before every write of the operations above (the edit history hears of each edit).
    void SetBeforeEdit(std::function<void()> beforeEdit) { beforeEdit_ = std::move(beforeEdit); }

private:
    void BeforeEdit() const;

    TsnParam& store_;
    MessageSender& sender_;
    WindowReadings window_;
    std::function<void()> beforeEdit_;
};

} // namespace zelton::editor
