#include "midi/MidiOutput.h"

#include "midi/Abandon.h"
#include "midi/CallbackContext.h"
#include "midi/ErrorText.h"
#include "midi/MidiCallback.h"
#include "midi/NoticeWindow.h"
#include "midi/PortTexts.h"
#include "protocol/Pacing.h"
#include "protocol/ShortMessage.h"

#include <array>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace zelton::midi {

namespace {

constexpr auto kHeaderSize = static_cast<std::uint32_t>(sizeof(MIDIHDR));
// The end of a device-placed pause that is spun rather than slept: more than a sleep here
// oversleeps on a busy machine.
constexpr std::chrono::microseconds kPauseSpin{1000};

// Marks a call of the port under way: failures reported meanwhile are its to raise.
class CallUnderWay {
public:
    explicit CallUnderWay(int& calls) : calls_(calls) { ++calls_; }
    ~CallUnderWay() { --calls_; }
    CallUnderWay(const CallUnderWay&) = delete;
    CallUnderWay& operator=(const CallUnderWay&) = delete;

private:
    int& calls_;
};

} // namespace

TMidiOutput::TMidiOutput(MidiService& service)
    : service_(service),
      notices_(std::make_unique<NoticeWindow>(
          kNoticeCapacity, [this](const Notice& notice) { HandleNotice(notice); })) {}

TMidiOutput::~TMidiOutput() {
    if (state_ == kPortOpen) {
        try {
            Close();
        } catch (const std::exception&) {
            // Reported below by leaving things allocated; a destructor cannot raise.
        }
    }
    if (state_ == kPortOpen) {
        // The device would not close, so it may still report messages done into the context and
        // the notice window, and read the headers it holds. Leave those allocated rather than let
        // the service write into freed memory.
        notices_->Detach();
        Abandon(notices_);
        Abandon(context_);
        for (auto& entry : pending_) {
            Abandon(entry.second);
        }
    }
}

int TMidiOutput::DeviceID() const {
    return deviceId_;
}

const std::string& TMidiOutput::ProductName() const {
    return productName_;
}

PortState TMidiOutput::State() const {
    return state_;
}

std::string TMidiOutput::ErrorText(MMRESULT error) const {
    return midi::ErrorText(service_, PortDirection::Output, error);
}

void TMidiOutput::Raise(MMRESULT error) {
    throw EmidioutputError(ErrorText(error));
}

void TMidiOutput::SetDeviceID(int id) {
    if (state_ == kPortOpen) {
        throw EmidioutputError(kTextDeviceIdWhileOpen);
    }
    // Every negative number passes here: -1 is the mapper, and the service refuses the others.
    const auto count = static_cast<std::int64_t>(service_.midiOutGetNumDevs());
    if (!(id < count)) {
        throw EmidioutputError(kTextInvalidDeviceId);
    }
    deviceId_ = id;
    productName_ = QueryDeviceName(id);
}

std::string TMidiOutput::QueryDeviceName(std::int64_t id) {
    MIDIOUTCAPS caps;
    const MMRESULT result = service_.midiOutGetDevCaps(static_cast<std::uint32_t>(id), &caps,
                                                       static_cast<std::uint32_t>(sizeof caps));
    if (result != MMSYSERR_NOERROR) {
        lastResult_ = static_cast<std::uint16_t>(result);
        Raise(result);
    }
    caps.szPname.back() = '\0';
    return caps.szPname.data();
}

void TMidiOutput::SetProductName(const std::string& name) {
    if (state_ == kPortOpen) {
        throw EmidioutputError(kTextProductNameWhileOpen);
    }
    if (loading_) {
        return;
    }
    const auto count = static_cast<std::int64_t>(service_.midiOutGetNumDevs());
    std::optional<int> match;
    // The mapper (-1) is tried first, then the devices in their order; the first exact match wins.
    for (std::int64_t id = -1; id < count; ++id) {
        if (name == QueryDeviceName(id)) {
            productName_ = name;
            match = static_cast<int>(id);
            break;
        }
    }
    // A name no device has is refused even when it is the name already shown.
    if (!match) {
        throw EmidioutputError(OutputNotInstalledText(name));
    }
    SetDeviceID(*match);
}

