#pragma once
// Public surface of the input port as the editor uses it (see MidiOutput.h).

#include "midi/MidiErrors.h"
#include "midi/MidiOutput.h"

#include <cstdint>
#include <string>

namespace zelton::midi {

class TMidiInput {
public:
    // On a service without input devices the port names no device and stays closed.
    explicit TMidiInput(MidiService& service);
    ~TMidiInput();
    TMidiInput(const TMidiInput&) = delete;
    TMidiInput& operator=(const TMidiInput&) = delete;

    [[nodiscard]] int DeviceID() const;
    void SetDeviceID(int id);                        // throws EMidiInputError
    [[nodiscard]] const std::string& ProductName() const;
    void SetProductName(const std::string& name);    // throws EMidiInputError
    [[nodiscard]] PortState State() const;

    void SetSysexBufferSize(std::uint16_t size);
    void Open();                                     // never throws; failure leaves it closed
    void Start();
    void Close();                                    // throws EMidiInputError
};

} // namespace zelton::midi
