#pragma once
// The MIDI service that the ports talk to: device counts and names, open/close, short and long
// sends, receive buffers and one callback routine that the service calls on a thread of its own.
// Two implementations live beside each other: rtmidi/ (ALSA sequencer or JACK) and virtual/
// (in-process devices for tests). Nothing above this interface knows which one it talks to.
//
// Calls report failure by a result code; MidiService::midiOutGetErrorText / midiInGetErrorText
// turn a code into the service's text. No call throws.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace zelton::midi {

using MMRESULT = std::uint32_t;

// Result codes. The texts for them come from the service (see ServiceErrorText).
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MIDIERR_UNPREPARED = 64;
inline constexpr MMRESULT MIDIERR_STILLPLAYING = 65;
inline constexpr MMRESULT MIDIERR_NOTREADY = 67;
inline constexpr MMRESULT MIDIERR_NODEVICE = 68;
// Codes of our own, past the system's: a long message not out within kWireWait (the device keeps
// the header and reports it done later); a message whose way out could not be confirmed while the
// MIDI system ran late (it may have been lost); and one the MIDI system lost while it kept time.
inline constexpr MMRESULT MIDIERR_WIRETIMEOUT = 72;
inline constexpr MMRESULT MIDIERR_UNCONFIRMED = 73;
inline constexpr MMRESULT MIDIERR_LOST = 74;
// A message of a paced run that was not sent because one before it in the run did not surely go
// out (that one carries the reason).
inline constexpr MMRESULT MIDIERR_NOTSENT = 75;

// Device number of the mapper: an output device that forwards to the first output device.
inline constexpr std::uint32_t MIDI_MAPPER = 0xFFFFFFFF;
inline constexpr std::string_view kMapperName = "MIDI Mapper";

// The only callback kind the ports register.
inline constexpr std::uint32_t CALLBACK_FUNCTION = 0x00030000;

// Messages the service hands to the callback.
inline constexpr std::uint32_t MIM_OPEN = 0x3C1;
inline constexpr std::uint32_t MIM_CLOSE = 0x3C2;
inline constexpr std::uint32_t MIM_DATA = 0x3C3;      // param1: packed short message, param2: ms
inline constexpr std::uint32_t MIM_LONGDATA = 0x3C4;  // param1: MIDIHDR*, param2: ms
inline constexpr std::uint32_t MIM_ERROR = 0x3C5;     // param1: packed invalid message
inline constexpr std::uint32_t MIM_LONGERROR = 0x3C6; // param1: MIDIHDR* of a cut long message
inline constexpr std::uint32_t MOM_OPEN = 0x3C7;
inline constexpr std::uint32_t MOM_CLOSE = 0x3C8;
inline constexpr std::uint32_t MOM_DONE = 0x3C9; // param1: MIDIHDR* of a sent long message

// Header flags kept by the service.
inline constexpr std::uint32_t MHDR_DONE = 0x1;
inline constexpr std::uint32_t MHDR_PREPARED = 0x2;
inline constexpr std::uint32_t MHDR_INQUEUE = 0x4;

// Names of ALSA and JACK ports are longer than a Windows-sized 32-byte field holds; a cut-off name
// would make two devices look alike, so the field is wide enough for any port name we see.
inline constexpr std::size_t kMaxDeviceNameLength = 256;

// How long midiOutLongMsg waits for its message to reach the wire.
inline constexpr std::chrono::milliseconds kWireWait{1000};

// Text buffers that the ports hand to the GetErrorText calls.
inline constexpr std::size_t kMaxErrorLength = 128;

// A long-message header. The caller owns it and its data; between a successful prepare and the
// matching unprepare the service may read the data (output) or write it (input), and it changes
// dwFlags and dwBytesRecorded. dwUser is the caller's own.
struct MIDIHDR {
    std::uint8_t* lpData = nullptr;
    std::uint32_t dwBufferLength = 0;
    std::uint32_t dwBytesRecorded = 0;
    std::uintptr_t dwUser = 0;
    std::uint32_t dwFlags = 0;
    MIDIHDR* lpNext = nullptr;
    std::uintptr_t reserved = 0;
    std::uint32_t dwOffset = 0;
    std::array<std::uintptr_t, 8> dwReserved{};
    // Set with the done report of a long message: MMSYSERR_NOERROR when it went on the wire,
    // otherwise why it could not (from a service whose midiOutLongMsg returns before the wire).
    MMRESULT dwResult = MMSYSERR_NOERROR;
};

// What midiOutPause does on a device that places each message in time, and what it tells.
struct MIDIPACE {
    enum class Mode {
        // Waits until every long message queued has been reported done, then makes the next
        // message leave no earlier than the pause after the last one left; `left` and `lead`
        // tell when that one left and how long before its time the next must be handed over.
        AfterLast,
        // Returns at once. Every long message queued from now on until EndRun belongs to a paced
        // run: each leaves at least the pause (and one frame) after the message before it, never
        // in the same cycle, and only once the one before it (if in the run) surely went out;
        // otherwise it is not sent and reported done with MIDIERR_NOTSENT.
        BeginRun,
        // Returns at once: the long messages queued from now on are no longer part of the run.
        EndRun,
    };
    Mode mode = Mode::AfterLast;
    std::chrono::steady_clock::time_point left{};
    std::chrono::microseconds lead{0};
};

