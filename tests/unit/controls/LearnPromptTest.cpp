/*
 * Checks that a TLearnPrompt starts hidden, and that ShowOver places it exactly on a field's
 * geometry with italic text. The field keeps its own text, and the prompt lets mouse events
 * through to it.
 */
#include "controls/LearnPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using zelton::controls::TLearnPrompt;

namespace {

TEST(LearnPrompt, HiddenUntilShownThenItalicOverTheFieldWhichKeepsItsText) {
    QWidget window;
    window.resize(200, 40);
    auto* field = new QLineEdit(QStringLiteral("Modulation Wheel"), &window);
    field->setGeometry(5, 5, 160, 21);
    auto* prompt = new TLearnPrompt(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(prompt->isVisible());

    prompt->ShowOver(field->geometry(), QStringLiteral("Move a controller..."));
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->geometry(), field->geometry());
    EXPECT_TRUE(prompt->font().italic());
    EXPECT_EQ(prompt->text(), QStringLiteral("Move a controller..."));
    EXPECT_EQ(field->text(), QStringLiteral("Modulation Wheel"));
    // It lets the clicks through to the field beneath.
    EXPECT_TRUE(prompt->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A pixel near the top right of the field's area shows the prompt's ground, so the prompt is
    // drawn over the field, not beneath it.
    const QImage picture = window.grab(field->geometry()).toImage();
    EXPECT_EQ(picture.pixel(picture.width() - 3, 2), TLearnPrompt::kGround.rgb());
}

} // namespace
