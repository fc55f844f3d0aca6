/*
 * Runs the channel dialog and, on Ok, records the new channel in the current preset, sends the
 * change-channel command to the converter on its old channel, and then updates the master label.
 */
#include "editor/editing/ChannelChange.h"

#include "preset/PresetBytes.h"
#include "preset/TsnParam.h"
#include "protocol/ConverterMessage.h"

#include <utility>

namespace zelton::editor {

ChannelChange::ChannelChange(TsnParam& store, MessageSender& sender, WindowReadings window)
    : store_(store), sender_(sender), window_(std::move(window)) {}

ChannelChangeResult ChannelChange::Run(ChannelDialog& dialog, int masterLabelState,
                                       const std::function<void(int)>& setMasterLabel) {
    ChannelChangeResult result{dialog.Ask(masterLabelState)};
    if (!result.choice) {
        return result;
    }
    // The dialog shows channels 1..16, but the byte and the protocol count from 0: choosing 5
    // stores and sends 4.
    const int newChannel = result.choice->next - 1;
    store_.SetByte(window_.currentPreset(), kChannel, newChannel);
    // This goes on actual - 1 because the converter still listens there; a throw here skips the
    // label update.
    result.sent = sender_.SendParameterRT(result.choice->actual - 1,
                                          protocol::kChangeChannelParameter, newChannel);
    setMasterLabel(result.choice->next);
    return result;
}

} // namespace zelton::editor
