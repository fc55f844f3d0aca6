/*
 * Tests choosing the font for the layout. LayoutFont gives an 11-pixel font of a family, and
 * LayoutFontCandidates lists families in order of preference. ChooseLayoutFont picks the first
 * installed candidate under which the window's texts fit, and TextsThatDoNotFit names the texts
 * that are cut. Tests that need particular fonts installed are skipped where those fonts are
 * missing.
 */
#include "editor/widgets/EditorFont.h"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

// Gives the first candidate that is installed, or an empty QString when none is.
QString FirstInstalledCandidate() {
    for (const QString& family : LayoutFontCandidates()) {
        if (IsFamilyInstalled(family)) {
            return family;
        }
    }
    return {};
}

TEST(EditorFont, LayoutFontIsElevenPixelsHigh) {
    EXPECT_EQ(LayoutFont(QStringLiteral("DejaVu Sans")).pixelSize(), 11);
    EXPECT_EQ(LayoutFontCandidates().front(), QStringLiteral("MS Sans Serif"));
}

TEST(EditorFont, FirstInstalledCandidateWinsWhenEveryTextFits) {
    const QString first = FirstInstalledCandidate();
    if (first.isEmpty()) {
        GTEST_SKIP() << "none of the candidate fonts is installed";
    }
    QWidget window;
    auto* label = new QLabel(QStringLiteral("Mode"), &window);
    // At 200 by 13 pixels, "Mode" fits at 11 pixels, so the first installed candidate is kept.
    label->setGeometry(0, 0, 200, 13);
    const QFont chosen = ChooseLayoutFont(&window);
    EXPECT_EQ(chosen.family(), first);
    EXPECT_EQ(chosen.pixelSize(), 11);
    EXPECT_TRUE(TextsThatDoNotFit(&window).isEmpty());
}

TEST(EditorFont, NarrowerCandidateIsTakenWhenAWiderOneCutsAText) {
    const QString wide = QStringLiteral("DejaVu Sans");
    const QString narrow = QStringLiteral("DejaVu Sans Condensed");
    if (!IsFamilyInstalled(wide) || !IsFamilyInstalled(narrow) ||
        FirstInstalledCandidate() != wide) {
        GTEST_SKIP() << "needs DejaVu Sans and its condensed face, and no earlier candidate";
    }
    const QString text = QStringLiteral("Send Parameters Real Time ");
    const int wideWidth = QFontMetrics(LayoutFont(wide)).horizontalAdvance(text);
    const int narrowWidth = QFontMetrics(LayoutFont(narrow)).horizontalAdvance(text);
    ASSERT_LT(narrowWidth, wideWidth);
    QWidget window;
    auto* label = new QLabel(text, &window);
    // The width sits halfway between the two advances: with 160 and 140, say, it is 150. That cuts
    // the text in the wide face and fits it in the condensed one.
    label->setGeometry(0, 0, (wideWidth + narrowWidth) / 2, 13);
    EXPECT_EQ(ChooseLayoutFont(&window).family(), narrow);
    EXPECT_TRUE(TextsThatDoNotFit(&window).isEmpty());
}

TEST(EditorFont, CutTextsAreFound) {
    QWidget window;
    window.setFont(LayoutFont(FirstInstalledCandidate()));
    auto* label = new QLabel(QStringLiteral("A rather long row label"), &window);
    // Widths of 20 and 30 pixels are far too small for either text, so both are reported as cut.
    label->setGeometry(0, 0, 20, 13);
    auto* box = new QCheckBox(QStringLiteral("Startup send"), &window);
    box->setGeometry(0, 20, 30, 17);
    const QStringList cut = TextsThatDoNotFit(&window);
    EXPECT_TRUE(cut.contains(QStringLiteral("A rather long row label")));
    EXPECT_TRUE(cut.contains(QStringLiteral("Startup send")));
}

} // namespace
} // namespace zelton::editor