bool TMidiOutput::Open() {
    if (state_ == kPortOpen) {
        // Opening again would leave the open device without a port that can close it.
        return false;
    }
    try {
        if (!context_) {
            context_ = std::make_unique<CallbackContext>();
        }
        context_->noticeWindow = notices_.get();
        HMIDIOUT handle = kNoMidiOut;
        const MMRESULT result = service_.midiOutOpen(
            &handle, static_cast<std::uint32_t>(deviceId_), &MidiCallback,
            reinterpret_cast<std::uintptr_t>(context_.get()), CALLBACK_FUNCTION);
        if (result != MMSYSERR_NOERROR) {
            lastResult_ = static_cast<std::uint16_t>(result);
            Raise(result);
        }
        handle_ = handle;
        state_ = kPortOpen;
        return true;
    } catch (const std::exception&) {
        // No device uses the context, so it can go.
        context_.reset();
        return false;
    }
}

bool TMidiOutput::Close() {
    bool closed = false;
    if (state_ == kPortOpen) {
        // A message still with the service would be lost, and the service refuses the close
        // while one is; give the outstanding ones time to go out and their copies to be released.
        DrainUntil(0, kDrainTimeout);
        const MMRESULT result = service_.midiOutClose(handle_);
        if (result != MMSYSERR_NOERROR) {
            lastResult_ = static_cast<std::uint16_t>(result);
            Raise(result);
        }
        closed = true;
    }
    handle_ = kNoMidiOut;
    state_ = kPortClosed;
    return closed;
}

void TMidiOutput::PutMidiEvent(const MidiEvent& event) {
    if (state_ != kPortOpen) {
        throw EmidioutputError(kTextOutputNotOpen);
    }
    if (event.sysex == nullptr) {
        PutShort(event.status, event.data1, event.data2);
    } else {
        PutLong(event.sysex, event.sysexLength);
    }
}

void TMidiOutput::PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const CallUnderWay call(calls_);
    const std::array<std::uint8_t, 3> bytes = {status, data1, data2};
    // What the status puts on the wire; a status of no short message is shown whole.
    const int length = protocol::ShortMessageLength(status);
    const std::uint64_t watched = TellHanded(
        std::span(bytes).first(length > 0 ? static_cast<std::size_t>(length) : bytes.size()));
    try {
        RaiseReportedFailure();
        const MMRESULT result =
            service_.midiOutShortMsg(handle_, protocol::PackShortMessage(status, data1, data2));
        if (result != MMSYSERR_NOERROR) {
            lastResult_ = static_cast<std::uint16_t>(result);
            Raise(result);
        }
    } catch (const EmidioutputError& error) {
        TellSettled(watched, lastResult_ != 0 ? lastResult_ : MMSYSERR_ERROR, error.what());
        throw;
    }
    TellSettled(watched, MMSYSERR_NOERROR, {});
}

void TMidiOutput::PutLong(const std::uint8_t* bytes, std::uint16_t length) {
    const CallUnderWay call(calls_);
    const std::uint64_t watched =
        TellHanded(bytes != nullptr ? std::span(bytes, length) : std::span<const std::uint8_t>());
    // Once the service holds the message, its done report tells what became of it.
    bool held = false;
    try {
        RaiseReportedFailure();
        static_cast<void>(HandOver(bytes, length, watched, held));
    } catch (const EmidioutputError& error) {
        if (!held) {
            TellSettled(watched, lastResult_ != 0 ? lastResult_ : MMSYSERR_ERROR, error.what());
        }
        throw;
    }
}

