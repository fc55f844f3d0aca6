// What a device sends, in the reads a service makes of it, taken apart into whole messages: what
// goes on, and what is dropped and counted.

#include "midi/service/MessageAssembler.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelton::midi::service {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the assembler handed on, one entry a message in the order the messages began:
// "short 643C90", "sysex F0 01 02 F7" (the pieces of one System Exclusive message joined, the
// real-time bytes that came between them after it) or "sysex F0 01 cut"; and what it dropped.
class Transcript final : public AssembledInput {
public:
    // Packs nothing itself: the assembler hands the status in the low byte and the data bytes
    // above it, so 90 3C 64 prints as "short 643C90".
    void Short(std::uint32_t packed) override {
        // Room for "short ", up to eight hex digits of a 32-bit value and the terminator.
        char text[24];
        std::snprintf(text, sizeof text, "short %06X", packed);
        entries.emplace_back(text);
    }
    // The first piece opens an entry and later pieces append to that same entry, so a short
    // message arriving mid-message lands after it in entries while the System Exclusive bytes keep
    // joining the earlier one.
    void Sysex(std::span<const std::uint8_t> bytes, SysexEnd end) override {
        if (!inSysex_) {
            entries.emplace_back("sysex");
            sysex_ = entries.size() - 1;
            inSysex_ = true;
        }
        for (const std::uint8_t byte : bytes) {
            // Three characters, a space and two hex digits, plus the terminator.
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", byte);
            entries[sysex_] += hex;
        }
        // Counts only the bytes handed on, never those the assembler drops past the cap.
        sysexBytes += bytes.size();
        // Continues leaves the entry open for the next piece; Cut marks it and any other end
        // closes it, so the next piece starts a new entry.
        if (end != SysexEnd::Continues) {
            if (end == SysexEnd::Cut) {
                entries[sysex_] += " cut";
            }
            inSysex_ = false;
        }
    }
    // Only tallies per kind; a dropped byte never appears in entries.
    void Dropped(Drop what, std::size_t count) override {
        switch (what) {
        case Drop::Fragment:
            fragments += count;
            break;
        case Drop::StrayBytes:
            stray += count;
            break;
        case Drop::SysexCut:
            sysexCut += count;
            break;
        case Drop::SysexBytes:
            sysexDropped += count;
            break;
        }
    }

    // One string per message, in the order the messages began.
    std::vector<std::string> entries;
    std::size_t fragments = 0;
    std::size_t stray = 0;
    std::size_t sysexCut = 0;
    std::size_t sysexDropped = 0;
    std::size_t sysexBytes = 0;

private:
    // Whether an entry is open for further System Exclusive pieces; sysex_ is its index, kept as
    // an index because emplace_back of a short message in between may reallocate entries.
    bool inSysex_ = false;
    std::size_t sysex_ = 0;
};

// A fresh assembler per call, so nothing left waiting in one case reaches the next; each read is
// fed in turn as one Feed.
Transcript Assemble(Framing framing, const std::vector<Bytes>& reads) {
    MessageAssembler assembler(framing);
    Transcript out;
    for (const Bytes& read : reads) {
        assembler.Feed(read, out);
    }
    return out;
}

// Fragments and stray default to 0, so a case that lists neither expects nothing dropped.
struct Case {
    const char* what;
    std::vector<Bytes> reads;
    std::vector<std::string> entries;
    std::size_t fragments = 0;
    std::size_t stray = 0;
};

// Compares entries and the fragment and stray tallies only; the System Exclusive counters are
// checked in the tests that cap them.
void Check(Framing framing, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Transcript out = Assemble(framing, c.reads);
        EXPECT_EQ(out.entries, c.entries) << c.what;
        EXPECT_EQ(out.fragments, c.fragments) << c.what << ": fragments";
        EXPECT_EQ(out.stray, c.stray) << c.what << ": stray bytes";
    }
}

