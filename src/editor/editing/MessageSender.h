#pragma once

#include "editor/editing/OutputPort.h"
#include "protocol/ShortMessage.h"

#include <cstdint>
#include <functional>
#include <span>

namespace zelton::editor {

// The main window's four sending operations. Channels are 0..15. Nothing is caught: a port
// error ends the operation and reaches the caller with the port's text.
class MessageSender {
public:
    // realTimeChecked reads the "Send Parameters Real Time " box; it is asked at every
    // SendParameterRT call, never cached.
    MessageSender(OutputPort& port, std::function<bool()> realTimeChecked);

    // The converter's eight-byte parameter message, whatever the real-time box says.
    void SendParameter(int channel, int parameter, int value);
    // SendParameter while the real-time box is checked; nothing at all otherwise. True when the
    // message was handed to the port.
    bool SendParameterRT(int channel, int parameter, int value);
    void SendControlChange(int channel, int controller, int value);
    // On the wire a program change is status and program only; the zero second data byte handed
    // to the port is not sent.
    void SendProgramChange(int channel, int program);
    // A channel message built elsewhere (the patch bay's, by protocol/PatchBayMessage.h).
    void SendShortMessage(const protocol::ShortMessage& message);

    [[nodiscard]] bool RealTimeChecked() const { return realTimeChecked_(); }
    // The pause after a paced message, counted from the moment it left (see OutputPort).
    void Pause(int milliseconds) { port_.Pause(milliseconds); }
    // Returns once the last converter message has left (see OutputPort).
    void AwaitSent() { port_.AwaitSent(); }
    // The parameter messages `parameters[i]` = `values[i]` as one paced run on a device that
    // places them itself (see OutputPort); false, with nothing sent, elsewhere.
    bool SendParameterRun(int channel, std::span<const int> parameters,
                          std::span<const std::uint8_t> values, int milliseconds,
                          const std::function<void(int sent)>& sent);

private:
    OutputPort& port_;
    std::function<bool()> realTimeChecked_;
};

} // namespace zelton::editor