const TMyMidiHdr* TMidiOutput::HandOver(const std::uint8_t* bytes, std::uint16_t length,
                                        std::uint64_t watched, bool& held) {
    if (bytes == nullptr && length > 0) {
        lastResult_ = static_cast<std::uint16_t>(MMSYSERR_INVALPARAM);
        Raise(MMSYSERR_INVALPARAM);
    }
    // Every outstanding message posts one done notice; keep them within what the ring holds.
    if (pending_.size() >= kNoticeCapacity && !DrainUntil(kNoticeCapacity - 1, kDrainTimeout)) {
        lastResult_ = static_cast<std::uint16_t>(MIDIERR_NOTREADY);
        Raise(MIDIERR_NOTREADY);
    }
    auto owned = std::make_unique<TMyMidiHdr>(length);
    TMyMidiHdr* copy = owned.get();
    if (length > 0) {
        std::memcpy(copy->Data(), bytes, length);
    }
    MIDIHDR* header = copy->Header(); // null for a length of 0: the service refuses it
    if (header != nullptr) {
        header->dwUser = reinterpret_cast<std::uintptr_t>(copy);
    }
    // Kept before the service sees it, so a done notice always finds its owner; a header whose
    // preparation or sending fails is released again here, since no done notice will come.
    pending_.emplace(copy, std::move(owned));
    if (watched != 0) {
        watched_.emplace(copy, watched);
    }
    MMRESULT result = service_.midiOutPrepareHeader(handle_, header, kHeaderSize);
    if (result == MMSYSERR_NOERROR) {
        result = service_.midiOutLongMsg(handle_, header, kHeaderSize);
        if (result == MIDIERR_WIRETIMEOUT) {
            // The device still holds the message and reports it done once it went out; the copy
            // stays until then, and the caller learns that it is late.
            held = true;
            lastResult_ = static_cast<std::uint16_t>(result);
            Raise(result);
        }
        if (result != MMSYSERR_NOERROR) {
            static_cast<void>(service_.midiOutUnprepareHeader(handle_, header, kHeaderSize));
        }
    }
    if (result != MMSYSERR_NOERROR) {
        pending_.erase(copy);
        watched_.erase(copy);
        lastResult_ = static_cast<std::uint16_t>(result);
        Raise(result);
    }
    held = true;
    return copy;
}

bool TMidiOutput::PutPacedRun(std::span<const protocol::ConverterMessage> messages,
                              int milliseconds, const std::function<void(std::size_t)>& sent) {
    if (state_ != kPortOpen || messages.empty()) {
        return false;
    }
    const CallUnderWay call(calls_);
    notices_->ProcessNotices();
    RaiseReportedFailure();
    MIDIPACE begin;
    begin.mode = MIDIPACE::Mode::BeginRun;
    const auto pause = static_cast<std::uint32_t>(milliseconds) * 1000U;
    const MMRESULT began = service_.midiOutPause(handle_, pause, &begin);
    if (began == MMSYSERR_NOTSUPPORTED) {
        return false;
    }
    if (began != MMSYSERR_NOERROR) {
        lastResult_ = static_cast<std::uint16_t>(began);
        Raise(began);
    }
    std::vector<const TMyMidiHdr*> run;
    // Every message of the run is back before its failure is raised, so that the ones not sent
    // after it never reach the failure handler on their own.
    const auto awaitRest = [&](std::size_t from) {
        const auto deadline = std::chrono::steady_clock::now() + kDrainTimeout;
        for (std::size_t i = from; i < run.size(); ++i) {
            static_cast<void>(AwaitReleased(run[i], deadline));
        }
    };
    {
        struct RunEnds {
            MidiService& service;
            HMIDIOUT handle;
            ~RunEnds() {
                MIDIPACE end;
                end.mode = MIDIPACE::Mode::EndRun;
                static_cast<void>(service.midiOutPause(handle, 0, &end)); // never fails
            }
        } ends{service_, handle_};
        try {
            for (const protocol::ConverterMessage& message : messages) {
                const std::uint64_t watched = TellHanded(message);
                bool held = false;
                try {
                    run.push_back(HandOver(
                        message.data(), static_cast<std::uint16_t>(message.size()), watched, held));
                } catch (const EmidioutputError& error) {
                    if (!held) {
                        TellSettled(watched, lastResult_ != 0 ? lastResult_ : MMSYSERR_ERROR,
                                    error.what());
                    }
                    throw;
                }
            }
        } catch (const EmidioutputError&) {
            awaitRest(0);
            throw;
        }
    }
    for (std::size_t i = 0; i < run.size(); ++i) {
        // Each message leaves within a pause and a period of the one before it, or fails.
        if (!AwaitReleased(run[i], std::chrono::steady_clock::now() + kWireWait)) {
            lastResult_ = static_cast<std::uint16_t>(MIDIERR_WIRETIMEOUT);
            Raise(MIDIERR_WIRETIMEOUT);
        }
        if (reportedFailure_ != MMSYSERR_NOERROR) {
            awaitRest(i + 1);
            RaiseReportedFailure();
        }
        if (sent) {
            sent(i + 1);
        }
    }
    return true;
}

template <typename Done>
bool TMidiOutput::HandleNoticesUntil(Done done, std::chrono::steady_clock::time_point deadline) {
    notices_->ProcessNotices();
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (notices_->WaitForNotice(left)) {
            notices_->ProcessNotices();
        }
    }
    return true;
}

