#pragma once
// One MIDI output device of a MidiService. Select it by number (SetDeviceID) to learn its name,
// or by name (SetProductName) to open the device the user chose; then Open, send, Close.
//
// Long messages are asynchronous: PutLong copies the bytes into a TMyMidiHdr of the port's own
// and returns; the service's thread reports the message done through MidiCallback, and the port
// releases its copy on its own thread when it handles that done notice (from Qt's event loop, or
// from Close, which waits for outstanding messages before it closes the device).
//
// Everything here runs on the thread that created the port; only MidiCallback runs elsewhere.
// Create the port after the QCoreApplication/QApplication, so that Qt's event loop handles its
// notices; without an event loop (a command-line tool) they are handled by Close and
// ProcessNotices.

#include "midi/MidiErrors.h"
#include "midi/MidiService.h"
#include "midi/OutputWatch.h"
#include "midi/PortState.h"
#include "midi/TMyMidiHdr.h"
#include "protocol/ConverterMessage.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelton::midi {

class MidiService;
class NoticeWindow;
struct CallbackContext;
struct Notice;

// What PutMidiEvent sends: a short message, or the System Exclusive bytes when sysex is set.
struct MidiEvent {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint16_t sysexLength = 0;
    const std::uint8_t* sysex = nullptr;
};

class TMidiOutput {
public:
    // Done notices the port can hold unhandled. PutLong never lets more long messages be
    // outstanding, so no done notice, and no header, is ever lost.
    static constexpr std::size_t kNoticeCapacity = 1024;
    // How long Close (and PutLong with every slot taken) waits for outstanding long messages.
    static constexpr std::chrono::milliseconds kDrainTimeout{1000};

    // Selects no device and asks the service nothing: DeviceID 0, ProductName empty.
    explicit TMidiOutput(MidiService& service);
    // Closes an open port first.
    ~TMidiOutput();
    TMidiOutput(const TMidiOutput&) = delete;
    TMidiOutput& operator=(const TMidiOutput&) = delete;

    [[nodiscard]] int DeviceID() const;
    // Device 0 to count-1, or -1 for the mapper. Throws EmidioutputError: while open, when not
    // below the count, or with the service's text when the device cannot be queried (DeviceID is
    // then already changed, ProductName not).
    void SetDeviceID(int id);
    [[nodiscard]] const std::string& ProductName() const;
    // Selects the first device, the mapper before device 0, whose name is exactly this one.
    // Throws EmidioutputError while open or when no device has the name.
    void SetProductName(const std::string& name);
    [[nodiscard]] PortState State() const;

    // While a window restores its stored description, assigned product names are ignored.
    void SetLoading(bool loading) { loading_ = loading; }
    [[nodiscard]] bool Loading() const { return loading_; }

    // The service's text for a result code ("Specified error number is out of range" when it has
    // none), as the port's errors carry it.
    [[nodiscard]] std::string ErrorText(MMRESULT error) const;

    // Code of the last service call that failed (0 before any failure).
    [[nodiscard]] std::uint16_t LastResult() const { return lastResult_; }

    // True when the device opened. Never throws: a device that cannot be opened leaves the port
    // closed without a callback context, LastResult() holding the code. On a port that is
    // already open it does nothing and returns false.
    bool Open();
    // True when an open device was closed. Waits (kDrainTimeout at most) for outstanding long
    // messages first; throws EmidioutputError with the service's text when the device refuses,
    // and the port then stays open.
    bool Close();
    // Throws EmidioutputError "MIDI Output device not open" on a port that is not open.
    void PutMidiEvent(const MidiEvent& event);
    // Throws EmidioutputError with the service's text when the service refuses the message (on
    // a closed port: the invalid-handle text).
    void PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // The caller's bytes may be reused as soon as it returns. Throws EmidioutputError with the
    // service's text when the service refuses the message (a length of 0 is refused too), and
    // when the message did not reach the wire in time (the copy then stays pending until the
    // device reports it done). A service that places messages in time returns once the message
    // is queued; when its done report says it did not surely go out, the failure is handed to
    // OnSendFailure when the report is handled from the event loop, and raised otherwise (by
    // Pause, or by the next PutShort or PutLong once the report was handled).
    void PutLong(const std::uint8_t* bytes, std::uint16_t length);

