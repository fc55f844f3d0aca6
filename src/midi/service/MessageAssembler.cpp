#include "midi/service/MessageAssembler.h"

namespace zelton::midi::service {

namespace {

constexpr std::uint8_t kFirstStatus = 0x80;
constexpr std::uint8_t kFirstSystem = 0xF0;
constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kTimeCodeQuarterFrame = 0xF1;
constexpr std::uint8_t kSongPosition = 0xF2;
constexpr std::uint8_t kSongSelect = 0xF3;
constexpr std::uint8_t kTuneRequest = 0xF6;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kFirstRealTime = 0xF8;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kChannelPressure = 0xD0;

// Data bytes a channel message needs.
std::uint8_t ChannelDataBytes(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0U;
    return kind == kProgramChange || kind == kChannelPressure ? 1 : 2;
}

} // namespace

void MessageAssembler::Feed(std::span<const std::uint8_t> read, AssembledInput& out) {
    // System Exclusive bytes of this read not yet handed on start at `run`; they go on together,
    // up to the next byte that is not theirs.
    std::size_t run = 0;
    const auto handOn = [&](std::size_t end, SysexEnd how) {
        out.Sysex(read.subspan(run, end - run), how);
    };
    for (std::size_t i = 0; i < read.size(); ++i) {
        const std::uint8_t byte = read[i];
        if (byte >= kFirstRealTime) {
            // Real-time bytes may come anywhere, inside other messages too, and are messages of
            // their own.
            if (inSysex_ && !sysexCut_ && i > run) {
                handOn(i, SysexEnd::Continues);
            }
            out.Short(byte);
            run = i + 1;
            continue;
        }
        if (inSysex_) {
            if (byte < kFirstStatus || byte == kSysexEnd) {
                const bool ends = byte == kSysexEnd;
                if (sysexCut_) {
                    out.Dropped(Drop::SysexBytes, 1);
                    run = i + 1;
                } else if (sysexLength_ == kMaxSysexLength) {
                    handOn(i, SysexEnd::Cut);
                    out.Dropped(Drop::SysexCut, 1);
                    out.Dropped(Drop::SysexBytes, 1);
                    sysexCut_ = true;
                    run = i + 1;
                } else {
                    ++sysexLength_;
                    if (ends) {
                        handOn(i + 1, SysexEnd::Ends);
                        run = i + 1;
                    }
                }
                inSysex_ = !ends;
                continue;
            }
            // Another message begins: this one ended without its F7.
            if (!sysexCut_) {
                handOn(i, SysexEnd::Cut);
                out.Dropped(Drop::Fragment, 1);
            }
            inSysex_ = false;
        }
        if (byte == kSysexStart) {
            DropPending(out);
            running_ = 0;
            inSysex_ = true;
            sysexCut_ = false;
            sysexLength_ = 1;
            run = i;
        } else if (byte >= kFirstStatus) {
            Status(byte, out);
        } else {
            Data(byte, out);
        }
    }
    if (inSysex_ && !sysexCut_ && run < read.size()) {
        handOn(read.size(), SysexEnd::Continues);
    }
    if (framing_ == Framing::Events) {
        // An event holds its whole message: what it did not complete stays incomplete.
        DropPending(out);
    }
}

void MessageAssembler::Reset(AssembledInput& out) {
    if (inSysex_ && !sysexCut_) {
        out.Sysex({}, SysexEnd::Cut);
    }
    inSysex_ = false;
    sysexCut_ = false;
    running_ = 0;
    status_ = 0;
    statusSent_ = false;
    have_ = 0;
}

void MessageAssembler::Status(std::uint8_t status, AssembledInput& out) {
    DropPending(out);
    if (status < kFirstSystem) {
        running_ = status;
        status_ = status;
        needed_ = ChannelDataBytes(status);
        statusSent_ = true;
        return;
    }
    // System common messages end running status.
    running_ = 0;
    switch (status) {
    case kTimeCodeQuarterFrame:
    case kSongSelect:
        needed_ = 1;
        break;
    case kSongPosition:
        needed_ = 2;
        break;
    case kTuneRequest:
        out.Short(status);
        return;
    default: // F7 outside a message, and the undefined F4 and F5
        out.Dropped(Drop::StrayBytes, 1);
        return;
    }
    status_ = status;
    statusSent_ = true;
}

void MessageAssembler::Data(std::uint8_t data, AssembledInput& out) {
    if (status_ == 0) {
        if (framing_ == Framing::Events || running_ == 0) {
            out.Dropped(Drop::StrayBytes, 1);
            return;
        }
        status_ = running_;
        needed_ = ChannelDataBytes(running_);
        statusSent_ = false;
    }
    data_[have_++] = data;
    if (have_ < needed_) {
        return;
    }
    std::uint32_t packed = status_;
    for (std::uint8_t i = 0; i < have_; ++i) {
        packed |= static_cast<std::uint32_t>(data_[i]) << (8 * (i + 1));
    }
    out.Short(packed);
    have_ = 0;
    statusSent_ = false;
    // In a stream the next data bytes may be another message of the same status.
    if (framing_ == Framing::Events || status_ >= kFirstSystem) {
        status_ = 0;
    }
}

void MessageAssembler::DropPending(AssembledInput& out) {
    if (status_ != 0 && (statusSent_ || have_ > 0)) {
        out.Dropped(Drop::Fragment, 1);
    }
    status_ = 0;
    statusSent_ = false;
    have_ = 0;
}

} // namespace zelton::midi::service
