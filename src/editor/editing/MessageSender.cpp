/*
 * Builds converter parameter messages and MIDI short messages, then puts them on the output port.
 * A callback reports whether real-time sending is on; only SendParameterRT checks it, while the
 * other sends always go out.
 */
#include "editor/editing/MessageSender.h"

#include "protocol/ConverterMessage.h"
#include "protocol/ShortMessage.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zelton::editor {

MessageSender::MessageSender(OutputPort& port, std::function<bool()> realTimeChecked)
    : port_(port), realTimeChecked_(std::move(realTimeChecked)) {}

void MessageSender::SendParameter(int channel, int parameter, int value) {
    const protocol::ConverterMessage message =
        protocol::BuildParameterMessage(channel, parameter, value);
    // The converter message goes out as one long message, with its size narrowed to 16 bits for
    // the port.
    port_.PutLong(message.data(), static_cast<std::uint16_t>(message.size()));
}

bool MessageSender::SendParameterRT(int channel, int parameter, int value) {
    // With real-time sending off, this returns false so the caller knows nothing went out.
    if (!realTimeChecked_()) {
        return false;
    }
    SendParameter(channel, parameter, value);
    return true;
}

bool MessageSender::SendParameterRun(int channel, std::span<const int> parameters,
                                     std::span<const std::uint8_t> values, int milliseconds,
                                     const std::function<void(int)>& sent) {
    // The whole run is built before anything is sent, so the port receives it in one call and can
    // pace it.
    std::vector<protocol::ConverterMessage> run;
    run.reserve(values.size());
    // The loop stops at the shorter of the two spans, so extra entries are ignored: 3 parameters
    // with 2 values send 2 messages.
    for (std::size_t i = 0; i < values.size() && i < parameters.size(); ++i) {
        run.push_back(protocol::BuildParameterMessage(channel, parameters[i], values[i]));
    }
    // The port's result is returned as it comes, and `sent` is handed on to the port.
    return port_.PutPacedRun(run, milliseconds, sent);
}

void MessageSender::SendControlChange(int channel, int controller, int value) {
    // Control changes and program changes share one output path through SendShortMessage.
    SendShortMessage(protocol::BuildControlChange(channel, controller, value));
}

void MessageSender::SendProgramChange(int channel, int program) {
    SendShortMessage(protocol::BuildProgramChange(channel, program));
}

void MessageSender::SendShortMessage(const protocol::ShortMessage& message) {
    port_.PutShort(message.status, message.data1, message.data2);
}

} // namespace zelton::editor