struct MIDIOUTCAPS {
    std::uint16_t wMid = 0;
    std::uint16_t wPid = 0;
    std::uint32_t vDriverVersion = 0;
    std::array<char, kMaxDeviceNameLength> szPname{}; // zero-terminated
    std::uint16_t wTechnology = 0;
    std::uint16_t wVoices = 0;
    std::uint16_t wNotes = 0;
    std::uint16_t wChannelMask = 0;
    std::uint32_t dwSupport = 0;
};

struct MIDIINCAPS {
    std::uint16_t wMid = 0;
    std::uint16_t wPid = 0;
    std::uint32_t vDriverVersion = 0;
    std::array<char, kMaxDeviceNameLength> szPname{}; // zero-terminated
    std::uint32_t dwSupport = 0;
};

// What an input device dropped since it was opened, rather than hand on something that is not a
// whole message (see service/MessageAssembler.h).
struct MIDIINDROPPED {
    // Short messages without all their data bytes, and System Exclusive messages that ended
    // without F7 (what came of those is handed on, reported as MIM_LONGERROR).
    std::uint64_t fragments = 0;
    // Data bytes outside any message, F7 outside a System Exclusive message, F4 and F5.
    std::uint64_t strayBytes = 0;
    // System Exclusive messages longer than the longest kept (their start is handed on, reported
    // as MIM_LONGERROR), and their bytes past it or bytes no receive buffer was there for.
    std::uint64_t sysexCut = 0;
    std::uint64_t sysexBytes = 0;
    // Times the MIDI system lost input before it reached the device (its buffer ran over).
    std::uint64_t overruns = 0;
    bool operator==(const MIDIINDROPPED&) const = default;
};

// Open device handles. Zero is never a valid handle.
enum class HMIDIOUT : std::uintptr_t {};
enum class HMIDIIN : std::uintptr_t {};
inline constexpr HMIDIOUT kNoMidiOut{};
inline constexpr HMIDIIN kNoMidiIn{};

// The callback routine: device handle, message, the instance value given at open, and two
// message parameters. Called on a thread of the service, never while the opening or closing call
// that concerns the device is between its start and its return, except for MOM/MIM_OPEN/CLOSE.
using MidiCallbackProc = void (*)(std::uintptr_t handle, std::uint32_t message,
                                  std::uintptr_t instance, std::uintptr_t param1,
                                  std::uintptr_t param2);

class MidiService {
public:
    MidiService() = default;
    virtual ~MidiService() = default;
    MidiService(const MidiService&) = delete;
    MidiService& operator=(const MidiService&) = delete;

