#include "editor/editing/PresetTransfer.h"

#include "preset/PresetBytes.h"
#include "preset/TsnParam.h"
#include "protocol/ConverterMessage.h"
#include "protocol/Pacing.h"

#include <array>
#include <numeric>
#include <utility>
#include <vector>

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
    // A device that paces the messages itself gets them all at once (no window event can move
    // the current preset or the channel meanwhile), and the gauge counts each one as it left.
    const int preset = window_.currentPreset();
    std::vector<int> parameters;
    std::vector<std::uint8_t> values;
    for (const int i : indices) {
        parameters.push_back(protocol::kFirstPresetParameter + i);
        values.push_back(store_.GetByte(preset, i));
    }
    if (sender_.SendParameterRun(window_.masterChannel(), parameters, values,
                                 protocol::kParameterPauseMs,
                                 [this](int sent) { progress_.Advance(sent); })) {
        pause_(protocol::kParameterPauseMs);
        return;
    }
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

void PresetTransfer::SendAllInRealTime() {
    if (sender_.RealTimeChecked()) {
        SendAllParameters();
    }
}

void PresetTransfer::RecallPreset(int preset, const std::function<void(int)>& showAndHighlight) {
    showAndHighlight(preset);
    SendAllInRealTime();
}

bool PresetTransfer::WriteToFlash() {
    const bool sent = sender_.SendParameterRT(
        window_.masterChannel(), protocol::kWriteToFlashParameter, protocol::kWriteToFlashValue);
    pause_(protocol::kWriteToFlashPauseMs);
    return sent;
}

} // namespace zelton::editor
