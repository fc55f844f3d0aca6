#include "AlsaTestSupport.h"

#include <QProcess>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelton::test {
namespace {

constexpr const char* kVirmidiDriver = "/sys/bus/platform/drivers/snd_virmidi";
constexpr const char* kVirmidiPlatformDevice = "snd_virmidi.0";

std::string RawMidiPath(int device) {
    return "/dev/snd/midiC0D" + std::to_string(device);
}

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
    return ::stat("/dev/snd/seq", &status) == 0 && ::stat(RawMidiPath(0).c_str(), &status) == 0;
}

RawMidiDevice::RawMidiDevice(int device)
    : fd_(::open(RawMidiPath(device).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {
    // The driver keeps what comes in only from the first read (or poll) on: start input now.
    if (fd_ >= 0) {
        pollfd fd{fd_, POLLIN, 0};
        static_cast<void>(::poll(&fd, 1, 0));
    }
}

RawMidiDevice::~RawMidiDevice() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::vector<std::uint8_t> RawMidiDevice::Read(std::size_t count,
                                              std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        std::uint8_t buffer[512];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

bool RawMidiDevice::Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        pollfd fd{fd_, POLLOUT, 0};
        if (::poll(&fd, 1, 5000) <= 0) {
            return false;
        }
        const ssize_t put = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno != EAGAIN) {
            return false;
        }
        written += put > 0 ? static_cast<std::size_t>(put) : 0;
    }
    return true;
}

bool UnplugVirmidiCard() {
    return WriteSysfs(std::string(kVirmidiDriver) + "/unbind", kVirmidiPlatformDevice);
}

bool PlugVirmidiCard() {
    return WriteSysfs(std::string(kVirmidiDriver) + "/bind", kVirmidiPlatformDevice);
}

int Shell(const std::string& command, std::string* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("/bin/sh", {"-c", QString::fromStdString(command)});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    if (output != nullptr) {
        *output = process.readAll().toStdString();
    }
    return process.exitCode();
}

} // namespace zelton::test