// Both framings take whole messages the same way.
TEST(MessageAssembler, WholeMessagesGoOnAndWhatIsNotWholeIsDroppedAndCounted) {
    const std::vector<Case> cases = {
        {"channel messages of two and one data bytes",
         {{0x90, 0x3C, 0x64}, {0xCF, 0x02}, {0xD5, 0x40}, {0xE0, 0x00, 0x40}},
         {"short 643C90", "short 0002CF", "short 0040D5", "short 4000E0"}},
        {"real-time bytes alone",
         {{0xF8}, {0xFA}, {0xFE}, {0xFF}},
         {"short 0000F8", "short 0000FA", "short 0000FE", "short 0000FF"}},
        {"system common",
         {{0xF1, 0x23}, {0xF2, 0x01, 0x02}, {0xF3, 0x05}, {0xF6}},
         {"short 0023F1", "short 0201F2", "short 0005F3", "short 0000F6"}},
        // The device that taught controller 0: a status byte whose data never came.
        {"a lone control change status", {{0xB0}, {0x90, 0x3C, 0x64}}, {"short 643C90"}, 1, 0},
        {"a status cut short by the next",
         {{0xB0, 0x07, 0x90, 0x3C, 0x64}},
         {"short 643C90"},
         1,
         0},
        {"a system common message cut short", {{0xF2, 0x01, 0xF6}}, {"short 0000F6"}, 1, 0},
        {"data bytes of no message", {{0x3C, 0x64}, {0x90, 0x3C, 0x64}}, {"short 643C90"}, 0, 2},
        {"F7 outside System Exclusive, F4 and F5", {{0xF7}, {0xF4}, {0xF5}}, {}, 0, 3},
        {"a real-time byte inside a message",
         {{0x90, 0xF8, 0x3C, 0xFA, 0x64}},
         {"short 0000F8", "short 0000FA", "short 643C90"}},
        {"a whole System Exclusive message", {{0xF0, 0x70, 0x01, 0xF7}}, {"sysex F0 70 01 F7"}},
        {"a clock inside it",
         {{0xF0, 0x01, 0xF8, 0x02, 0xF7}},
         {"sysex F0 01 02 F7", "short 0000F8"}},
        {"cut short by a note on",
         {{0xF0, 0x01, 0x02, 0x90, 0x3C, 0x64}},
         {"sysex F0 01 02 cut", "short 643C90"},
         1,
         0},
        {"cut short by the next one",
         {{0xF0, 0x01, 0xF0, 0x05, 0xF7}},
         {"sysex F0 01 cut", "sysex F0 05 F7"},
         1,
         0},
        {"a message cut short by System Exclusive",
         {{0x90, 0x3C, 0xF0, 0xF7}},
         {"sysex F0 F7"},
         1,
         0},
        {"System Exclusive in chunks",
         {{0xF0, 0x01, 0x02}, {0x03, 0x04}, {0x05, 0xF7}},
         {"sysex F0 01 02 03 04 05 F7"}},
        {"nothing at all", {{}}, {}},
    };
    // Every case here fits in one read, so running status and joining across reads never come into
    // it and both framings must agree.
    Check(Framing::Stream, cases);
    Check(Framing::Events, cases);
}

// A cable's byte stream: a message goes on in the next read, and a status byte that repeats
// may be left out.
TEST(MessageAssembler, AStreamCarriesMessagesOverReadsAndRunningStatus) {
    // Expectations that hold only for a byte stream: a message split over reads is joined, and
    // data bytes after a complete channel message reuse its status until a system common or System
    // Exclusive status ends it.
    Check(Framing::Stream,
          {
              {"a message over two reads", {{0xB0}, {0x07, 0x64}}, {"short 6407B0"}},
              {"over three reads", {{0x90}, {0x3C}, {0x64}}, {"short 643C90"}},
              {"running status",
               {{0x90, 0x3C, 0x64, 0x3E, 0x64}, {0x40, 0x00}},
               {"short 643C90", "short 643E90", "short 004090"}},
              {"running status of one data byte",
               {{0xC0, 0x01, 0x02}},
               {"short 0001C0", "short 0002C0"}},
              {"half a message under running status",
               {{0x90, 0x3C, 0x64, 0x3E, 0x80, 0x3C, 0x00}},
               {"short 643C90", "short 003C80"},
               1,
               0},
              {"system common ends running status",
               {{0x90, 0x3C, 0x64, 0xF6, 0x3E, 0x64}},
               {"short 643C90", "short 0000F6"},
               0,
               2},
              {"System Exclusive ends running status",
               {{0x90, 0x3C, 0x64, 0xF0, 0xF7, 0x3E, 0x64}},
               {"short 643C90", "sysex F0 F7"},
               0,
               2},
              {"real-time bytes keep running status",
               {{0x90, 0x3C, 0x64, 0xF8, 0x3E, 0x64}},
               {"short 643C90", "short 0000F8", "short 643E90"}},
          });
}

