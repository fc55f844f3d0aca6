#pragma once
// One ordered record of what the editing operations did: messages, progress window, pauses,
// display calls. Tests compare it with the expected sequence.

#include "RecordingPort.h"
#include "editor/editing/PresetTransfer.h"

#include <string>
#include <vector>

namespace zelton::editor::test {

using Events = std::vector<std::string>;

inline std::string Hex(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

class RecordingProgress final : public BulkSendProgress {
public:
    explicit RecordingProgress(Events& events) : events_(events) {}
    void Show(int messageCount) override {
        visible = true;
        events_.push_back("show " + std::to_string(messageCount));
    }
    void Advance(int sent) override { events_.push_back("progress " + std::to_string(sent)); }
    void Hide() override {
        visible = false;
        events_.push_back("hide");
    }
    bool visible = false;

private:
    Events& events_;
};

// Logs every message handed to the port as "send <hex>".
inline void LogMessages(RecordingPort& port, Events& events) {
    port.onMessage = [&events](const Bytes& bytes) { events.push_back("send " + Hex(bytes)); };
}

inline PresetTransfer::Pause LoggingPause(Events& events) {
    return [&events](int ms) { events.push_back("pause " + std::to_string(ms)); };
}

} // namespace zelton::editor::test
