#include "midi/MidiCallback.h"

#include "midi/CallbackContext.h"
#include "midi/EventBuffer.h"
#include "midi/MidiService.h"
#include "midi/NoticeWindow.h"
#include "midi/TMyMidiHdr.h"

namespace zelton::midi {

namespace {

void HandleInput(CallbackContext& context, std::uint32_t message, std::uintptr_t param1,
                 std::uintptr_t param2) noexcept {
    // For long data param1 is a header address, which never equals these byte values.
    if (param1 == kActiveSensing || param1 == kTimingClock) {
        return;
    }
    if (message == MIM_DATA && context.sysexOnly.load(std::memory_order_relaxed)) {
        return;
    }
    EventBuffer* buffer = context.eventBuffer;
    if (buffer == nullptr) {
        return;
    }
    BufferedEvent event;
    event.timestamp = static_cast<std::uint32_t>(param2);
    if (message == MIM_DATA) {
        event.shortMessage = static_cast<std::uint32_t>(param1);
    } else {
        // The record names the receive buffer by its number; the header's owner carries it.
        const TMyMidiHdr* owner = TMyMidiHdr::Owner(reinterpret_cast<const MIDIHDR*>(param1));
        event.header = owner == nullptr ? 0 : owner->Number();
    }
    const bool stored = buffer->PushEvent(event);
    if (context.noticeWindow != nullptr) {
        context.noticeWindow->Post(stored ? kNoticeData : kNoticeOverflow, 0);
    }
}

} // namespace

void MidiCallback(std::uintptr_t /*handle*/, std::uint32_t message, std::uintptr_t instance,
                  std::uintptr_t param1, std::uintptr_t param2) noexcept {
    auto* context = reinterpret_cast<CallbackContext*>(instance);
    if (context == nullptr) {
        return;
    }
    switch (message) {
    case MIM_DATA:
    case MIM_LONGDATA:
    case MIM_LONGERROR:
        HandleInput(*context, message, param1, param2);
        break;
    case MOM_DONE:
        if (context->noticeWindow != nullptr) {
            context->noticeWindow->Post(kNoticeDone, param1);
        }
        break;
    default: // open, close and error reports need nothing
        break;
    }
}

} // namespace zelton::midi
