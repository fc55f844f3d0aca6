#pragma once
// Where RtMidi's exceptions and error reports stop and become result codes, and how its ports are
// made and opened without a word on the terminal: problems reach the user as result codes and
// the service's texts, nowhere else.

#include "midi/MidiService.h"

#include <memory>
#include <mutex>
#include <optional>
#include <rtmidi/RtMidi.h>
#include <string>

namespace zelton::midi::rtmidi {

// Keeps ALSA's and JACK's own diagnostics off standard error (once per process).
void SilenceLibraries();

// Collects what RtMidi reports through its error callback (on any of its threads).
class ErrorSink {
public:
    static void Report(RtMidiError::Type type, const std::string& text, void* self);
    void Clear();
    // What was reported since Clear(): an error outranks a warning.
    std::optional<RtMidiError::Type> Take();

private:
    void Store(RtMidiError::Type type);

    std::mutex mutex_;
    std::optional<RtMidiError::Type> reported_;
};

[[nodiscard]] bool IsWarning(RtMidiError::Type type);
[[nodiscard]] MMRESULT ResultOf(RtMidiError::Type type);

// Runs an RtMidi call; every exception it throws becomes a result code here.
template <typename Action> MMRESULT Guarded(Action&& action) noexcept {
    try {
        action();
        return MMSYSERR_NOERROR;
    } catch (const RtMidiError& error) {
        return ResultOf(error.getType());
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    } catch (...) {
        return MMSYSERR_ERROR;
    }
}

// An RtMidi port of the API, reporting into `sink`. RtMidi prints what goes wrong in its
// constructors on std::cerr before an error callback can be installed; that stays quiet here.
// Throws as RtMidi does (call it inside Guarded).
std::unique_ptr<RtMidiOut> MakeOutPort(RtMidi::Api api, const std::string& clientName,
                                       ErrorSink& sink);
std::unique_ptr<RtMidiIn> MakeInPort(RtMidi::Api api, const std::string& clientName,
                                     ErrorSink& sink);

// Opens on `port` the port that RtMidi now lists under rawName.
[[nodiscard]] MMRESULT OpenByName(RtMidi& port, ErrorSink& sink, const std::string& rawName,
                                  const std::string& ourPortName);

} // namespace zelton::midi::rtmidi
