// Every page and dialog with its texts, as a person reads them; the captures are kept for the
// README.

#include "ScreenFixture.h"

#include <algorithm>

namespace zelton::test {
namespace {

// Only an exact match of a whole read word counts, so "Config" is not found inside a longer word
// such as "Configs".
bool HasWord(const std::vector<Word>& words, const QString& text) {
    return std::any_of(words.begin(), words.end(),
                       [&](const Word& word) { return word.text == text; });
}

// Joins every word read with '|', so a failure shows all that was read, for example
// "Config|MIDI|Master".
QString WordList(const std::vector<Word>& words) {
    QStringList texts;
    for (const Word& word : words) {
        texts << word.text;
    }
    return texts.join(QLatin1Char('|'));
}

// The pages and dialogs as a person sees them; the captures are kept for the README.
TEST_F(ScreenTest, EveryWindowShowsItsTexts) {
    ASSERT_TRUE(StartEditor(0));
    const auto expectWords = [](const QImage& picture, const QStringList& words,
                                const char* where) {
        const std::vector<Word> read = ReadAllWords(picture);
        for (const QString& word : words) {
            EXPECT_TRUE(HasWord(read, word)) << where << ": no \"" << word.toStdString() << "\" in "
                                             << WordList(read).toStdString();
        }
    };
    expectWords(picture_, {"Config", "MIDI", "Master", "Clock", "Triggers", "DAC", "Gate"},
                "Config page");
    ShowPage(QStringLiteral("MIDI"));
    expectWords(picture_, {"Devices", "KTZ2", "Control", "Firmware", "v3.x", "Merge", "Startup"},
                "MIDI page");
    ShowPage(QStringLiteral("About..."));
    // Only the strip at the bottom is read: 16 rows ending 4 rows above the bottom edge. For a
    // page 400 pixels high that is rows 380 to 395, so the version number is not mixed up with
    // other text.
    const int credit = 16;
    expectWords(picture_.copy(0, picture_.height() - 4 - credit, picture_.width(), credit),
                {"v3.04"}, "About page");
    Save(picture_, QStringLiteral("about"));

    ShowPage(QStringLiteral("Config"));
    ClickToolbarButton(kChannelButton);
    // The dialog is a top-level window of its own, found by its title, and not part of picture_.
    const auto dialog = watch_->WaitForWindow(kChannelTitle, kDrawTimeout);
    ASSERT_TRUE(dialog.has_value()) << "the channel dialog did not show";
    const QImage channel = watch_->CaptureDrawn(*dialog, kDrawTimeout);
    ASSERT_FALSE(channel.isNull());
    expectWords(channel, {"Actual", "New", "Cancel", "Ok"}, "channel dialog");
    Save(channel, QStringLiteral("channel"));
    ASSERT_TRUE(watch_->Close(*dialog));
    CloseEditor();
}

} // namespace
} // namespace zelton::test
