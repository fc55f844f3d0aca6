/*
 * Keeps the chosen device of one side by name. Remember takes what the settings held. Show turns
 * an old place into a name at the first listing and builds the list's entries. Pick records the
 * user's choice, and SavedIndex and SavedName give back what to write. Show keeps the entries it
 * made and the count of real devices among them, and Pick and SavedName index into those.
 */
#include "editor/devices/DeviceChoice.h"

#include <algorithm>

namespace zelton::editor {

void DeviceChoice::Remember(std::optional<int> index, std::optional<std::string> name) {
    // With nothing read, the defaults stay: place 0 and read index 0, so a first start picks the
    // first listed device.
    if (!index && !name) {
        return;
    }
    if (index) {
        index_ = index;
        readIndex_ = *index;
    }
    // An earlier name is dropped even when only a place is given, and an empty name counts as
    // none.
    name_.reset();
    if (name && !name->empty()) {
        name_ = std::move(name);
    }
}

DeviceEntries DeviceChoice::Show(const std::vector<std::string>& listed,
                                 const std::string& noDevice) {
    if (name_ && index_) {
        index_.reset(); // the name wins
    }
    if (!name_ && index_) {
        // Older settings: the device at that place now, if there is one.
        if (*index_ >= 0 && static_cast<std::size_t>(*index_) < listed.size()) {
            name_ = listed[static_cast<std::size_t>(*index_)];
        }
        index_.reset();
    }
    shown_ = true;
    listedCount_ = listed.size();
    DeviceEntries shown;
    shown.entries = listed;
    listed_ = false;
    if (name_) {
        const auto found = std::find(listed.begin(), listed.end(), *name_);
        if (found != listed.end()) {
            listed_ = true;
            shown.selected = static_cast<int>(found - listed.begin());
        } else {
            // For example, a name "Synth" with listed {"A","B"} gives entries {"A","B","Synth (not
            // connected)"} and selected 2.
            shown.entries.push_back(*name_ + std::string(kNotConnectedSuffix));
            shown.selected = static_cast<int>(shown.entries.size()) - 1;
        }
    } else if (listed.empty()) {
        // Without a chosen device, selected stays -1.
        shown.entries.push_back(noDevice);
    }
    last_ = shown;
    return shown;
}

void DeviceChoice::Pick(int entry) {
    // Only entries below listedCount_ are real devices, so picking the appended not-connected or
    // no-device entry changes nothing.
    if (IsListedEntry(entry)) {
        name_ = last_.entries[static_cast<std::size_t>(entry)];
        listed_ = true;
        last_.selected = entry;
    }
}

bool DeviceChoice::IsListedEntry(int entry) const {
    return entry >= 0 && static_cast<std::size_t>(entry) < listedCount_;
}

int DeviceChoice::SavedIndex(int selected) const {
    if (!shown_) {
        return readIndex_;
    }
    if (!IsListedEntry(selected) && Waiting()) {
        return -1;
    }
    return selected;
}

std::optional<std::string> DeviceChoice::SavedName(int selected) const {
    if (!shown_) {
        return name_;
    }
    if (IsListedEntry(selected)) {
        return last_.entries[static_cast<std::size_t>(selected)];
    }
    // With no listed entry selected and no device waiting, no name is written.
    return Waiting() ? name_ : std::nullopt;
}

} // namespace zelton::editor
