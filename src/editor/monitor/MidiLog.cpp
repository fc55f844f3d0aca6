/*
 * Records each MIDI message as a fixed-size row in a ring of kCapacity rows, numbered one after
 * another. The number Handed returns lets a later Settled call find its row by its distance from
 * the oldest kept number. Device names and failure texts are each stored once in a table, and rows
 * hold only their 16-bit indexes. Clear empties the rows and counts and moves the generation on,
 * but numbering carries on, so numbers given out before a Clear fall below FirstNumber and are
 * ignored.
 */
#include "editor/monitor/MidiLog.h"

#include <QDateTime>
#include <algorithm>

namespace zelton::editor {

namespace {

// Device names and failure texts are few; a flood of new ones (a device renamed at every
// message) must not grow memory either.
constexpr std::size_t kMaxTexts = 256;

std::int64_t SystemTime() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// A null clock falls back to the system clock, so clock_ is never null when Append calls it.
MidiLog::MidiLog(Clock clock) : clock_(clock != nullptr ? clock : &SystemTime) {
    // Index 0 stands for every text past the limit.
    devices_.emplace_back("(other device)");
    failures_.emplace_back("failed");
}

std::uint16_t MidiLog::Intern(std::vector<std::string>& texts, const std::string& text,
                              std::uint16_t& last) {
    // The text matched last is checked first, so a run of messages from one device costs a single
    // comparison instead of a search.
    if (texts[last] == text) {
        return last;
    }
    // The search starts past index 0, the placeholder that stands for texts over the limit.
    const auto found = std::find(texts.begin() + 1, texts.end(), text);
    if (found != texts.end()) {
        last = static_cast<std::uint16_t>(found - texts.begin());
    } else if (texts.size() < kMaxTexts) {
        texts.push_back(text);
        last = static_cast<std::uint16_t>(texts.size() - 1);
    } else {
        // `last` is left as it was, so the next call still compares against the last text that got
        // its own index.
        return 0;
    }
    return last;
}

LogRow* MidiLog::Append(Direction direction, std::span<const std::uint8_t> bytes,
                        const std::string& device) {
    if (paused_) {
        ++unlisted_;
        return nullptr;
    }
    LogRow* row = nullptr;
    if (rows_.size() < kCapacity) {
        // Reserving the full capacity once means emplace_back never reallocates and copies
        // thousands of rows in the middle of a flood.
        if (rows_.capacity() < kCapacity) {
            rows_.reserve(kCapacity);
        }
        row = &rows_.emplace_back();
    } else {
        // Full: the oldest row is overwritten and head_ moves on. With head_ 0, slot 0 is reused
        // and head_ becomes 1, so Row(0) now reads slot 1, the oldest left.
        row = &rows_[head_];
        head_ = (head_ + 1) % kCapacity;
        ++dropped_;
    }
    row->number = nextNumber_++;
    row->time = clock_();
    row->device = Intern(devices_, device, lastDevice_);
    row->failure = 0;
    // The whole length is kept, clamped to 65535, while only the first kKeptBytes bytes are copied
    // below.
    row->length = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), UINT16_MAX));
    row->direction = direction;
    // Sent rows stay Sending until Settled reports on them by number.
    row->outcome = direction == Direction::Out ? Outcome::Sending : Outcome::Received;
    row->channelChange = direction == Direction::Out && channelChange_;
    const std::span<const std::uint8_t> kept =
        bytes.first(std::min(bytes.size(), LogRow::kKeptBytes));
    std::copy(kept.begin(), kept.end(), row->bytes.begin());
    return row;
}

std::uint64_t MidiLog::Handed(std::span<const std::uint8_t> bytes, const std::string& device) {
    const LogRow* row = Append(Direction::Out, bytes, device);
    // 0 while paused: numbers start at 1 and FirstNumber is never below 1, so Settled ignores 0.
    return row != nullptr ? row->number : 0;
}

void MidiLog::Received(std::span<const std::uint8_t> bytes, const std::string& device) {
    Append(Direction::In, bytes, device);
}

void MidiLog::Settled(std::uint64_t message, midi::MMRESULT result, const std::string& text) {
    if (message < FirstNumber() || message >= nextNumber_) {
        return; // dropped already, or cleared
    }
    const std::size_t offset = static_cast<std::size_t>(message - FirstNumber());
    // Example: nextNumber_ 10051 with 10000 rows kept gives FirstNumber 51; message 60 has offset
    // 9 and lives in slot (head_ + 9) % 10000.
    LogRow& row = rows_[(head_ + offset) % rows_.size()];
    if (result == midi::MMSYSERR_NOERROR) {
        row.outcome = Outcome::Sent;
    } else if (result == midi::MIDIERR_UNCONFIRMED) {
        row.outcome = Outcome::Unconfirmed;
    } else {
        row.outcome = Outcome::Failed;
        row.failure = Intern(failures_, text, lastFailure_);
    }
    // The model compares this counter to repaint outcomes settled since its last sync.
    ++outcomeRevision_;
}

// nextNumber_ and the interned texts are kept, so numbers still held by callers fall outside the
// range Settled accepts.
void MidiLog::Clear() {
    rows_.clear();
    head_ = 0;
    dropped_ = 0;
    unlisted_ = 0;
    ++generation_;
}

// `i` must be below Size(). Until the ring is full head_ is 0, and slot i is row i.
const LogRow& MidiLog::Row(std::size_t i) const {
    return rows_[(head_ + i) % rows_.size()];
}

const std::string& MidiLog::DeviceName(std::uint16_t device) const {
    return devices_.at(device);
}

const std::string& MidiLog::FailureText(std::uint16_t failure) const {
    return failures_.at(failure);
}

} // namespace zelton::editor
