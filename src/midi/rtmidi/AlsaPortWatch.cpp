/*
 * Opens a sequencer client of its own, then records our client's first port and the device's
 * address parsed from the raw name, so that Live can ask whether the subscription from one to the
 * other still stands.
 */
#include "midi/rtmidi/AlsaPortWatch.h"

namespace zelton::midi {

std::unique_ptr<AlsaPortWatch> AlsaPortWatch::Open(const std::string& ownClientName,
                                                   const std::string& rawName,
                                                   const std::string& watchClientName) {
    auto watch = std::unique_ptr<AlsaPortWatch>(new AlsaPortWatch);
    watch->sequencer_ = AlsaSequencer::Open(watchClientName);
    watch->ownClientName_ = ownClientName;
    // Follow is reached only once the sequencer opened, since it uses sequencer_ without a check.
    if (!watch->sequencer_ || !watch->Follow(rawName)) {
        return nullptr;
    }
    return watch;
}

bool AlsaPortWatch::Live() const {
    return sequencer_->Subscribed(own_, device_);
}

bool AlsaPortWatch::Follow(const std::string& rawName) {
    const auto device = ParseAlsaAddress(rawName);
    const auto own = sequencer_->FirstPortOf(ownClientName_);
    // On failure device_ and own_ keep what they held before.
    if (!device || !own) {
        return false;
    }
    device_ = *device;
    own_ = *own;
    return true;
}

} // namespace zelton::midi
