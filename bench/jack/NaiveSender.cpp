// The plainest program that sends a preset through JACK: RtMidi's JACK output, the 17 converter
// messages each followed by a 5 ms busy wait, nothing confirmed. The anchor of the send figures.
// Usage: zelton_bench_naive_sender PORT

#include <chrono>
#include <cstdio>
#include <rtmidi/RtMidi.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PORT\n", argv[0]);
        return 2;
    }
    const std::string target = argv[1];
    try {
        RtMidiOut out(RtMidi::UNIX_JACK, "naive-sender");
        unsigned int index = out.getPortCount();
        for (unsigned int i = 0; i < out.getPortCount(); ++i) {
            if (out.getPortName(i) == target) {
                index = i;
            }
        }
        if (index == out.getPortCount()) {
            std::fprintf(stderr, "no port %s\n", target.c_str());
            return 1;
        }
        out.openPort(index, "out");
        for (int i = 0; i < 17; ++i) {
            const std::vector<unsigned char> message = {
                0xF0, 0x70, 0x7D, 0x00, static_cast<unsigned char>(35 + i), 0x00, 0x01, 0xF7};
            out.sendMessage(&message);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        out.closePort();
    } catch (const RtMidiError& error) {
        std::fprintf(stderr, "%s\n", error.getMessage().c_str());
        return 1;
    }
    return 0;
}