// One message an event: what an event does not complete is not completed by the next one.
TEST(MessageAssembler, EventsHoldTheirWholeMessage) {
    // The same kind of input under Events: the lone B0 is a fragment and the 07 64 of the next
    // event are two stray bytes, as nothing carries over between events.
    Check(Framing::Events,
          {
              {"a message over two events", {{0xB0}, {0x07, 0x64}}, {}, 1, 2},
              {"no running status", {{0x90, 0x3C, 0x64, 0x3E, 0x64}}, {"short 643C90"}, 0, 2},
              {"half a message at the end of an event",
               {{0x90, 0x3C}, {0x80, 0x3C, 0x00}},
               {"short 003C80"},
               1,
               0},
          });
}

// Run under both framings, since a long System Exclusive message arrives in several reads either
// way.
TEST(MessageAssembler, SystemExclusiveIsCappedAndTheRestDroppedAndCounted) {
    for (const Framing framing : {Framing::Stream, Framing::Events}) {
        struct Length {
            std::size_t bytes;        // F0, data and F7
            bool cut;                 // longer than kept
            std::size_t droppedBytes; // past the cap, F7 included
        };
        // Exactly the cap, one byte over and a thousand over; over the cap the F7 is the last byte
        // dropped, so one over drops just 1.
        for (const Length length :
             {Length{kMaxSysexLength, false, 0}, Length{kMaxSysexLength + 1, true, 1},
              Length{kMaxSysexLength + 1000, true, 1000}}) {
            // Filler 0x11 between F0 and F7, so the last kept byte is known whether or not the cap
            // cuts the message.
            Bytes message(length.bytes, 0x11);
            message.front() = 0xF0;
            message.back() = 0xF7;
            // The note on after it shows the assembler is back to whole messages once the long
            // message ends or is cut.
            message.insert(message.end(), {0x90, 0x3C, 0x64}); // still taken afterwards
            // In chunks of 256 bytes, as the ALSA sequencer and JACK hand it over.
            std::vector<Bytes> reads;
            // For kMaxSysexLength + 1 bytes plus the three of the note on, the last chunk is
            // whatever is left after the full 256-byte ones.
            for (std::size_t at = 0; at < message.size(); at += 256) {
                // Iterator offsets are signed, hence the casts from the unsigned positions.
                reads.emplace_back(message.begin() + static_cast<std::ptrdiff_t>(at),
                                   message.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(at + 256, message.size())));
            }
            const Transcript out = Assemble(framing, reads);
            ASSERT_EQ(out.entries.size(), 2U) << length.bytes;
            EXPECT_EQ(out.entries.back(), "short 643C90");
            const std::string& sysex = out.entries.front();
            // A cut message ends on the filler byte at the cap, because its F7 lies among the
            // dropped bytes.
            EXPECT_TRUE(sysex.ends_with(length.cut ? " 11 cut" : " 11 F7")) << length.bytes;
            // Kept bytes stop at the cap: for one byte over, kMaxSysexLength bytes go on and 1 is
            // dropped.
            EXPECT_EQ(out.sysexBytes, std::min(length.bytes, kMaxSysexLength)) << length.bytes;
            EXPECT_EQ(out.sysexCut, length.cut ? 1U : 0U) << length.bytes;
            EXPECT_EQ(out.sysexDropped, length.droppedBytes) << length.bytes;
            // A message cut at the cap is counted in sysexCut, never as a fragment.
            EXPECT_EQ(out.fragments, 0U);
        }
    }
}

