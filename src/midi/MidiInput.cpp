/*
 * Runs one MIDI input device as a port through the MidiService it was given, while the shared
 * MidiCallback stores incoming messages in an EventBuffer on the service's thread. A
 * CallbackContext links that callback to the port's event buffer and NoticeWindow. Notices reach
 * HandleNotice only when the port's thread calls ProcessNotices, which turns them into the
 * OnMidiInput and OnOverflow handlers. Device and receive-buffer settings may change only while
 * the port is closed. Long messages land in numbered receive buffers that the device writes into,
 * so a device that cannot be closed has every block it may still reach abandoned rather than
 * freed.
 */
#include "midi/MidiInput.h"

#include "midi/Abandon.h"
#include "midi/CallbackContext.h"
#include "midi/ErrorText.h"
#include "midi/MidiCallback.h"
#include "midi/NoticeWindow.h"
#include "midi/PortTexts.h"

#include <algorithm>

namespace zelton::midi {

namespace {

constexpr auto kHeaderSize = static_cast<std::uint32_t>(sizeof(MIDIHDR));

} // namespace

// With FirstQuery::AtConstruction, a failing capabilities query makes construction throw before
// any notice window exists.
TMidiInput::TMidiInput(MidiService& service, FirstQuery firstQuery) : service_(service) {
    if (firstQuery == FirstQuery::AtConstruction) {
        SelectFirstDevice();
    }
    notices_ = std::make_unique<NoticeWindow>(
        kNoticeCapacity, [this](const Notice& notice) { HandleNotice(notice); });
    state_ = kPortClosed;
}

void TMidiInput::SelectFirstDevice() {
    // A machine without an input device still gets a port: it names no device and stays closed,
    // so the program keeps working for output.
    const std::uint32_t count = service_.midiInGetNumDevs();
    if (count > 0) {
        SelectDevice(0, count);
    }
}

TMidiInput::~TMidiInput() {
    if (state_ == kPortOpen) {
        try {
            Close();
        } catch (const std::exception&) {
            // A step failed; what is left is shut down below.
        }
    }
    // A handle is still set here when Close threw part-way or an earlier shut-down failed. If the
    // device still refuses to close, its memory is abandoned rather than freed.
    if (handle_ != kNoMidiIn && ShutDownQuietly() != MMSYSERR_NOERROR) {
        AbandonDeviceMemory();
    }
}

int TMidiInput::DeviceID() const {
    return deviceId_;
}

const std::string& TMidiInput::ProductName() const {
    return productName_;
}

PortState TMidiInput::State() const {
    return state_;
}

std::string TMidiInput::ErrorText(MMRESULT error) const {
    return midi::ErrorText(service_, PortDirection::Input, error);
}

void TMidiInput::Raise(MMRESULT error) {
    throw EMidiInputError(ErrorText(error));
}

void TMidiInput::Check(MMRESULT result) {
    // error_ records every checked result, success included, keeping only its low 16 bits.
    error_ = static_cast<std::uint16_t>(result);
    if (result != MMSYSERR_NOERROR) {
        Raise(result);
    }
}

void TMidiInput::SetDeviceID(int id) {
    if (state_ == kPortOpen) {
        throw EMidiInputError(kTextDeviceIdWhileOpen);
    }
    SelectDevice(id, service_.midiInGetNumDevs());
}

void TMidiInput::SelectDevice(int id, std::uint32_t count) {
    // Unsigned: a negative number is never below the count.
    if (!(static_cast<std::uint32_t>(id) < count)) {
        throw EMidiInputError(kTextInvalidDeviceId);
    }
    // The id is stored before the capabilities query, so a failing query leaves the new id beside
    // the old product name.
    deviceId_ = static_cast<std::uint16_t>(id);
    MIDIINCAPS caps;
    Check(service_.midiInGetDevCaps(deviceId_, &caps, static_cast<std::uint32_t>(sizeof caps)));
    // Forcing the last character to a terminator keeps a name that fills the whole array within
    // it.
    caps.szPname.back() = '\0';
    productName_ = caps.szPname.data();
}

void TMidiInput::SetProductName(const std::string& name) {
    if (state_ == kPortOpen) {
        throw EMidiInputError(kTextProductNameWhileOpen);
    }
    if (loading_) {
        return;
    }
    const std::uint32_t count = service_.midiInGetNumDevs();
    // Devices are searched in id order and the first exact, case-sensitive match wins; SetDeviceID
    // then queries that device again.
    for (std::uint32_t id = 0; id < count; ++id) {
        MIDIINCAPS caps;
        Check(service_.midiInGetDevCaps(id, &caps, static_cast<std::uint32_t>(sizeof caps)));
        caps.szPname.back() = '\0';
        if (name == caps.szPname.data()) {
            productName_ = name;
            SetDeviceID(static_cast<int>(id));
            return;
        }
    }
    // A name no device has is refused even when it is the name already shown.
    throw EMidiInputError(InputNotInstalledText(name));
}

void TMidiInput::SetSysexBufferSize(std::uint16_t size) {
    if (state_ == kPortOpen) {
        throw EMidiInputError(kTextSysexBufferSizeWhileOpen);
    }
    sysexBufferSize_ = size;
}

void TMidiInput::SetSysexBufferCount(std::uint16_t count) {
    if (state_ == kPortOpen) {
        throw EMidiInputError(kTextSysexBufferCountWhileOpen);
    }
    sysexBufferCount_ = count;
}

void TMidiInput::SetSysexOnly(bool sysexOnly) {
    sysexOnly_ = sysexOnly;
    // The callback reads this flag with relaxed order, so a message already being handled may
    // still see the old value.
    if (context_) {
        context_->sysexOnly.store(sysexOnly, std::memory_order_relaxed);
    }
}

void TMidiInput::Open() {
    if (state_ == kPortOpen) {
        return; // opening again would leave the open device without a port that closes it
    }
    // A device left open by a Close that failed part-way still uses the buffers; finish it first.
    if (handle_ != kNoMidiIn) {
        // If the left-over device still will not close, Open returns without throwing, leaving
        // only the code in error_.
        const MMRESULT result = ShutDownQuietly();
        if (result != MMSYSERR_NOERROR) {
            error_ = static_cast<std::uint16_t>(result);
            return;
        }
    }
    try {
        if (!eventBuffer_) {
            eventBuffer_ = EventBuffer::Create(capacity_); // the port goes on without one
        }
        // Close keeps the context, so every Open after the first hands the service the same
        // address.
        if (!context_) {
            context_ = std::make_unique<CallbackContext>();
        }
        // A null event buffer here makes the callback drop every input message.
        context_->eventBuffer = eventBuffer_.get();
        context_->noticeWindow = notices_.get();
        context_->sysexOnly.store(sysexOnly_, std::memory_order_relaxed);
        HMIDIIN handle = kNoMidiIn;
        Check(service_.midiInOpen(&handle, deviceId_, &MidiCallback,
                                  reinterpret_cast<std::uintptr_t>(context_.get()),
                                  CALLBACK_FUNCTION));
        // handle_ is set only after a successful open, so the catch below can tell whether a
        // device needs closing.
        handle_ = handle;
        CreateSysexBuffers();
        AddSysexBuffers();
        // Open swallows any std::exception. A failure shows only as State() still closed, with
        // error_ holding the last checked code.
        state_ = kPortOpen;
    } catch (const std::exception&) {
        // The device may already be open: close it before the memory it calls into goes.
        if (handle_ != kNoMidiIn && ShutDownQuietly() != MMSYSERR_NOERROR) {
            AbandonDeviceMemory();
            // The old notice window was abandoned with the rest, so a new one is made for the port
            // to go on working.
            notices_ = std::make_unique<NoticeWindow>(
                kNoticeCapacity, [this](const Notice& notice) { HandleNotice(notice); });
            return;
        }
        // The device is closed now and nothing calls back, so the buffers and the context can be
        // freed; the next Open makes a new context.
        receiveBuffers_.clear();
        eventBuffer_.reset();
        context_.reset();
    }
}

void TMidiInput::CreateSysexBuffers() {
    if (sysexBufferCount_ == 0 || sysexBufferSize_ == 0 || handle_ == kNoMidiIn) {
        return;
    }
    receiveBuffers_.clear();
    receiveBuffers_.reserve(sysexBufferCount_); // no allocation between prepare and keeping
    for (std::uint16_t i = 0; i < sysexBufferCount_; ++i) {
        auto buffer = std::make_unique<TMyMidiHdr>(sysexBufferSize_);
        // Numbers start at 1 so that header 0 in a record means no buffer; LongData maps number n
        // back to index n-1.
        buffer->SetNumber(static_cast<std::uint32_t>(i) + 1);
        // dwUser holds the owner's address. Each buffer is held by a unique_ptr, so that address
        // stays fixed when the vector moves its pointers.
        buffer->Header()->dwUser = reinterpret_cast<std::uintptr_t>(buffer.get());
        Check(service_.midiInPrepareHeader(handle_, buffer->Header(), kHeaderSize));
        // A buffer whose prepare fails is destroyed unkept; the ones already kept are unprepared
        // by the shut-down in Open's catch.
        receiveBuffers_.push_back(std::move(buffer));
    }
}

void TMidiInput::AddSysexBuffers() {
    for (const auto& buffer : receiveBuffers_) {
        // A failure leaves the remaining buffers prepared but not queued, for the catch in Open to
        // shut down.
        Check(service_.midiInAddBuffer(handle_, buffer->Header(), kHeaderSize));
    }
}

void TMidiInput::ReleaseSysexBuffers() {
    // released counts the buffers unprepared from the front. On failure exactly those are erased,
    // so a later shut-down unprepares only the rest.
    std::size_t released = 0;
    try {
        for (; released < receiveBuffers_.size(); ++released) {
            Check(service_.midiInUnprepareHeader(handle_, receiveBuffers_[released]->Header(),
                                                 kHeaderSize));
        }
    } catch (...) {
        // Those already unprepared go; the rest stay for a later shut-down.
        receiveBuffers_.erase(receiveBuffers_.begin(),
                              receiveBuffers_.begin() + static_cast<std::ptrdiff_t>(released));
        throw;
    }
    receiveBuffers_.clear();
}

void TMidiInput::Start() {
    if (state_ != kPortOpen) {
        return;
    }
    Check(service_.midiInStart(handle_));
}

void TMidiInput::Close() {
    if (state_ != kPortOpen) {
        return;
    }
    // Closed first: the notices of the returned buffers, and any still queued, reach no handler.
    state_ = kPortClosed;
    // Reset hands every queued receive buffer back so it can be unprepared. A throw here leaves
    // the port closed with its handle kept, and the destructor or the next Open shuts it down
    // quietly.
    Check(service_.midiInReset(handle_));
    ReleaseSysexBuffers();
    Check(service_.midiInClose(handle_));
    handle_ = kNoMidiIn;
    // The context stays for the next Open but must not point at the event buffer once that is
    // freed.
    context_->eventBuffer = nullptr;
    eventBuffer_.reset();
}

MMRESULT TMidiInput::ShutDownQuietly() {
    // Each step is tried whatever the one before gave; only the close decides.
    static_cast<void>(service_.midiInReset(handle_));
    for (const auto& buffer : receiveBuffers_) {
        static_cast<void>(service_.midiInUnprepareHeader(handle_, buffer->Header(), kHeaderSize));
    }
    const MMRESULT closed = service_.midiInClose(handle_);
    // On a failed close nothing is released: handle_ and all buffers stay for the caller to
    // abandon or to retry.
    if (closed != MMSYSERR_NOERROR) {
        return closed;
    }
    handle_ = kNoMidiIn;
    receiveBuffers_.clear();
    if (context_) {
        context_->eventBuffer = nullptr;
    }
    eventBuffer_.reset();
    return MMSYSERR_NOERROR;
}

// Releases without freeing everything the device or the callback may reach, and leaves the port
// closed with no handle.
void TMidiInput::AbandonDeviceMemory() {
    notices_->Detach();
    Abandon(notices_);
    Abandon(context_);
    Abandon(eventBuffer_);
    for (auto& buffer : receiveBuffers_) {
        Abandon(buffer);
    }
    receiveBuffers_.clear();
    handle_ = kNoMidiIn;
    state_ = kPortClosed;
}

std::uint16_t TMidiInput::MessageCount() const {
    // Zero while closed, even if records remain.
    if (state_ != kPortOpen || !eventBuffer_) {
        return 0;
    }
    return eventBuffer_->EventCount();
}

MIDIINDROPPED TMidiInput::Dropped() const {
    MIDIINDROPPED dropped;
    if (state_ != kPortOpen ||
        service_.midiInGetDropped(handle_, &dropped, sizeof dropped) != MMSYSERR_NOERROR) {
        // An all-zero MIDIINDROPPED when the port is closed or the query fails.
        return {};
    }
    return dropped;
}

bool TMidiInput::ReadEvent(BufferedEvent& event) {
    if (state_ != kPortOpen || !eventBuffer_) {
        return false;
    }
    return eventBuffer_->PopEvent(event);
}

std::size_t TMidiInput::ProcessNotices() {
    return notices_->ProcessNotices();
}

void TMidiInput::HandleNotice(const Notice& notice) {
    switch (notice.number) {
    case kNoticeData:
        // Each stored record posts one notice, but an earlier handler call may already have read
        // this record, so the handler runs only while records remain.
        if (OnMidiInput && state_ == kPortOpen && MessageCount() > 0) {
            OnMidiInput(this);
        }
        break;
    case kNoticeOverflow:
        if (OnOverflow && state_ == kPortOpen) {
            OnOverflow(this);
        }
        break;
    default:
        break;
    }
}

std::span<const std::uint8_t> TMidiInput::LongData(const BufferedEvent& event) const {
    // Example: header 3 reads receiveBuffers_[2]. A 0, or a number past the buffers (Close clears
    // them), gives an empty span.
    if (event.header == 0 || event.header > receiveBuffers_.size()) {
        return {};
    }
    const TMyMidiHdr& buffer = *receiveBuffers_[event.header - 1];
    // The length is capped at the buffer's own size in case the recorded count exceeds it.
    const std::uint32_t recorded = buffer.Header()->dwBytesRecorded;
    return {buffer.Data(), std::min<std::size_t>(recorded, buffer.Length())};
}

} // namespace zelton::midi
