// The settings remembered between runs, read once at start and written once at close.

#include "controls/Tsnpotlab.h"
#include "editor/mainwindow/Form1Editing.h"
#include "editor/storage/SettingsStore.h"
#include "editor/widgets/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSettings>

namespace zelton::editor {

void TForm1::LoadSettings() {
    const std::unique_ptr<QSettings> settings = OpenUserSettings();
    if (!settings) {
        // A settings file that is no regular file counts as missing: a first start.
        ApplyFirmwareLimits(RadioButton1->isChecked());
        return;
    }
    const SettingsReading reading = ReadSettings(*settings);
    QPoint remembered = pos();
    std::optional<int> inputIndex;
    std::optional<int> outputIndex;
    // Each value only sets its control; none runs the control's own action, so restoring the
    // merge switch sends nothing and selecting a device does not re-open the ports.
    for (int i = 0; i < reading.count; ++i) {
        const int value = reading.values[static_cast<std::size_t>(i)];
        switch (static_cast<SettingIndex>(i)) {
        case kSettingPX:
            remembered.setX(value);
            break;
        case kSettingPY:
            remembered.setY(value);
            break;
        case kSettingRTparam:
            CheckBox38->setChecked(ToBool(value));
            break;
        case kSettingKtz2Merge:
            CheckBox1->setChecked(ToBool(value));
            break;
        case kSettingKtz2Start:
            CheckBox2->setChecked(ToBool(value));
            break;
        case kSettingKtz2Input:
            snpotlab1->SetState(value);
            break;
        case kSettingMidiIn:
            inputIndex = value;
            break;
        case kSettingMidiOut:
            outputIndex = value;
            break;
        case kSettingFirmware:
            if (ToBool(value)) {
                RadioButton1->setChecked(true);
            }
            break;
        case kSettingCount:
            break;
        }
    }
    // A remembered name that is listed wins over the place; settings without names (an older
    // version's) keep choosing by place.
    const DeviceNameSettings names = ReadDeviceNames(*settings);
    inputChoice_.Remember(inputIndex, names.input);
    outputChoice_.Remember(outputIndex, names.output);
    if (const std::optional<std::string> folder = ReadParameterFolder(*settings)) {
        editing_->files.SetFolder(*folder);
    }
    if (midiStarted_) {
        ShowDeviceLists();
    }
    // A place on a screen that is gone would open the window where nobody sees it, and it would
    // be remembered so at the close: it comes back onto the nearest screen.
    if (reading.count > kSettingPX) {
        move(PlaceOnScreens(remembered.x(), remembered.y(), frameGeometry().size(),
                            AvailableScreenAreas()));
    }
    // The firmware limits once every value was read, and on a first start (nothing read), where
    // the layout's firmware is the chosen one: the window never offers what it cannot run. A
    // reading that stopped part-way leaves the limits as they were.
    if (reading.Complete() || reading.count == 0) {
        if (!RadioButton1->isChecked()) {
            RadioButton2->setChecked(true);
        }
        ApplyFirmwareLimits(RadioButton1->isChecked());
    }
}

void TForm1::SaveSettings() {
    const std::unique_ptr<QSettings> settings = OpenUserSettings();
    if (!settings) {
        return; // and is left as it is
    }
    const SettingValues values = {
        pos().x(),
        pos().y(),
        FromBool(CheckBox38->isChecked()),
        FromBool(CheckBox1->isChecked()),
        FromBool(CheckBox2->isChecked()),
        snpotlab1->State(),
        // Closed before the devices were listed: the choices stay as they were read (or the
        // first device, the choice of a first start).
        inputChoice_.SavedIndex(cmbInput->currentIndex()),
        outputChoice_.SavedIndex(cmbOutput->currentIndex()),
        FromBool(RadioButton1->isChecked()),
    };
    // A store that cannot be written is skipped without a word, as at every close before.
    if (WriteSettings(*settings, values)) {
        (void)WriteDeviceNames(*settings, {inputChoice_.SavedName(cmbInput->currentIndex()),
                                           outputChoice_.SavedName(cmbOutput->currentIndex())});
        const std::filesystem::path& folder = editing_->files.Folder();
        (void)WriteParameterFolder(*settings,
                                   folder.empty() ? std::nullopt : std::optional(folder.string()));
    }
}

} // namespace zelton::editor