// An endless message never grows anything: the bytes go on as they come, up to the cap.
TEST(MessageAssembler, AnEndlessSystemExclusiveMessageIsHandedOnAsItComes) {
    // Events framing: a System Exclusive message carries on across events, unlike a channel
    // message.
    MessageAssembler assembler(Framing::Events);
    Transcript out;
    assembler.Feed(Bytes{0xF0, 0x01, 0x02}, out);
    EXPECT_EQ(out.sysexBytes, 3U) << "the first chunk went on before the message ended";
    const Bytes chunk(4096, 0x22);
    // 4096000 bytes of data with no F7, far more than the cap.
    for (int i = 0; i < 1000; ++i) {
        assembler.Feed(chunk, out);
    }
    EXPECT_EQ(out.sysexBytes, kMaxSysexLength);
    EXPECT_EQ(out.sysexCut, 1U);
    // Everything fed minus what was kept: the first 3 bytes and 1000 chunks of 4096, less
    // kMaxSysexLength.
    EXPECT_EQ(out.sysexDropped, 3U + 1000U * chunk.size() - kMaxSysexLength);
    assembler.Feed(Bytes{0x90, 0x3C, 0x64}, out);
    EXPECT_EQ(out.entries.back(), "short 643C90");
    EXPECT_EQ(out.fragments, 0U) << "a message cut at the cap is not counted again";
}

TEST(MessageAssembler, ResetCutsWhatWasUnderWayAndCountsNothing) {
    MessageAssembler assembler(Framing::Stream);
    Transcript out;
    assembler.Feed(Bytes{0xF0, 0x01}, out);
    // The open message is closed as cut but not counted, so fragments stays 0.
    assembler.Reset(out);
    assembler.Feed(Bytes{0x02, 0xF7, 0x90, 0x3C}, out);
    // Drops the 90 3C under way without a count; the 64 after it therefore has no message and is
    // stray.
    assembler.Reset(out);
    assembler.Feed(Bytes{0x64, 0x80, 0x3C, 0x00}, out);
    EXPECT_EQ(out.entries, (std::vector<std::string>{"sysex F0 01 cut", "short 003C80"}));
    EXPECT_EQ(out.fragments, 0U);
    EXPECT_EQ(out.stray, 3U) << "02 and F7 of the message that was cut, and 64";
}

// However a device's stream is cut into reads, the same messages come out of it.
TEST(MessageAssembler, AStreamGivesTheSameMessagesWhereverItIsCut) {
    // Running status, real-time bytes inside System Exclusive and inside a channel message, a
    // status with no data, a stray F7 and messages cut short, all in 29 bytes.
    const Bytes stream = {0x90, 0x3C, 0x64, 0x3E, 0x64, 0xF8, 0xB0, 0xF0, 0x01, 0x02,
                          0xF8, 0x03, 0xF7, 0xC1, 0x05, 0x06, 0xF1, 0x10, 0xE0, 0x00,
                          0xFA, 0x40, 0xF7, 0xB0, 0x07, 0xF0, 0x11, 0x90, 0x3C};
    const Transcript whole = Assemble(Framing::Stream, {stream});
    // Every pair of cut points with first no later than second, empty reads included: 30 times 31
    // over 2, that is 465 ways to split.
    for (std::size_t first = 0; first <= stream.size(); ++first) {
        for (std::size_t second = first; second <= stream.size(); ++second) {
            const auto at = [&](std::size_t i) {
                return stream.begin() + static_cast<std::ptrdiff_t>(i);
            };
            const Transcript cut = Assemble(Framing::Stream, {Bytes(stream.begin(), at(first)),
                                                              Bytes(at(first), at(second)),
                                                              Bytes(at(second), stream.end())});
            // ASSERT stops at the first split that differs, rather than reporting hundreds.
            ASSERT_EQ(cut.entries, whole.entries) << "cut at " << first << " and " << second;
            ASSERT_EQ(cut.fragments, whole.fragments);
            ASSERT_EQ(cut.stray, whole.stray);
        }
    }
    // C1 05 06 gives two program changes under running status, and FA inside E0 00 40 comes out
    // before the pitch bend it interrupted.
    EXPECT_EQ(whole.entries,
              (std::vector<std::string>{"short 643C90", "short 643E90", "short 0000F8",
                                        "sysex F0 01 02 03 F7", "short 0000F8", "short 0005C1",
                                        "short 0006C1", "short 0010F1", "short 0000FA",
                                        "short 4000E0", "sysex F0 11 cut"}));
    // B0 without data, the stray F7, B0 07 cut by F0, F0 11 cut by 90, and 90 3C left waiting.
    EXPECT_EQ(whole.fragments, 3U);
    // The F7 after the pitch bend is the only stray byte; no System Exclusive message is open
    // there.
    EXPECT_EQ(whole.stray, 1U);
}

} // namespace
} // namespace zelton::midi::service
