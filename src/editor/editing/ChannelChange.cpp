#include "editor/editing/ChannelChange.h"

#include "preset/PresetBytes.h"
#include "preset/TsnParam.h"
#include "protocol/ConverterMessage.h"

#include <utility>

namespace zelton::editor {

ChannelChange::ChannelChange(TsnParam& store, MessageSender& sender, WindowReadings window)
    : store_(store), sender_(sender), window_(std::move(window)) {}

void ChannelChange::Run(ChannelDialog& dialog, int masterLabelState,
                        const std::function<void(int)>& setMasterLabel) {
    const std::optional<ChannelChoice> choice = dialog.Ask(masterLabelState);
    if (!choice) {
        return;
    }
    const int newChannel = choice->next - 1;
    store_.SetByte(window_.currentPreset(), kChannel, newChannel);
    sender_.SendParameterRT(choice->actual - 1, protocol::kChangeChannelParameter, newChannel);
    setMasterLabel(choice->next);
}

} // namespace zelton::editor