    // --- output ---
    // Counts the devices now present; device numbers and names stay as this call found them until
    // it is called again.
    [[nodiscard]] virtual std::uint32_t midiOutGetNumDevs() = 0;
    // deviceId MIDI_MAPPER names the mapper, which is present whenever the service is.
    [[nodiscard]] virtual MMRESULT midiOutGetDevCaps(std::uint32_t deviceId, MIDIOUTCAPS* caps,
                                                     std::uint32_t capsSize) = 0;
    [[nodiscard]] virtual MMRESULT midiOutOpen(HMIDIOUT* handle, std::uint32_t deviceId,
                                               MidiCallbackProc callback, std::uintptr_t instance,
                                               std::uint32_t flags) = 0;
    // status | data1 << 8 | data2 << 16; only the bytes the status calls for go on the wire.
    [[nodiscard]] virtual MMRESULT midiOutShortMsg(HMIDIOUT handle, std::uint32_t message) = 0;
    [[nodiscard]] virtual MMRESULT midiOutPrepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                                        std::uint32_t headerSize) = 0;
    // Hands the message to the service's thread and returns once that thread has put it on the
    // wire, so that a pause the caller makes after the call also separates the messages on the
    // wire, however late that thread was woken. A service that places its messages in time itself
    // (midiOutPause supported: JACK) returns once the message is queued instead; its done report
    // then comes when the message has left, with dwResult telling whether it surely went out
    // (MIDIERR_UNCONFIRMED when an xrun may have dropped it, MIDIERR_NODEVICE when it could not
    // leave). The thread then calls the callback with MOM_DONE
    // and the header, asynchronously. When the bytes could not be put on the wire (the device or
    // its MIDI system went away, or could not confirm them) the call fails with that code instead,
    // no done report follows, and the caller keeps the header. When they are not out within
    // kWireWait (a stuck wire) the call fails with MIDIERR_WIRETIMEOUT, and the device keeps the
    // header: its done report comes once the message has gone out.
    [[nodiscard]] virtual MMRESULT midiOutLongMsg(HMIDIOUT handle, MIDIHDR* header,
                                                  std::uint32_t headerSize) = 0;
    [[nodiscard]] virtual MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                                          std::uint32_t headerSize) = 0;
    // Paced sends on a device that places each message in time, as `pace->mode` says: either
    // waits until every long message queued has been reported done (MIDIERR_WIRETIMEOUT after
    // kWireWait), then makes the next message the device sends leave no earlier than
    // `pauseMicroseconds` after the last long message left, and `pace` tells when that was; or
    // begins or ends a run of long messages that the device paces by itself, each
    // `pauseMicroseconds` after the one before it. MMSYSERR_NOTSUPPORTED from a service whose
    // midiOutLongMsg waits for the wire, and (AfterLast) from a device that has sent no long
    // message yet: the caller then pauses by its own clock from the moment of the call.
    [[nodiscard]] virtual MMRESULT
    midiOutPause(HMIDIOUT /*handle*/, std::uint32_t /*pauseMicroseconds*/, MIDIPACE* /*pace*/) {
        return MMSYSERR_NOTSUPPORTED;
    }
    // Refused with MIDIERR_STILLPLAYING while a long message has not been reported done. After a
    // successful close the callback is never called again for this handle.
    [[nodiscard]] virtual MMRESULT midiOutClose(HMIDIOUT handle) = 0;
    [[nodiscard]] virtual MMRESULT midiOutGetErrorText(MMRESULT error, char* text,
                                                       std::uint32_t textSize) = 0;

    // --- input ---
    [[nodiscard]] virtual std::uint32_t midiInGetNumDevs() = 0;
    [[nodiscard]] virtual MMRESULT midiInGetDevCaps(std::uint32_t deviceId, MIDIINCAPS* caps,
                                                    std::uint32_t capsSize) = 0;
    [[nodiscard]] virtual MMRESULT midiInOpen(HMIDIIN* handle, std::uint32_t deviceId,
                                              MidiCallbackProc callback, std::uintptr_t instance,
                                              std::uint32_t flags) = 0;
    [[nodiscard]] virtual MMRESULT midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header,
                                                       std::uint32_t headerSize) = 0;
    // Queues a receive buffer for System Exclusive data; each incoming message fills the next
    // queued buffer(s), which come back through the callback as MIM_LONGDATA.
    [[nodiscard]] virtual MMRESULT midiInAddBuffer(HMIDIIN handle, MIDIHDR* header,
                                                   std::uint32_t headerSize) = 0;
    // Starts delivery; timestamps count milliseconds from here.
    [[nodiscard]] virtual MMRESULT midiInStart(HMIDIIN handle) = 0;
    // Stops delivery and returns every queued buffer through the callback (MIM_LONGDATA, no bytes
    // recorded) before it returns.
    [[nodiscard]] virtual MMRESULT midiInReset(HMIDIIN handle) = 0;
    [[nodiscard]] virtual MMRESULT midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header,
                                                         std::uint32_t headerSize) = 0;
    // What the device dropped since it was opened.
    [[nodiscard]] virtual MMRESULT midiInGetDropped(HMIDIIN handle, MIDIINDROPPED* dropped,
                                                    std::uint32_t droppedSize) = 0;
    // Refused with MIDIERR_STILLPLAYING while receive buffers are queued. After a successful close
    // the callback is never called again for this handle.
    [[nodiscard]] virtual MMRESULT midiInClose(HMIDIIN handle) = 0;
    [[nodiscard]] virtual MMRESULT midiInGetErrorText(MMRESULT error, char* text,
                                                      std::uint32_t textSize) = 0;

    // --- devices coming and going ---
    // From now on `changed` is called, on a thread of the service, whenever the devices listed
    // may have changed: a device plugged or unplugged, a MIDI system that went away or came back.
    // An empty function stops the calls; none runs once that call has returned. False when the
    // service cannot tell (or cannot tell for every kind of device it lists): the caller then
    // lists the devices again from time to time.
    virtual bool WatchDevices(std::function<void()> /*changed*/) { return false; }
};

// --- helpers shared by the implementations ---

// The service's text for a result code, or an empty view for a code it does not define.
[[nodiscard]] std::string_view ServiceErrorText(MMRESULT error);
// Copies ServiceErrorText(error) into text (cut to textSize - 1 characters, zero-terminated):
// MMSYSERR_BADERRNUM for an unknown code, MMSYSERR_INVALPARAM for no buffer.
[[nodiscard]] MMRESULT CopyServiceErrorText(MMRESULT error, char* text, std::uint32_t textSize);
// Copies a device name into a caps name field, cut to fit and zero-terminated.
void CopyDeviceName(std::string_view name, std::array<char, kMaxDeviceNameLength>& field);

} // namespace zelton::midi
