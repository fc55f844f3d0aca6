/*
 * Implements the ports and send subcommands on top of the system MIDI service. RunPorts and
 * RunSend parse their words, create the service and pass it to ListOutputDevices and SendMessages,
 * which take the service as a parameter instead of creating it. SendMessages finds the named
 * device through SelectWaiting, which may register a change callback on the service and removes it
 * before returning; it then opens the port, sends the converter messages with the converter's
 * pause and closes it. Port errors of type EmidioutputError are rethrown as UsageError, so Run
 * reports them like command-line mistakes.
 */
#include "cli/MidiCommands.h"

#include "cli/Arguments.h"
#include "cli/PresetSource.h"
#include "midi/MidiOutput.h"
#include "midi/rtmidi/SystemMidiService.h"
#include "protocol/Pacing.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>

namespace zelton::cli {
namespace {

constexpr std::string_view kPortOption = "--port";
constexpr std::string_view kWaitOption = "--wait";
// A day: a rack computer that boots takes seconds, and no sensible wait is longer.
constexpr int kLongestWaitSeconds = 86400;
// How often the devices are looked at again while waiting, besides when the system tells of a
// change (some cannot tell).
constexpr std::chrono::milliseconds kWaitLook{250};
constexpr std::string_view kNoOutputDevice = "No MIDI Output Device";

// Send takes no flags: each of these options needs a value, since takesValue defaults to true.
constexpr std::array<OptionSpec, 4> kSendOptions = {
    {{kPortOption}, {kPresetOption}, {kChannelOption}, {kWaitOption}}};

int RunPorts(std::span<const std::string> words, std::ostream& out) {
    // With an empty option list, any dashed word is an unknown option.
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
    // The port option is checked before the file is read, and file, channel and wait errors all
    // surface before the MIDI service is created.
    const PresetBlock preset = LoadPresetForCommand(arguments);
    const int channel = ChannelForCommand(arguments, preset);
    std::chrono::seconds wait{0};
    if (const auto seconds = arguments.Value(kWaitOption)) {
        // The wait is whole seconds from 0 to 86400; the default 0 makes SelectWaiting look for
        // the device once and fail at once.
        wait = std::chrono::seconds(ParseNumber(*seconds, kWaitOption, 0, kLongestWaitSeconds));
    }
    const auto messages = protocol::BuildPresetMessages(channel, preset);
    const auto service = midi::CreateSystemMidiService();
    SendMessages(*service, std::string(*port), messages, wait);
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
            // Device ids are the positions 0 to count-1, and each line prints the name the port
            // reports for the selected id.
            port.SetDeviceID(static_cast<int>(id));
            out << id << ' ' << port.ProductName() << '\n';
        }
    } catch (const midi::EmidioutputError& error) {
        // Only the port's text is kept; Run puts the program name in front.
        throw UsageError(error.what());
    }
}

namespace {

// Selects the device of that name, waiting up to `wait` for it to appear; the port's error when
// it did not.
void SelectWaiting(midi::MidiService& service, midi::TMidiOutput& port, const std::string& name,
                   std::chrono::milliseconds wait) {
    // Example: a 5 s wait sets the deadline 5 s from now, and no sleep below runs past it.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::mutex mutex;
    std::condition_variable changed;
    bool told = false;
    // With no wait there is nothing to wake for, so no callback is registered.
    if (wait.count() > 0) {
        (void)service.WatchDevices([&] {
            std::lock_guard lock(mutex);
            told = true;
            changed.notify_all();
        });
    }
    // The guard clears the callback on every way out, the rethrow included, so the service never
    // calls into this frame's mutex and flag after they are gone.
    struct StopWatching {
        midi::MidiService& service;
        bool watching;
        ~StopWatching() {
            if (watching) {
                (void)service.WatchDevices({});
            }
        }
    } stop{service, wait.count() > 0};
    for (;;) {
        try {
            port.SetProductName(name);
            return;
        } catch (const midi::EmidioutputError&) {
            if (std::chrono::steady_clock::now() >= deadline) {
                // The deadline is checked only after a failed look, so even a zero wait tries the
                // device once.
                throw;
            }
        }
        std::unique_lock lock(mutex);
        // The predicate returns at once if a change was reported since the last look; otherwise
        // the thread sleeps until a report, the 250 ms tick or the deadline, whichever comes
        // first.
        changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + kWaitLook),
                           [&] { return told; });
        // Cleared after waking, so one report does not cut short every later wait.
        told = false;
    }
}

} // namespace

void SendMessages(midi::MidiService& service, const std::string& portName,
                  std::span<const protocol::ConverterMessage> messages,
                  std::chrono::milliseconds wait) {
    midi::TMidiOutput port(service);
    try {
        SelectWaiting(service, port, portName, wait);
        // Open reports failure by its return value, not by an exception, so its text comes from
        // LastResult.
        if (!port.Open()) {
            throw UsageError("cannot open MIDI output Device " + portName + ": " +
                             port.ErrorText(port.LastResult()));
        }
        // A device that paces the messages itself gets them all at once; otherwise each is
        // followed by the pause.
        if (port.PutPacedRun(messages, protocol::kParameterPauseMs, {})) {
            // One more pause after the paced run matches the pause that follows the last message
            // in the loop below.
            port.Pause(protocol::kParameterPauseMs);
        } else {
            for (const protocol::ConverterMessage& message : messages) {
                // Each message goes out whole as one long message, with its length passed as a
                // 16-bit count.
                port.PutLong(message.data(), static_cast<std::uint16_t>(message.size()));
                port.Pause(protocol::kParameterPauseMs);
            }
        }
        port.Close();
    } catch (const midi::EmidioutputError& error) {
        throw UsageError(error.what());
    }
}

const Command& PortsCommand() {
    // Built on first use and returned by reference; Commands copies it into its table.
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
    // The details are joined once into a static string, so the command's string_view points at
    // text that lives as long as the program.
    static const std::string details =
        std::string(kPresetSourceHelp) +
        "Sends the 17 converter messages of the preset (see wire) to the MIDI output device\n"
        "named by --port NAME (exactly as ports prints it), 5 ms apart, as the editor's\n"
        "\"Send Parameters to MIDI\" does. --channel C (1 to 16) sends on channel C instead of\n"
        "the preset's own. A device name that no device has is an error; --wait SECONDS\n"
        "(0 to 86400, default 0) waits up to that long for the device to appear first, so that\n"
        "a computer that starts before its MIDI interface is ready can send at boot.\n";
    static const Command command{
        "send",
        "FILE --port NAME [--preset N] [--channel C] [--wait SECONDS]",
        "send the preset to the converter through a MIDI output device",
        details,
        RunSend,
    };
    return command;
}

} // namespace zelton::cli
