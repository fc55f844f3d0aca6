#pragma once
// One MIDI input device of a MidiService. While it is open and started, the service's thread
// calls MidiCallback for every incoming message; the callback drops Timing Clock and Active
// Sensing (and short messages when SysexOnly is set), stores a 12-byte record in the port's
// EventBuffer and posts a notice, which the port handles on its own thread (Qt's event loop, or
// ProcessNotices) by calling OnMidiInput or OnOverflow. System Exclusive messages land in the
// receive buffers that Open hands to the device; each is given once.
//
// Everything here runs on the thread that created the port; only MidiCallback runs elsewhere.
// Create the port after the QCoreApplication/QApplication, so that Qt's event loop handles its
// notices (or call ProcessNotices).

#include "midi/EventBuffer.h"
#include "midi/MidiErrors.h"
#include "midi/MidiService.h"
#include "midi/PortState.h"
#include "midi/TMyMidiHdr.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zelton::midi {

class NoticeWindow;
struct CallbackContext;
struct Notice;

class TMidiInput {
public:
    static constexpr std::uint16_t kDefaultCapacity = 1024;
    static constexpr std::uint16_t kDefaultSysexBufferSize = 4096;
    static constexpr std::uint16_t kDefaultSysexBufferCount = 16;
    // Notices the port can hold unhandled: every record of a full default buffer, and a burst of
    // overflow notices after it. Notices beyond that are dropped (the records are not).
    static constexpr std::size_t kNoticeCapacity = 4096;

    // When the port first asks the service for its devices.
    enum class FirstQuery {
        AtConstruction, // the constructor selects device 0
        Later,          // SelectFirstDevice does, so that making the port asks the service nothing
    };

    // Selects device 0 and takes its name (see SelectFirstDevice), unless told to wait.
    explicit TMidiInput(MidiService& service, FirstQuery firstQuery = FirstQuery::AtConstruction);
    // Selects device 0 and takes its name. On a service without input devices the port names no
    // device and stays closed (Open then fails with the service's code). Throws EMidiInputError
    // when device 0 cannot be queried.
    void SelectFirstDevice();
    // Closes the device if the port still holds one.
    ~TMidiInput();
    TMidiInput(const TMidiInput&) = delete;
    TMidiInput& operator=(const TMidiInput&) = delete;

    [[nodiscard]] int DeviceID() const;
    // Throws EMidiInputError: while open, when not below the device count (negative numbers
    // included), or with the service's text when the device cannot be queried.
    void SetDeviceID(int id);
    [[nodiscard]] const std::string& ProductName() const;
    // Selects the first device whose name is exactly this one; throws EMidiInputError while open
    // or when no input device has the name.
    void SetProductName(const std::string& name);
    [[nodiscard]] PortState State() const;

    // While a window restores its stored description, assigned product names are ignored.
    void SetLoading(bool loading) { loading_ = loading; }
    [[nodiscard]] bool Loading() const { return loading_; }

    // The service's text for a result code ("Specified error number is out of range" when it has
    // none), as the port's errors carry it.
    [[nodiscard]] std::string ErrorText(MMRESULT error) const;

    // Result of the last service call the port made; 0 = success.
    [[nodiscard]] std::uint16_t Error() const { return error_; }

    // Receive buffers that the next Open prepares; throw EMidiInputError while open.
    [[nodiscard]] std::uint16_t SysexBufferSize() const { return sysexBufferSize_; }
    void SetSysexBufferSize(std::uint16_t size);
    [[nodiscard]] std::uint16_t SysexBufferCount() const { return sysexBufferCount_; }
    void SetSysexBufferCount(std::uint16_t count);
    // Accepted in every state; a running device drops short messages from its next message on.
    [[nodiscard]] bool SysexOnly() const { return sysexOnly_; }
    void SetSysexOnly(bool sysexOnly);
    // Records of the event buffer that the next Open allocates. 0 or more than
    // EventBuffer::kMaxCapacity gives no buffer: the port then opens, stores nothing and posts
    // no notice.
    [[nodiscard]] std::uint16_t Capacity() const { return capacity_; }
    void SetCapacity(std::uint16_t capacity) { capacity_ = capacity; }

    // Never throws: when any step fails the port stays closed, holds neither event buffer nor
    // callback context, and Error() holds the code. On a port that is already open it does
    // nothing.
    void Open();
    // Starts delivery on an open port (timestamps count from here); nothing on another.
    // Throws EMidiInputError with the service's text.
    void Start();
    // Stops and closes an open port, discarding what was buffered; nothing on another. Throws
    // EMidiInputError at a failing step, the port already counting as closed.
    void Close();
    // Records stored and not yet read; 0 on a port that is not open.
    [[nodiscard]] std::uint16_t MessageCount() const;
    // What the device dropped since it was opened rather than hand on something that was not a
    // whole message; nothing on a port that is not open.
    [[nodiscard]] MIDIINDROPPED Dropped() const;
    // Takes the oldest stored record out of the event buffer, which frees its place for the next
    // message. False on a port that is not open or has nothing stored.
    bool ReadEvent(BufferedEvent& event);

    // Called on the port's thread after a record was stored, and after a message was lost
    // because the buffer was full. Each receives the port.
    std::function<void(TMidiInput*)> OnMidiInput;
    std::function<void(TMidiInput*)> OnOverflow;

    // Handles the notices that have arrived (what Qt's event loop does when it runs).
    std::size_t ProcessNotices();

    // The event buffer while open (null otherwise, or when none could be allocated).
    [[nodiscard]] const EventBuffer* Buffer() const { return eventBuffer_.get(); }
    // The bytes a long-message record refers to (empty for a short message or an unknown buffer).
    [[nodiscard]] std::span<const std::uint8_t> LongData(const BufferedEvent& event) const;
    [[nodiscard]] std::size_t ReceiveBufferCount() const { return receiveBuffers_.size(); }
    [[nodiscard]] bool HasCallbackContext() const { return context_ != nullptr; }

private:
    [[noreturn]] void Raise(MMRESULT error);
    // Stores the result in Error() and raises it when it is a failure.
    void Check(MMRESULT result);
    // The DeviceID write after its open check, with the device count already asked for.
    void SelectDevice(int id, std::uint32_t count);
    void CreateSysexBuffers();
    void AddSysexBuffers();
    void ReleaseSysexBuffers();
    void HandleNotice(const Notice& notice);
    // Stops and closes the device without raising; returns the close's result. When the device
    // would not close it may still call back, and nothing it uses may be released.
    MMRESULT ShutDownQuietly();
    // Gives up what a device that would not close may still use: it stays allocated (notice
    // window included, so the port has none afterwards until it makes a new one).
    void AbandonDeviceMemory();

    MidiService& service_;
    std::unique_ptr<NoticeWindow> notices_;
    std::uint16_t deviceId_ = 0;
    HMIDIIN handle_ = kNoMidiIn;
    PortState state_ = kPortCreating;
    std::uint16_t error_ = 0;
    bool sysexOnly_ = false;
    std::string productName_;
    std::uint16_t capacity_ = kDefaultCapacity;
    std::unique_ptr<EventBuffer> eventBuffer_;
    std::uint16_t sysexBufferSize_ = kDefaultSysexBufferSize;
    std::uint16_t sysexBufferCount_ = kDefaultSysexBufferCount;
    std::vector<std::unique_ptr<TMyMidiHdr>> receiveBuffers_;
    std::unique_ptr<CallbackContext> context_;
    bool loading_ = false;
};

} // namespace zelton::midi