    // The pause of paced sends: returns once `milliseconds` have passed since the last long
    // message left (busy, handling no window events), after raising its failure if it failed.
    // The device sends the next message no earlier than that, placed to the frame where it can.
    // Without a long message sent, or with a service that puts messages on the wire within
    // PutLong, the pause counts from the call (protocol::WaitMilliseconds).
    void Pause(int milliseconds);
    // Returns once the last long message has left, raising its failure if it failed; at once
    // with a service that puts messages on the wire within PutLong.
    void AwaitSent();
    // A paced send on a device that places each message itself: every message is handed over
    // at once, each to leave at least `milliseconds` after the one before it; `sent(n)` is
    // called (if set) as soon as the first n have surely left. Returns once the last one has,
    // without the pause after it. A message that could not surely leave stops the run there: the
    // ones after it are not sent, and its failure is raised once every message of the run is
    // back. False, with nothing sent, from a device that does not pace by itself (and on a port
    // that is not open): the caller then sends the messages one at a time with Pause between.
    bool PutPacedRun(std::span<const protocol::ConverterMessage> messages, int milliseconds,
                     const std::function<void(std::size_t sent)>& sent);

    // Receives the text of a long message that was reported failed while no call of the port
    // was waiting for it. Without a handler the failure waits for the next call.
    std::function<void(const std::string& text)> OnSendFailure;

    // Called after each completed long message has been released; receives the port.
    std::function<void(TMidiOutput*)> Onmidioutput;

    // From now on `watch` (null: nobody) hears of every message handed to the port and of its
    // outcome. It must outlive the port or be unset first.
    void SetWatch(OutputWatch* watch) { watch_ = watch; }

    // Handles the done notices that have arrived (what Qt's event loop does when it runs).
    std::size_t ProcessNotices();
    // Long messages handed to the service whose done notice has not been handled yet.
    [[nodiscard]] std::size_t PendingLongMessages() const { return pending_.size(); }
    [[nodiscard]] bool HasCallbackContext() const { return context_ != nullptr; }

private:
    [[noreturn]] void Raise(MMRESULT error);
    // The device's name from its capabilities; a refused query is raised with its text.
    std::string QueryDeviceName(std::int64_t id);
    void HandleNotice(const Notice& notice);
    // Handles done notices until at most `limit` long messages are outstanding or the timeout
    // passes; true when the limit was reached.
    bool DrainUntil(std::size_t limit, std::chrono::milliseconds timeout);
    // Raises the failure of a long message reported since the last call, if any.
    void RaiseReportedFailure();
    // PutLong without the checks of a call: the copy, which stays pending until its done notice.
    // `held` turns true once the service holds it: its done notice then tells the watch.
    const TMyMidiHdr* HandOver(const std::uint8_t* bytes, std::uint16_t length,
                               std::uint64_t watched, bool& held);
    // Handles done notices until `copy` has been released or the deadline passes.
    bool AwaitReleased(const TMyMidiHdr* copy, std::chrono::steady_clock::time_point deadline);
    // Handles done notices until `done()` holds (true) or the deadline passes (false).
    template <typename Done>
    bool HandleNoticesUntil(Done done, std::chrono::steady_clock::time_point deadline);
    // The watch told of a message handed to the port (0 without a watch), and of its outcome.
    std::uint64_t TellHanded(std::span<const std::uint8_t> bytes);
    void TellSettled(std::uint64_t message, MMRESULT result, const std::string& text);

    MidiService& service_;
    std::unique_ptr<NoticeWindow> notices_;
    int deviceId_ = 0;
    HMIDIOUT handle_ = kNoMidiOut;
    PortState state_ = kPortClosed;
    std::unique_ptr<CallbackContext> context_;
    std::uint16_t lastResult_ = 0;
    std::string productName_;
    bool loading_ = false;
    std::unordered_map<const TMyMidiHdr*, std::unique_ptr<TMyMidiHdr>> pending_;
    MMRESULT reportedFailure_ = MMSYSERR_NOERROR;
    int calls_ = 0; // calls of the port under way that raise reported failures themselves
    OutputWatch* watch_ = nullptr;
    // The watch's number of each long message the service holds, settled by its done report.
    std::unordered_map<const TMyMidiHdr*, std::uint64_t> watched_;
};

} // namespace zelton::midi
