#include "editor/editing/PresetTransfer.h"

#include "preset/PresetBytes.h"
#include "preset/TsnParam.h"
#include "protocol/ConverterMessage.h"
#include "protocol/Pacing.h"

#include <array>
#include <numeric>
#include <utility>

namespace zelton::editor {

namespace {

// Hides the progress window when the bulk send ends, however it ends.
class ProgressShown {
public:
    ProgressShown(BulkSendProgress& progress, int messageCount) : progress_(progress) {
        progress_.Show(messageCount);
    }
    ~ProgressShown() { progress_.Hide(); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    BulkSendProgress& progress_;
};

} // namespace

PresetTransfer::PresetTransfer(const TsnParam& store, MessageSender& sender, WindowReadings window,
                               BulkSendProgress& progress, Pause pause)
    : store_(store), sender_(sender), window_(std::move(window)), progress_(progress),
      pause_(pause ? std::move(pause) : Pause([this](int ms) { sender_.Pause(ms); })) {}

void PresetTransfer::SendAllParameters() {
    std::array<int, kPresetSize> all{};
    std::iota(all.begin(), all.end(), 0);
    SendBytes(all);
}

void PresetTransfer::SendBytes(std::span<const int> indices) {
    const int count = static_cast<int>(indices.size());
    const ProgressShown shown(progress_, count);
    for (int sent = 0; sent < count; ++sent) {
        const int i = indices[static_cast<std::size_t>(sent)];
        const std::uint8_t value = store_.GetByte(window_.currentPreset(), i);
        sender_.SendParameter(window_.masterChannel(), protocol::kFirstPresetParameter + i, value);
        // The gauge counts what has left; a message that could not leave stops the send here.
        sender_.AwaitSent();
        progress_.Advance(sent + 1);
        pause_(protocol::kParameterPauseMs);
    }
}

void PresetTransfer::RecallPreset(int preset, const std::function<void(int)>& showAndHighlight) {
    showAndHighlight(preset);
    if (sender_.RealTimeChecked()) {
        SendAllParameters();
    }
}

void PresetTransfer::WriteToFlash() {
    sender_.SendParameterRT(window_.masterChannel(), protocol::kWriteToFlashParameter,
                            protocol::kWriteToFlashValue);
    pause_(protocol::kWriteToFlashPauseMs);
}

} // namespace zelton::editor
