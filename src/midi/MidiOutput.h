#pragma once
// Public surface of the output port as the editor uses it. The implementation (fields, notice
// hand-off, TMyMidiHdr, CallbackContext) is the MIDI layer's own and may add to this, but keeps
// these signatures.

#include "midi/MidiErrors.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zelton::midi {

class MidiService;

enum PortState : std::uint8_t { kPortOpen = 0, kPortClosed = 1, kPortCreating = 2 };

class TMidiOutput {
public:
    explicit TMidiOutput(MidiService& service);
    virtual ~TMidiOutput();
    TMidiOutput(const TMidiOutput&) = delete;
    TMidiOutput& operator=(const TMidiOutput&) = delete;

    [[nodiscard]] int DeviceID() const;
    void SetDeviceID(int id);                        // throws EmidioutputError
    [[nodiscard]] const std::string& ProductName() const;
    void SetProductName(const std::string& name);    // throws EmidioutputError
    [[nodiscard]] PortState State() const;

    virtual bool Open();                             // never throws
    virtual bool Close();                            // throws EmidioutputError
    virtual void PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    virtual void PutLong(const std::uint8_t* bytes, std::uint16_t length);

    std::function<void(TMidiOutput*)> Onmidioutput;
};

} // namespace zelton::midi
