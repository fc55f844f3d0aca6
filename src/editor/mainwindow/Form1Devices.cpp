// The MIDI devices of the main window: the two device lists, the ports opened on the chosen
// devices, and the lists following the devices as they come and go while the editor runs.

#include "editor/devices/MidiDevices.h"
#include "editor/dialogs/MessagePresenter.h"
#include "editor/dialogs/TopLevelError.h"
#include "editor/mainwindow/TForm1.h"
#include "midi/MidiService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>

namespace zelton::editor {

namespace {

// Long enough to take the burst of news one device makes (a JACK client registers itself, then
// each of its ports) in one listing; short enough that the lists follow within a moment.
constexpr int kSettleMilliseconds = 150;
// A service that cannot tell of changes is asked this often.
constexpr int kPollMilliseconds = 1000;

// The box of an output side with nothing chosen: no device at all, or none picked yet.
Message NoOutputDeviceMessage(bool noDeviceListed) {
    return {noDeviceListed ? texts::kNoOutputDeviceListed : texts::kNoOutputDeviceChosen,
            texts::kDeviceListCaption, MessageIcon::Warning, MessageButtons::Ok};
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Refills `list` only when what it shows changes, so that an unchanged listing flickers nothing.
void ShowEntries(QComboBox* list, const DeviceEntries& shown) {
    QStringList entries;
    for (const std::string& entry : shown.entries) {
        entries << QString::fromStdString(entry);
    }
    QStringList now;
    for (int i = 0; i < list->count(); ++i) {
        now << list->itemText(i);
    }
    if (now != entries) {
        list->clear();
        list->addItems(entries);
    }
    list->setCurrentIndex(shown.selected);
}

// The busy cursor for the lifetime of the object, restored on every way out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void TForm1::EnumerateDevices() {
    listedInputs_.clear();
    listedOutputs_.clear();
    bool failed = false;
    try {
        const int inputs = InputDeviceCount(service_);
        for (int id = 0; id < inputs; ++id) {
            MidiInput1.SetDeviceID(id);
            listedInputs_.push_back(MidiInput1.ProductName());
        }
        const int outputs = OutputDeviceCount(service_);
        for (int id = 0; id < outputs; ++id) {
            MidiOutput1.SetDeviceID(id);
            listedOutputs_.push_back(MidiOutput1.ProductName());
        }
    } catch (const std::exception&) {
        failed = true; // the lists keep what was listed so far; start-up goes on
    }
    ShowDeviceLists();
    if (failed) {
        Presenter().Show({texts::kDeviceListError, texts::kDeviceListCaption, MessageIcon::Error,
                          MessageButtons::Ok});
    }
}

void TForm1::ShowDeviceLists() {
    ShowEntries(cmbInput, inputChoice_.Show(listedInputs_, texts::kNoInputDevice.toStdString()));
    ShowEntries(cmbOutput,
                outputChoice_.Show(listedOutputs_, texts::kNoOutputDevice.toStdString()));
}

void TForm1::OpenPorts() {
    // Only a chosen device that is listed is opened. An input that is not chosen (there is none,
    // or none was picked) is no input: the input stays closed without a word and the output opens
    // on its own, so a musician with only the converter's interface can send. A chosen device that
    // is not connected is waited for: its port opens when it comes.
    if (inputChoice_.Listed()) {
        MidiInput1.SetProductName(*inputChoice_.Name());
        MidiInput1.Open();
        MidiInput1.Start();
    }
    if (outputChoice_.Listed()) {
        MidiOutput1.SetProductName(*outputChoice_.Name());
        (void)MidiOutput1.Open();
    } else if (!outputChoice_.Waiting()) {
        // Nothing to send to: said in words, never as a device of an empty name.
        (void)Presenter().Show(NoOutputDeviceMessage(listedOutputs_.empty()));
    }
}

void TForm1::ClosePorts() {
    MidiInput1.Close();
    (void)MidiOutput1.Close();
}

void TForm1::ReopenPorts() {
    const BusyCursor busy;
    ClosePorts();
    OpenPorts();
}

void TForm1::cmbInputChange() {
    inputChoice_.Pick(cmbInput->currentIndex());
    ReopenPorts();
}

void TForm1::cmbOutputChange() {
    outputChoice_.Pick(cmbOutput->currentIndex());
    ReopenPorts();
}

void TForm1::WatchDevices() {
    if (devicesTimer_ == nullptr) {
        devicesTimer_ = new QTimer(this);
        devicesTimer_->setSingleShot(true);
        devicesTimer_->setInterval(kSettleMilliseconds);
        connect(devicesTimer_, &QTimer::timeout, this, [this] { RefreshDevices(); });
    }
    // Called on a thread of the service: only a queued call crosses over to the window's thread,
    // and it is dropped if the window is gone by then.
    const bool told = service_.WatchDevices([this] {
        QMetaObject::invokeMethod(
            this, [this] { devicesTimer_->start(); }, Qt::QueuedConnection);
    });
    if (!told && devicesPoll_ == nullptr) {
        devicesPoll_ = new QTimer(this);
        devicesPoll_->setInterval(kPollMilliseconds);
        connect(devicesPoll_, &QTimer::timeout, this, [this] { RefreshDevices(); });
        devicesPoll_->start();
    }
}

void TForm1::StopWatchingDevices() {
    if (devicesTimer_ != nullptr) {
        (void)service_.WatchDevices({});
        devicesTimer_->stop();
    }
    if (devicesPoll_ != nullptr) {
        devicesPoll_->stop();
    }
}

void TForm1::RefreshDevices() {
    if (!midiStarted_ || closed_) {
        return;
    }
    // Never under a send, and never while the user has a device list open in front of them:
    // the listing comes a moment later.
    if (sending_ > 0 || cmbInput->view()->isVisible() || cmbOutput->view()->isVisible()) {
        devicesTimer_->start();
        return;
    }
    const std::optional<ListedDeviceNames> listed = ListDeviceNames(service_);
    if (!listed) {
        return; // the next news or poll lists again; a box every second would help nobody
    }
    const bool inputWasListed = inputChoice_.Listed();
    const bool outputWasListed = outputChoice_.Listed();
    listedInputs_ = listed->inputs;
    listedOutputs_ = listed->outputs;
    ShowDeviceLists();

    RunGuarded([&] {
        // The device of an open port went away: its port closes, and the list shows the device
        // as not connected. A close the service refuses (a message still on its way) is tried
        // again at the next listing.
        try {
            if (MidiInput1.State() == midi::kPortOpen &&
                !Has(listedInputs_, MidiInput1.ProductName())) {
                MidiInput1.Close();
            }
            if (MidiOutput1.State() == midi::kPortOpen &&
                !Has(listedOutputs_, MidiOutput1.ProductName())) {
                (void)MidiOutput1.Close();
            }
        } catch (const std::exception&) {
            devicesTimer_->start();
        }
        // The chosen device came (back): its port opens without the user doing anything, and the
        // patch bay gets its set-up as at start-up.
        if (!inputWasListed && inputChoice_.Listed() && MidiInput1.State() != midi::kPortOpen) {
            MidiInput1.SetProductName(*inputChoice_.Name());
            MidiInput1.Open();
            MidiInput1.Start();
        }
        if (!outputWasListed && outputChoice_.Listed() && MidiOutput1.State() != midi::kPortOpen) {
            MidiOutput1.SetProductName(*outputChoice_.Name());
            if (MidiOutput1.Open() && CheckBox2->isChecked()) {
                SpeedButton5Click();
            }
        }
    });
}

} // namespace zelton::editor
