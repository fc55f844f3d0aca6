#pragma once
// What zelton-alsa-sink and zelton-alsa-source share: their options and opening a sequencer
// client with one port, the way a MIDI device or another program appears to the editor.

#include <alsa/asoundlib.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelton::test {

struct AlsaClientOptions {
    std::string client;
    std::string port;
    long count = 0; // sink: events to wait for, 0 for no limit
    long timeoutMs = 30000;
    long dropAfter = 0; // sink: events after which it drops every subscription to it, 0 never
};

// --client NAME --port NAME [--count N] [--timeout-ms T] [--drop-after N]; false on anything
// else.
inline bool ParseAlsaClientOptions(int argc, char** argv, AlsaClientOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const char* value = argv[++i];
        if (option == "--client") {
            options.client = value;
        } else if (option == "--port") {
            options.port = value;
        } else if (option == "--count") {
            options.count = std::strtol(value, nullptr, 10);
        } else if (option == "--timeout-ms") {
            options.timeoutMs = std::strtol(value, nullptr, 10);
        } else if (option == "--drop-after") {
            options.dropAfter = std::strtol(value, nullptr, 10);
        } else {
            return false;
        }
    }
    return true;
}

struct AlsaClient {
    snd_seq_t* seq = nullptr;
    int port = -1;

    AlsaClient() = default;
    AlsaClient(const AlsaClient&) = delete;
    AlsaClient& operator=(const AlsaClient&) = delete;
    ~AlsaClient() {
        if (seq != nullptr) {
            snd_seq_close(seq);
        }
    }

    // Opens the client under its name; false (with a line on standard error) when the machine
    // has no sequencer.
    bool Open(const char* program, const std::string& name) {
        const int error = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0);
        if (error < 0) {
            std::fprintf(stderr, "%s: no ALSA sequencer: %s\n", program, snd_strerror(error));
            seq = nullptr;
            return false;
        }
        snd_seq_set_client_name(seq, name.c_str());
        return true;
    }

    // The name the editor lists this port under: client name, colon, port name.
    std::string DeviceName(const std::string& portName) const {
        snd_seq_client_info_t* info = nullptr;
        snd_seq_client_info_alloca(&info);
        snd_seq_get_client_info(seq, info);
        return std::string(snd_seq_client_info_get_name(info)) + ":" + portName;
    }
};

} // namespace zelton::test
