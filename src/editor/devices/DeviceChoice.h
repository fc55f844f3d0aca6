#pragma once
// The device chosen for one side (input or output), kept by its name as the list shows it, so
// that the choice survives devices listed in another order, unplugged and plugged again.
//
// Settings written before names were remembered carry only the place in the list; such a place
// is turned into the name of the device found there the first time the devices are listed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelton::editor {

// Added to the name of the chosen device while no device of that name is listed.
inline constexpr std::string_view kNotConnectedSuffix = " (not connected)";

// What a device list shows and which entry is selected (-1: none).
struct DeviceEntries {
    std::vector<std::string> entries;
    int selected = -1;
    bool operator==(const DeviceEntries&) const = default;
};

class DeviceChoice {
public:
    // The choice read from the settings: a name wins over the place when a device has it.
    void Remember(std::optional<int> index, std::optional<std::string> name);

    // The entries for the devices now listed (`noDevice` alone when there is none). The chosen
    // device is selected; when it is not listed it is shown last, as not connected.
    DeviceEntries Show(const std::vector<std::string>& listed, const std::string& noDevice);
    // The user chose entry `entry` of what Show gave last; the not-connected entry keeps the
    // choice as it is.
    void Pick(int entry);

    // The name of the chosen device, if a device was chosen.
    [[nodiscard]] const std::optional<std::string>& Name() const { return name_; }
    // The chosen device was among the devices listed last.
    [[nodiscard]] bool Listed() const { return listed_; }
    // A device was chosen by name and is not listed: its port waits for it.
    [[nodiscard]] bool Waiting() const { return name_.has_value() && !listed_; }

    // What the settings keep, with `selected` the entry the list has selected. The place is that
    // of the device in the list, -1 when the device is not connected (an older version would take
    // the place for another device). Before the devices were first listed, what was read comes
    // back unchanged.
    [[nodiscard]] int SavedIndex(int selected) const;
    [[nodiscard]] std::optional<std::string> SavedName(int selected) const;

private:
    [[nodiscard]] bool IsListedEntry(int entry) const;

    std::optional<std::string> name_;
    // The place read from the settings, until the first listing turns it into a name. A first
    // start chooses the first device.
    std::optional<int> index_ = 0;
    int readIndex_ = 0; // as read, written back by a close before the first listing
    bool shown_ = false;
    bool listed_ = false;
    DeviceEntries last_;
    std::size_t listedCount_ = 0;
};

} // namespace zelton::editor
