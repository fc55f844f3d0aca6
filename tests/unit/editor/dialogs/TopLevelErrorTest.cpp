/*
 * Checks that any error thrown inside RunGuarded, inside a Guarded callable or out of an event
 * handler ends up as one error message box. RecordedMessages swaps in a presenter that records
 * each message for as long as it lives, and then puts the old presenter back. Each test counts and
 * reads what was recorded.
 */
#include "editor/dialogs/TopLevelError.h"

#include "RecordingPresenter.h"
#include "midi/MidiErrors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

using test::RecordedMessages;

TEST(TopLevelError, PortErrorIsShownWithItsTextAndTheApplicationTitle) {
    RecordedMessages messages;
    // The caption expected is the application title, with an error icon and a single Ok button.
    RunGuarded([] { throw midi::EmidioutputError("MIDI output Device X not installed"); });
    ASSERT_EQ(messages.shown().size(), 1U);
    const Message& shown = messages.shown().front();
    EXPECT_EQ(shown.text, QStringLiteral("MIDI output Device X not installed"));
    EXPECT_EQ(shown.caption, QStringLiteral("zelton-editor"));
    EXPECT_EQ(shown.icon, MessageIcon::Error);
    EXPECT_EQ(shown.buttons, MessageButtons::Ok);
}

TEST(TopLevelError, AnythingThrownIsShownAndNothingEscapes) {
    RecordedMessages messages;
    RunGuarded([] { throw midi::EMidiInputError("input"); });
    RunGuarded([] { throw std::runtime_error("other"); });
    // A thrown value that is not an exception is still caught and shown; only its text being
    // non-empty is checked. The last call throws nothing, so three messages, not four.
    RunGuarded([] { throw 42; });
    RunGuarded([] {});
    ASSERT_EQ(messages.shown().size(), 3U);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("input"));
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("other"));
    EXPECT_FALSE(messages.shown()[2].text.isEmpty());
}

TEST(TopLevelError, GuardedCallableIgnoresSignalArguments) {
    RecordedMessages messages;
    int calls = 0;
    // Guarded turns a callable taking no arguments into one that accepts any, so it can be tied to
    // signals with parameters. Each of the two calls throws, and each is shown.
    auto slot = Guarded([&calls] {
        ++calls;
        throw midi::EmidioutputError("boom");
    });
    slot(3, QStringLiteral("argument"));
    slot();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(messages.shown().size(), 2U);
}

// An error that escapes an event handler is caught by the application's notify(), shown, and
// the event loop carries on.
class ThrowingObject : public QObject {
public:
    // Throws only on QEvent::User; every other event goes to the base class, so the object still
    // handles the rest.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw midi::EmidioutputError("from an event handler");
        }
        return QObject::event(e);
    }
};

TEST(TopLevelError, ApplicationNotifyCatchesWhatEscapesAHandler) {
    RecordedMessages messages;
    ThrowingObject target;
    QEvent event(QEvent::User);
    // sendEvent returns false because the throwing handler never returned and notify caught the
    // error.
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown().front().text, QStringLiteral("from an event handler"));

    // A posted event goes through notify too, when sendPostedEvents delivers it.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&target);
    EXPECT_EQ(messages.shown().size(), 2U);
}

// The presenter swap lasts for exactly the scope of RecordedMessages.
TEST(TopLevelError, ReplacedPresenterIsRestoredAfterItsScope) {
    MessagePresenter* before = &Presenter();
    {
        RecordedMessages messages;
        EXPECT_NE(&Presenter(), before);
    }
    EXPECT_EQ(&Presenter(), before);
}

} // namespace
} // namespace zelton::editor
