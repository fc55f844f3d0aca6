#include "cli/MidiCommands.h"

#include "cli/Arguments.h"
#include "cli/PresetSource.h"
#include "midi/MidiOutput.h"
#include "midi/rtmidi/SystemMidiService.h"
#include "protocol/Pacing.h"

#include <array>
#include <ostream>

namespace zelton::cli {
namespace {

constexpr std::string_view kPortOption = "--port";
constexpr std::string_view kNoOutputDevice = "No MIDI Output Device";

constexpr std::array<OptionSpec, 3> kSendOptions = {
    {{kPortOption}, {kPresetOption}, {kChannelOption}}};

int RunPorts(std::span<const std::string> words, std::ostream& out) {
    const ParsedArguments arguments = ParseArguments(words, {});
    if (!arguments.positional.empty())
        throw UsageError("unexpected argument '" + arguments.positional.front() + "'");
    const auto service = midi::CreateSystemMidiService();
    ListOutputDevices(*service, out);
    return 0;
}

int RunSend(std::span<const std::string> words, std::ostream& /*out*/) {
    const ParsedArguments arguments = ParseArguments(words, kSendOptions);
    const auto port = arguments.Value(kPortOption);
    if (!port)
        throw UsageError("missing " + std::string(kPortOption) + " NAME");
    const PresetBlock preset = LoadPresetForCommand(arguments);
    const int channel = ChannelForCommand(arguments, preset);
    const auto messages = protocol::BuildPresetMessages(channel, preset);
    const auto service = midi::CreateSystemMidiService();
    SendMessages(*service, std::string(*port), messages);
    return 0;
}

} // namespace

void ListOutputDevices(midi::MidiService& service, std::ostream& out) {
    midi::TMidiOutput port(service);
    const std::uint32_t count = service.midiOutGetNumDevs();
    if (count == 0) {
        out << kNoOutputDevice << '\n';
        return;
    }
    try {
        for (std::uint32_t id = 0; id < count; ++id) {
            port.SetDeviceID(static_cast<int>(id));
            out << id << ' ' << port.ProductName() << '\n';
        }
    } catch (const midi::EmidioutputError& error) {
        throw UsageError(error.what());
    }
}

void SendMessages(midi::MidiService& service, const std::string& portName,
                  std::span<const protocol::ConverterMessage> messages) {
    midi::TMidiOutput port(service);
    try {
        port.SetProductName(portName);
        if (!port.Open()) {
            throw UsageError("cannot open MIDI output Device " + portName + ": " +
                             port.ErrorText(port.LastResult()));
        }
        for (const protocol::ConverterMessage& message : messages) {
            port.PutLong(message.data(), static_cast<std::uint16_t>(message.size()));
            port.Pause(protocol::kParameterPauseMs);
        }
        port.Close();
    } catch (const midi::EmidioutputError& error) {
        throw UsageError(error.what());
    }
}

const Command& PortsCommand() {
    static const Command command{
        "ports",
        "",
        "list the MIDI output devices that send can use",
        "Prints one device a line: its number and its name, as the editor lists them, or\n"
        "\"No MIDI Output Device\". Devices come from the ALSA sequencer and from a running JACK\n"
        "server.\n",
        RunPorts,
    };
    return command;
}

const Command& SendCommand() {
    static const std::string details =
        std::string(kPresetSourceHelp) +
        "Sends the 17 converter messages of the preset (see wire) to the MIDI output device\n"
        "named by --port NAME (exactly as ports prints it), 5 ms apart, as the editor's\n"
        "\"Send Parameters to MIDI\" does. --channel C (1 to 16) sends on channel C instead of\n"
        "the preset's own. A device name that no device has is an error.\n";
    static const Command command{
        "send",
        "FILE --port NAME [--preset N] [--channel C]",
        "send the preset to the converter through a MIDI output device",
        details,
        RunSend,
    };
    return command;
}

} // namespace zelton::cli