bool TMidiOutput::AwaitReleased(const TMyMidiHdr* copy,
                                std::chrono::steady_clock::time_point deadline) {
    return HandleNoticesUntil([&] { return !pending_.contains(copy); }, deadline);
}

void TMidiOutput::Pause(int milliseconds) {
    const CallUnderWay call(calls_);
    notices_->ProcessNotices();
    RaiseReportedFailure();
    MIDIPACE pace;
    const MMRESULT result =
        state_ == kPortOpen ? service_.midiOutPause(
                                  handle_, static_cast<std::uint32_t>(milliseconds) * 1000U, &pace)
                            : MMSYSERR_NOTSUPPORTED;
    // The done reports of what was judged meanwhile are posted by now.
    notices_->ProcessNotices();
    RaiseReportedFailure();
    if (result == MMSYSERR_NOTSUPPORTED) {
        protocol::WaitMilliseconds(milliseconds);
        return;
    }
    if (result != MMSYSERR_NOERROR) {
        lastResult_ = static_cast<std::uint16_t>(result);
        Raise(result);
    }
    // The device places the next message itself; it only has to be handed over in time. Most of
    // the wait is slept, leaving the processor to the MIDI system's own threads; its end is
    // spun, as a sleep may oversleep.
    const auto until = pace.left + std::chrono::milliseconds(milliseconds) - pace.lead;
    std::this_thread::sleep_until(until - kPauseSpin);
    while (std::chrono::steady_clock::now() < until) {
    }
}

void TMidiOutput::AwaitSent() {
    const CallUnderWay call(calls_);
    RaiseReportedFailure();
    MIDIPACE pace;
    const MMRESULT result =
        state_ == kPortOpen ? service_.midiOutPause(handle_, 0, &pace) : MMSYSERR_NOTSUPPORTED;
    if (result == MMSYSERR_NOTSUPPORTED) {
        return;
    }
    notices_->ProcessNotices();
    RaiseReportedFailure();
    if (result != MMSYSERR_NOERROR) {
        lastResult_ = static_cast<std::uint16_t>(result);
        Raise(result);
    }
}

void TMidiOutput::RaiseReportedFailure() {
    const MMRESULT failure = std::exchange(reportedFailure_, MMSYSERR_NOERROR);
    if (failure != MMSYSERR_NOERROR) {
        lastResult_ = static_cast<std::uint16_t>(failure);
        Raise(failure);
    }
}

std::uint64_t TMidiOutput::TellHanded(std::span<const std::uint8_t> bytes) {
    return watch_ != nullptr ? watch_->Handed(bytes, productName_) : 0;
}

void TMidiOutput::TellSettled(std::uint64_t message, MMRESULT result, const std::string& text) {
    if (watch_ != nullptr && message != 0) {
        watch_->Settled(message, result, text);
    }
}

std::size_t TMidiOutput::ProcessNotices() {
    return notices_->ProcessNotices();
}

void TMidiOutput::HandleNotice(const Notice& notice) {
    if (notice.number != kNoticeDone) {
        return;
    }
    auto* header = reinterpret_cast<MIDIHDR*>(notice.param);
    const auto found = pending_.find(TMyMidiHdr::Owner(header));
    if (found == pending_.end()) {
        return; // not a header of this port
    }
    const MMRESULT result = header->dwResult;
    static_cast<void>(service_.midiOutUnprepareHeader(handle_, header, kHeaderSize));
    const auto watched = watched_.find(found->first);
    pending_.erase(found);
    if (watched != watched_.end()) {
        TellSettled(watched->second, result, result != MMSYSERR_NOERROR ? ErrorText(result) : "");
        watched_.erase(watched);
    }
    // A message of a paced run left unsent after one that failed says nothing new: that one's
    // failure is reported.
    if (result != MMSYSERR_NOERROR && result != MIDIERR_NOTSENT) {
        // The message may not have reached the device: a failed send, never a sent one.
        if (calls_ == 0 && OnSendFailure) {
            lastResult_ = static_cast<std::uint16_t>(result);
            OnSendFailure(ErrorText(result));
        } else if (reportedFailure_ == MMSYSERR_NOERROR) {
            reportedFailure_ = result;
        }
    }
    if (Onmidioutput) {
        Onmidioutput(this);
    }
}

bool TMidiOutput::DrainUntil(std::size_t limit, std::chrono::milliseconds timeout) {
    return HandleNoticesUntil([&] { return pending_.size() <= limit; },
                              std::chrono::steady_clock::now() + timeout);
}

} // namespace zelton::midi
