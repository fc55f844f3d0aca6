/*
 * Turns RtMidi's failures into result codes without text reaching the terminal. ALSA and JACK
 * diagnostics go to handlers that do nothing, std::cerr is muted while RtMidi's constructors run,
 * and reports from RtMidi's error callback are kept in an ErrorSink. OpenByName combines these: it
 * finds a port by its listed name, opens it, and ranks any exception, report or port left closed
 * into one code.
 */
#include "midi/rtmidi/RtMidiErrors.h"

#include <alsa/asoundlib.h>
#include <iostream>
#include <jack/jack.h>

namespace zelton::midi::rtmidi {

namespace {

// Input goes to our callback, never to RtMidi's own queue.
constexpr unsigned int kInputQueueLimit = 1;

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

class MuteStandardError {
public:
    // A null buffer makes writes to std::cerr set badbit and print nothing, from any thread while
    // the guard lives. The destructor restores the buffer and clears the flags so later output
    // works again.
    MuteStandardError() : saved_(std::cerr.rdbuf(nullptr)) {}
    ~MuteStandardError() {
        std::cerr.rdbuf(saved_);
        std::cerr.clear();
    }
    MuteStandardError(const MuteStandardError&) = delete;
    MuteStandardError& operator=(const MuteStandardError&) = delete;

private:
    std::streambuf* saved_;
};

} // namespace

void SilenceLibraries() {
    static std::once_flag once;
    // call_once installs the handlers exactly once even when several threads call this first; they
    // stay for the rest of the process.
    std::call_once(once, [] {
        snd_lib_error_set_handler(&IgnoreAlsaMessage);
        jack_set_error_function(&IgnoreJackMessage);
        jack_set_info_function(&IgnoreJackMessage);
    });
}

void ErrorSink::Report(RtMidiError::Type type, const std::string& /*text*/, void* self) {
    static_cast<ErrorSink*>(self)->Store(type);
}

void ErrorSink::Clear() {
    std::lock_guard lock(mutex_);
    reported_.reset();
}

std::optional<RtMidiError::Type> ErrorSink::Take() {
    std::lock_guard lock(mutex_);
    auto reported = reported_;
    reported_.reset();
    return reported;
}

// The first report is kept unless it is a warning and an error follows. For example, WARNING then
// INVALID_DEVICE keeps INVALID_DEVICE, and INVALID_DEVICE then MEMORY_ERROR keeps INVALID_DEVICE.
void ErrorSink::Store(RtMidiError::Type type) {
    std::lock_guard lock(mutex_);
    if (!reported_ || (IsWarning(*reported_) && !IsWarning(type))) {
        reported_ = type;
    }
}

bool IsWarning(RtMidiError::Type type) {
    return type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
}

// Any type not listed, warnings among them, becomes MMSYSERR_ERROR; callers that must not fail on
// a warning test IsWarning first.
MMRESULT ResultOf(RtMidiError::Type type) {
    switch (type) {
    case RtMidiError::NO_DEVICES_FOUND:
    case RtMidiError::INVALID_DEVICE:
        return MIDIERR_NODEVICE;
    case RtMidiError::MEMORY_ERROR:
        return MMSYSERR_NOMEM;
    case RtMidiError::INVALID_PARAMETER:
        return MMSYSERR_INVALPARAM;
    default:
        return MMSYSERR_ERROR;
    }
}

std::unique_ptr<RtMidiOut> MakeOutPort(RtMidi::Api api, const std::string& clientName,
                                       ErrorSink& sink) {
    std::unique_ptr<RtMidiOut> port;
    {
        MuteStandardError mute;
        port = std::make_unique<RtMidiOut>(api, clientName);
    }
    // The port keeps a pointer to sink for its callback, so sink must outlive the port.
    port->setErrorCallback(&ErrorSink::Report, &sink);
    return port;
}

std::unique_ptr<RtMidiIn> MakeInPort(RtMidi::Api api, const std::string& clientName,
                                     ErrorSink& sink) {
    std::unique_ptr<RtMidiIn> port;
    {
        MuteStandardError mute;
        port = std::make_unique<RtMidiIn>(api, clientName, kInputQueueLimit);
    }
    port->setErrorCallback(&ErrorSink::Report, &sink);
    return port;
}

MMRESULT OpenByName(RtMidi& port, ErrorSink& sink, const std::string& rawName,
                    const std::string& ourPortName) {
    std::optional<unsigned int> index;
    MMRESULT result = Guarded([&] {
        const unsigned int count = port.getPortCount();
        // The first exact match wins, so a raw name listed twice opens the lower index.
        for (unsigned int i = 0; i < count && !index; ++i) {
            if (port.getPortName(i) == rawName) {
                index = i;
            }
        }
    });
    if (result != MMSYSERR_NOERROR) {
        return result;
    }
    if (!index) {
        return MIDIERR_NODEVICE; // gone since it was listed
    }
    // Clearing first makes Take return only what this openPort reported.
    sink.Clear();
    result = Guarded([&] { port.openPort(*index, ourPortName); });
    const auto reported = sink.Take();
    // RtMidi may leave the port closed without throwing. The report then decides the code, or
    // MIDIERR_NODEVICE when none came.
    if (result == MMSYSERR_NOERROR && !port.isPortOpen()) {
        result = reported ? ResultOf(*reported) : MIDIERR_NODEVICE;
    }
    // An error report fails the open even though the port is open; a warning alone does not.
    if (result == MMSYSERR_NOERROR && reported && !IsWarning(*reported)) {
        result = ResultOf(*reported);
    }
    return result;
}

} // namespace zelton::midi::rtmidi
