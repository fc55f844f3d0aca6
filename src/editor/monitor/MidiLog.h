#pragma once
// What the MIDI monitor lists: every message the output port is handed and every one the input
// delivers, with the time, the direction, the device, the bytes and, for what was sent, what
// became of it. Rows are kept in a ring of fixed size, made on the window's thread as the
// messages pass, in constant time and without painting anything: a flood of input cannot grow
// memory, and a paced send is not slowed. The oldest rows go first and are counted.

#include "midi/OutputWatch.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zelton::editor {

enum class Direction : std::uint8_t { Out, In };

enum class Outcome : std::uint8_t {
    Sending,     // handed to the device, no report yet
    Sent,        // the device reports it left
    Unconfirmed, // the device could not confirm that it left
    Failed,      // refused or reported failed
    Received,
};

struct LogRow {
    std::uint64_t number = 0;  // 1 for the first row ever made
    std::int64_t time = 0;     // milliseconds since the epoch
    std::uint16_t device = 0;  // see DeviceName
    std::uint16_t failure = 0; // see FailureText, for a failed send
    std::uint16_t length = 0;  // bytes of the whole message; the first kKeptBytes are kept
    Direction direction = Direction::Out;
    Outcome outcome = Outcome::Sending;
    bool channelChange = false; // sent as the converter's change of channel
    static constexpr std::size_t kKeptBytes = 32;
    std::array<std::uint8_t, kKeptBytes> bytes{};

    [[nodiscard]] std::span<const std::uint8_t> KeptBytes() const {
        return std::span(bytes).first(length < kKeptBytes ? length : kKeptBytes);
    }
};

class MidiLog final : public midi::OutputWatch {
public:
    static constexpr std::size_t kCapacity = 10000;

    // The time of a row, milliseconds since the epoch; the clock of the system unless a test
    // gives one.
    using Clock = std::int64_t (*)();
    explicit MidiLog(Clock clock = nullptr);

    // The output port's watch.
    std::uint64_t Handed(std::span<const std::uint8_t> bytes, const std::string& device) override;
    void Settled(std::uint64_t message, midi::MMRESULT result, const std::string& text) override;
    // A message the input delivered.
    void Received(std::span<const std::uint8_t> bytes, const std::string& device);

    // While on, messages sent are taken as the converter's change of channel (see
    // protocol::MessageContext).
    void SetSendingChannelChange(bool on) { channelChange_ = on; }

    // While paused no row is made; the messages that passed meanwhile are counted.
    void SetPaused(bool paused) { paused_ = paused; }
    [[nodiscard]] bool Paused() const { return paused_; }
    // Forgets every row and every count.
    void Clear();

    [[nodiscard]] std::size_t Size() const { return rows_.size(); }
    // Row i of those kept, 0 the oldest.
    [[nodiscard]] const LogRow& Row(std::size_t i) const;
    // The number of the oldest row kept, and of the next row to come.
    [[nodiscard]] std::uint64_t FirstNumber() const { return nextNumber_ - rows_.size(); }
    [[nodiscard]] std::uint64_t NextNumber() const { return nextNumber_; }
    // Rows dropped for newer ones; messages that passed while paused.
    [[nodiscard]] std::uint64_t Dropped() const { return dropped_; }
    [[nodiscard]] std::uint64_t Unlisted() const { return unlisted_; }
    // Moves on whenever Clear runs, and whenever an outcome is settled.
    [[nodiscard]] std::uint64_t Generation() const { return generation_; }
    [[nodiscard]] std::uint64_t OutcomeRevision() const { return outcomeRevision_; }

    [[nodiscard]] const std::string& DeviceName(std::uint16_t device) const;
    [[nodiscard]] const std::string& FailureText(std::uint16_t failure) const;

private:
    LogRow* Append(Direction direction, std::span<const std::uint8_t> bytes,
                   const std::string& device);
    // Index of `text` in `texts`, added when new; past kMaxTexts, index 0.
    static std::uint16_t Intern(std::vector<std::string>& texts, const std::string& text,
                                std::uint16_t& last);

    Clock clock_;
    std::vector<LogRow> rows_; // a ring once full: head_ is the oldest
    std::size_t head_ = 0;
    std::uint64_t nextNumber_ = 1;
    std::uint64_t dropped_ = 0;
    std::uint64_t unlisted_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t outcomeRevision_ = 0;
    bool paused_ = false;
    bool channelChange_ = false;
    std::vector<std::string> devices_;
    std::vector<std::string> failures_;
    std::uint16_t lastDevice_ = 0;
    std::uint16_t lastFailure_ = 0;
};

// Keeps the log taking sends as a change of channel for as long as it lives.
class ChannelChangeSends {
public:
    explicit ChannelChangeSends(MidiLog& log) : log_(log) { log_.SetSendingChannelChange(true); }
    ~ChannelChangeSends() { log_.SetSendingChannelChange(false); }
    ChannelChangeSends(const ChannelChangeSends&) = delete;
    ChannelChangeSends& operator=(const ChannelChangeSends&) = delete;

private:
    MidiLog& log_;
};

} // namespace zelton::editor
