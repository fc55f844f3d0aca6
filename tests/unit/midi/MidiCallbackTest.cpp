/*
 * Calls the MIDI callback directly with a hand-built callback context, and checks what each
 * message kind stores in the event buffer or posts as a notice. The context points at an event
 * buffer with room for two records and at a notice window whose handler appends each notice it
 * processes to notices_. The Call helper invokes the callback and then drains the window, so a
 * test can read both the buffer and notices_ straight after. A last test checks how a TMyMidiHdr
 * lays out its header and zero-filled data block.
 */
#include "midi/MidiCallback.h"

#include "midi/CallbackContext.h"
#include "midi/EventBuffer.h"
#include "midi/MidiService.h"
#include "midi/NoticeWindow.h"
#include "midi/TMyMidiHdr.h"

#include <gtest/gtest.h>
#include <vector>

namespace zelton::midi {
namespace {

class MidiCallbackTest : public ::testing::Test {
protected:
    // The context only points at objects the fixture owns; a test can set eventBuffer to null
    // afterwards to act as a port without a buffer.
    MidiCallbackTest() {
        context_.noticeWindow = &window_;
        context_.eventBuffer = buffer_.get();
    }

    // Passes 1 as the handle and the context's address as the instance value, then processes the
    // window so that any notice the callback posted has already reached notices_.
    void Call(std::uint32_t message, std::uintptr_t param1, std::uintptr_t param2 = 0) {
        MidiCallback(1, message, reinterpret_cast<std::uintptr_t>(&context_), param1, param2);
        window_.ProcessNotices();
    }

    // Declared before window_, so it is built first and destroyed after the window whose handler
    // appends to it.
    std::vector<Notice> notices_;
    NoticeWindow window_{16, [this](const Notice& notice) { notices_.push_back(notice); }};
    // Two places only, so the third short message in the overflow test finds the buffer full.
    std::unique_ptr<EventBuffer> buffer_ = EventBuffer::Create(2);
    CallbackContext context_;
};

TEST_F(MidiCallbackTest, OtherMessagesAreIgnored) {
    // 0 is a message number the callback does not handle; 0x90 is passed as param1 so that ignored
    // short data would still show up if it were stored.
    for (const std::uint32_t message : {MIM_OPEN, MIM_CLOSE, MIM_ERROR, MOM_OPEN, MOM_CLOSE, 0U}) {
        Call(message, 0x90);
    }
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(buffer_->EventCount(), 0);
}

TEST_F(MidiCallbackTest, DonePostsTheHeaderToThePort) {
    MIDIHDR header;
    Call(MOM_DONE, reinterpret_cast<std::uintptr_t>(&header));
    ASSERT_EQ(notices_.size(), 1U);
    EXPECT_EQ(notices_[0].number, 0x3C9U);
    EXPECT_EQ(notices_[0].param, reinterpret_cast<std::uintptr_t>(&header));
    EXPECT_EQ(buffer_->EventCount(), 0);
}

TEST_F(MidiCallbackTest, LongDataNamesItsReceiveBuffer) {
    TMyMidiHdr buffer(16);
    buffer.SetNumber(7);
    // The callback finds the owning TMyMidiHdr through dwUser and stores its number, 7, as the
    // record's header, while the short message stays 0.
    buffer.Header()->dwUser = reinterpret_cast<std::uintptr_t>(&buffer);
    Call(MIM_LONGDATA, reinterpret_cast<std::uintptr_t>(buffer.Header()), 42);
    Call(MIM_LONGERROR, reinterpret_cast<std::uintptr_t>(buffer.Header()), 43);
    ASSERT_EQ(buffer_->EventCount(), 2);
    EXPECT_EQ(buffer_->Event(0).timestamp, 42U);
    EXPECT_EQ(buffer_->Event(0).shortMessage, 0U);
    EXPECT_EQ(buffer_->Event(0).header, 7U);
    EXPECT_EQ(buffer_->Event(1).timestamp, 43U);
    // Each of the two calls posts one notice; the second one is checked here.
    ASSERT_EQ(notices_.size(), 2U);
    EXPECT_EQ(notices_[1].number, 0x3C3U);
    EXPECT_EQ(notices_[1].param, 0U);
}

TEST_F(MidiCallbackTest, AFullBufferPostsOverflowAndNoBufferPostsNothing) {
    // The timestamps 1, 2 and 3 travel in param2; the third message finds both places taken,
    // stores nothing and posts a different notice number as the third notice.
    Call(MIM_DATA, 0x90, 1);
    Call(MIM_DATA, 0x91, 2);
    Call(MIM_DATA, 0x92, 3);
    ASSERT_EQ(notices_.size(), 3U);
    EXPECT_EQ(notices_[2].number, 0x400U);
    EXPECT_EQ(buffer_->EventCount(), 2);

    // Without a buffer the callback neither stores nor posts anything, so the count stays at 3.
    context_.eventBuffer = nullptr;
    Call(MIM_DATA, 0x93, 4);
    EXPECT_EQ(notices_.size(), 3U);
}

TEST_F(MidiCallbackTest, WithoutAContextNothingHappens) {
    // An instance value of 0 means there is no context, and the callback must return without using
    // one.
    EXPECT_NO_THROW(MidiCallback(1, MIM_DATA, 0, 0x90, 0));
}

TEST(TMyMidiHdrTest, CreationAllocatesZeroFilledBlocksOrNothing) {
    // A size of 0 allocates neither header nor data.
    TMyMidiHdr empty(0);
    EXPECT_EQ(empty.Header(), nullptr);
    EXPECT_EQ(empty.Data(), nullptr);

    TMyMidiHdr eight(8);
    ASSERT_NE(eight.Header(), nullptr);
    // lpData points at the block Data() returns, and the recorded length is the size asked for.
    EXPECT_EQ(eight.Header()->lpData, eight.Data());
    EXPECT_EQ(eight.Header()->dwBufferLength, 8U);
    EXPECT_EQ(eight.Header()->dwUser, 0U);
    EXPECT_EQ(eight.Header()->dwFlags, 0U);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(eight.Data()[i], 0);
    }
    // Owner reads the object back from the header's dwUser, which the callback relies on for long
    // data.
    eight.Header()->dwUser = reinterpret_cast<std::uintptr_t>(&eight);
    EXPECT_EQ(TMyMidiHdr::Owner(eight.Header()), &eight);
}

} // namespace
} // namespace zelton::midi
