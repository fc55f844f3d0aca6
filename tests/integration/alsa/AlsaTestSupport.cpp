#include "AlsaTestSupport.h"

#include <alsa/asoundlib.h>
#include <cerrno>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zelton::test {
namespace {

constexpr const char* kVirmidiDriver = "/sys/bus/platform/drivers/snd_virmidi";
constexpr const char* kVirmidiPlatformDevice = "snd_virmidi.0";

bool WriteSysfs(const std::string& path, const std::string& value) {
    std::ofstream file(path);
    file << value;
    file.flush();
    return static_cast<bool>(file);
}

} // namespace

std::string VirmidiPortName(int device) {
    const std::string number = "0-" + std::to_string(device);
    return "Virtual Raw MIDI " + number + ":VirMIDI " + number;
}

bool HasVirmidiCard() {
    struct stat status {};
    return ::stat("/dev/snd/seq", &status) == 0 && ::stat("/dev/snd/midiC0D0", &status) == 0;
}

RawMidiDevice::RawMidiDevice(int device) {
    const std::string name = "hw:0," + std::to_string(device);
    if (snd_rawmidi_open(&in_, &out_, name.c_str(), SND_RAWMIDI_NONBLOCK) < 0) {
        in_ = out_ = nullptr;
        return;
    }
    snd_rawmidi_params_t* params = nullptr;
    snd_rawmidi_params_alloca(&params);
    if (snd_rawmidi_params_current(in_, params) < 0 ||
        snd_rawmidi_params_set_read_mode(in_, params, SND_RAWMIDI_READ_TSTAMP) < 0 ||
        snd_rawmidi_params_set_clock_type(in_, params, SND_RAWMIDI_CLOCK_MONOTONIC) < 0 ||
        snd_rawmidi_params(in_, params) < 0) {
        snd_rawmidi_close(in_);
        snd_rawmidi_close(out_);
        in_ = out_ = nullptr;
        return;
    }
    // The driver keeps what comes in only from the first read on: start input now.
    timespec time{};
    std::uint8_t byte = 0;
    static_cast<void>(snd_rawmidi_tread(in_, &time, &byte, 1));
}

RawMidiDevice::~RawMidiDevice() {
    if (in_ != nullptr) {
        snd_rawmidi_close(in_);
    }
    if (out_ != nullptr) {
        snd_rawmidi_close(out_);
    }
}

std::vector<CableArrival> RawMidiDevice::ReadTimed(std::size_t count,
                                                   std::chrono::milliseconds timeout) {
    std::vector<CableArrival> arrivals;
    std::size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (got < count) {
        std::uint8_t buffer[256];
        timespec time{};
        const ssize_t read = snd_rawmidi_tread(in_, &time, buffer, sizeof buffer);
        if (read > 0) {
            const std::int64_t nanoseconds =
                static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
            if (arrivals.empty() || arrivals.back().nanoseconds != nanoseconds) {
                arrivals.push_back({nanoseconds, {}});
            }
            arrivals.back().bytes.insert(arrivals.back().bytes.end(), buffer, buffer + read);
            got += static_cast<std::size_t>(read);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{};
        if (read != -EAGAIN || left.count() <= 0 ||
            snd_rawmidi_poll_descriptors(in_, &fd, 1) != 1 ||
            ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
    }
    return arrivals;
}

std::vector<std::uint8_t> RawMidiDevice::Read(std::size_t count,
                                              std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> bytes;
    for (const CableArrival& arrival : ReadTimed(count, timeout)) {
        bytes.insert(bytes.end(), arrival.bytes.begin(), arrival.bytes.end());
    }
    return bytes;
}

bool RawMidiDevice::Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (written < bytes.size() && std::chrono::steady_clock::now() < deadline) {
        const ssize_t put = snd_rawmidi_write(out_, bytes.data() + written, bytes.size() - written);
        if (put > 0) {
            written += static_cast<std::size_t>(put);
        } else if (put != -EAGAIN) {
            return false;
        } else {
            pollfd fd{};
            if (snd_rawmidi_poll_descriptors(out_, &fd, 1) == 1) {
                static_cast<void>(::poll(&fd, 1, 100));
            }
        }
    }
    return written == bytes.size() && snd_rawmidi_drain(out_) >= 0;
}

bool UnplugVirmidiCard() {
    return WriteSysfs(std::string(kVirmidiDriver) + "/unbind", kVirmidiPlatformDevice);
}

bool PlugVirmidiCard() {
    return WriteSysfs(std::string(kVirmidiDriver) + "/bind", kVirmidiPlatformDevice);
}

std::string SequencerClients() {
    std::ifstream file("/proc/asound/seq/clients");
    std::ostringstream text;
    text << "sequencer clients:\n" << file.rdbuf();
    return text.str();
}

} // namespace zelton::test
