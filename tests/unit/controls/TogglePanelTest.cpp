/*
 * Checks TTogglePanel, a fixed 13×13 widget whose colour is its whole state. Any colour but
 * kSilver counts as on, and a new panel starts with the palette's Button colour. It paints a face
 * inside a lowered bevel drawn in the palette's Dark and Light colours. A left click or Space only
 * calls OnClick, and the handler chooses the next colour. The fixture puts one panel at (20, 20)
 * in a shown 100×100 window and counts OnClick calls in clicks_; the paint tests compare grabbed
 * or rendered pixels exactly.
 */
#include "controls/TogglePanel.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using zelton::controls::Bevel;
using zelton::controls::kSilver;
using zelton::controls::TTogglePanel;

namespace {

class TogglePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(100, 100);
        panel_ = new TTogglePanel(&window_);
        panel_->move(20, 20);
        // Every test that clicks reads clicks_, and the EXPECT inside fails the test if OnClick
        // passes any sender but this panel.
        panel_->OnClick = [this](TTogglePanel* sender) {
            EXPECT_EQ(sender, panel_);
            ++clicks_;
        };
        window_.show();
        // QTest's mouse and key events need a shown, exposed window, so the ASSERT stops the test
        // in SetUp when exposure never comes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Converting to RGB32 lets pixel() and pixelColor() compare as plain opaque RGB, whatever
    // format grab() produced.
    [[nodiscard]] QImage Grab() const {
        return panel_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QWidget window_;
    TTogglePanel* panel_ = nullptr;
    int clicks_ = 0;
};

TEST_F(TogglePanelTest, FixedThirteenByThirteen) {
    EXPECT_EQ(panel_->size(), QSize(13, 13));
    EXPECT_EQ(panel_->minimumSize(), QSize(13, 13));
    EXPECT_EQ(panel_->maximumSize(), QSize(13, 13));
    // The resize asks for 40×40, but the fixed minimum and maximum hold the panel at 13×13.
    panel_->resize(40, 40);
    EXPECT_EQ(panel_->size(), QSize(13, 13));
    EXPECT_EQ(panel_->BevelKind(), Bevel::LoweredInner);
    // The constructor's second argument picks the bevel. The fixture's panel, built without it,
    // shows that LoweredInner is the default.
    EXPECT_EQ(TTogglePanel(nullptr, Bevel::LoweredOuter).BevelKind(), Bevel::LoweredOuter);
}

TEST_F(TogglePanelTest, ANewPanelShowsTheFaceColourAndCountsAsOn) {
    EXPECT_EQ(panel_->Color().rgb(), panel_->palette().color(QPalette::Button).rgb());
    // IsOn is checked against kSilver rather than a fixed answer, so the test holds whatever
    // Button colour the style supplies.
    EXPECT_EQ(panel_->IsOn(), panel_->Color() != kSilver);
}

TEST_F(TogglePanelTest, TheColourIsTheState) {
    struct Case {
        QColor colour;
        bool on;
    };
    // Colour and state go together. Silver written through HSV with zero saturation is still off.
    // The last colour differs from that grey only in its blue and counts as on, so the match has
    // no tolerance.
    for (const Case& c : {Case{QColor(255, 255, 0), true}, Case{kSilver, false},
                          Case{QColor(255, 0, 0), true}, Case{QColor(0, 0, 255), true},
                          Case{QColor(0, 128, 0), true}, Case{QColor(0, 255, 0), true},
                          Case{QColor::fromHsv(0, 0, 192), false}, // silver, written otherwise
                          Case{QColor(192, 192, 193), true}}) {
        panel_->SetColor(c.colour);
        // Color() gives back the colour that was written, whichever way it was built.
        EXPECT_EQ(panel_->Color().rgb(), c.colour.rgb());
        EXPECT_EQ(panel_->IsOn(), c.on) << c.colour.name().toStdString();
    }
}

TEST_F(TogglePanelTest, PaintsItsColourInsideALoweredBevel) {
    // At scale 1 both bevels paint the same layout: a Dark line along row 0 and column 0, a Light
    // line along row 12 and column 12, and the face on pixels 1 to 11.
    for (Bevel bevel : {Bevel::LoweredInner, Bevel::LoweredOuter}) {
        TTogglePanel panel(nullptr, bevel);
        panel.SetColor(QColor(255, 0, 0));
        const QImage image = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPalette& palette = panel.palette();
        EXPECT_EQ(image.pixelColor(6, 6), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(11, 11), QColor(255, 0, 0));
        EXPECT_EQ(image.pixel(0, 6), palette.color(QPalette::Dark).rgb()) << "shadow at the left";
        EXPECT_EQ(image.pixel(6, 0), palette.color(QPalette::Dark).rgb()) << "shadow on top";
        EXPECT_EQ(image.pixel(12, 6), palette.color(QPalette::Light).rgb());
        EXPECT_EQ(image.pixel(6, 12), palette.color(QPalette::Light).rgb());
    }
}

// On a scaled display the bevel is drawn in the screen's pixels: shadow rows above and columns
// left, highlight rows below and columns right, all as wide as the scale allows, and the face
// only inside them.
TEST_F(TogglePanelTest, TheBevelIsWholeAtEveryScale) {
    const QColor face(255, 0, 0);
    const QColor around(0, 0, 0);
    TTogglePanel panel;
    panel.SetColor(face);
    const QRgb shadow = panel.palette().color(QPalette::Dark).rgb();
    const QRgb highlight = panel.palette().color(QPalette::Light).rgb();
    for (qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
        // The pixels whose centres lie inside the panel, and the bevel's width in them.
        const int covered = static_cast<int>(std::ceil(TTogglePanel::kSide * scale - 0.5));
        // int() truncates, so 1.75 gives a line of 1 and 2.0 gives 2. For covered, 1.25 gives
        // ceil(15.75) = 16, 1.5 gives 19, 3.0 gives 39, and 1.0 gives the 13 pixels checked above.
        const int line = std::max(1, static_cast<int>(scale));
        // Two spare rows and columns of black fill past the panel show that nothing is drawn
        // outside it.
        QImage image(covered + 2, covered + 2, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(around);
        // Empty render flags leave out the window background, so any pixel the panel does not
        // paint keeps the black fill. The empty QRegion renders the whole widget.
        panel.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QRgb expected = face.rgb();
                // The order of these tests decides the corners. Outside comes first, then
                // highlight, so the top-right and bottom-left corners, where shadow and highlight
                // meet, expect highlight.
                if (x >= covered || y >= covered) {
                    expected = around.rgb();
                } else if (x >= covered - line || y >= covered - line) {
                    expected = highlight;
                } else if (x < line || y < line) {
                    expected = shadow;
                }
                // wrong counts every bad pixel, but only the first three at each scale are
                // printed.
                if (image.pixel(x, y) != expected && ++wrong <= 3) {
                    ADD_FAILURE() << "scale " << scale << ": (" << x << ", " << y << ") is "
                                  << QColor(image.pixel(x, y)).name().toStdString() << ", not "
                                  << QColor(expected).name().toStdString();
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "scale " << scale;
    }
}

TEST_F(TogglePanelTest, AClickOnlyReportsItself) {
    // Starting from off, a click leaves the colour alone, so the state changes only through
    // SetColor.
    panel_->SetColor(kSilver);
    QTest::mouseClick(panel_, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(panel_->Color(), kSilver) << "the owner decides the new colour";
    EXPECT_FALSE(panel_->IsOn());
}

TEST_F(TogglePanelTest, TheOwnerSetsTheNewColour) {
    panel_->SetColor(kSilver);
    panel_->OnClick = [](TTogglePanel* sender) {
        sender->SetColor(sender->IsOn() ? kSilver : QColor(255, 255, 0));
    };
    QTest::mouseClick(panel_, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(panel_->IsOn());
    // Runs pending events before the grab, so the face is read after the colour change.
    QCoreApplication::processEvents();
    EXPECT_EQ(Grab().pixelColor(6, 6), QColor(255, 255, 0));
    QTest::mouseClick(panel_, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_FALSE(panel_->IsOn());
}

TEST_F(TogglePanelTest, OnlyALeftClickOnThePanelCounts) {
    // Only the left button counts; right and middle clicks call nothing.
    QTest::mouseClick(panel_, Qt::RightButton, {}, QPoint(6, 6));
    QTest::mouseClick(panel_, Qt::MiddleButton, {}, QPoint(6, 6));
    EXPECT_EQ(clicks_, 0);
    // Pressed on the panel, released after sliding off it.
    QTest::mousePress(panel_, Qt::LeftButton, {}, QPoint(6, 6));
    // (30, 30) lies outside the 13×13 panel, so a release there is not a click.
    QTest::mouseRelease(panel_, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(clicks_, 0);
}

TEST_F(TogglePanelTest, DoubleClickIsTwoClicks) {
    QTest::mousePress(panel_, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseRelease(panel_, Qt::LeftButton, {}, QPoint(6, 6));
    // mouseDClick sends a double-click press. A count of two shows it is taken as a second press,
    // completed by the release after it.
    QTest::mouseDClick(panel_, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseRelease(panel_, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(clicks_, 2);
}

TEST_F(TogglePanelTest, WithoutAHandlerAClickDoesNothing) {
    // With OnClick empty, a click must do nothing and leave the colour as it was.
    panel_->OnClick = nullptr;
    panel_->SetColor(QColor(255, 0, 0));
    QTest::mouseClick(panel_, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(panel_->Color(), QColor(255, 0, 0));
}

TEST_F(TogglePanelTest, AHiddenPanelKeepsItsColour) {
    panel_->SetColor(QColor(0, 0, 255));
    panel_->hide();
    EXPECT_TRUE(panel_->IsOn());
    EXPECT_EQ(panel_->Color(), QColor(0, 0, 255));
    panel_->SetColor(kSilver); // written while hidden, as showing a preset does
    panel_->show();
    // The colour written while the panel was hidden is both its state and what is painted once it
    // is shown.
    EXPECT_FALSE(panel_->IsOn());
    EXPECT_EQ(Grab().pixelColor(6, 6), kSilver);
}

// Tab reaches the panel; Space switches it as a click does, once however long it is held.
TEST_F(TogglePanelTest, SpaceIsAClick) {
    // TabFocus means Tab can reach the panel, while a mouse click does not take focus.
    EXPECT_EQ(panel_->focusPolicy(), Qt::TabFocus);
    QTest::keyClick(panel_, Qt::Key_Space);
    EXPECT_EQ(clicks_, 1);
    QTest::keyPress(panel_, Qt::Key_Space);
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The last argument marks the event as auto-repeat, as a held key sends; these presses
        // must not click again.
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(panel_, &held);
    }
    QTest::keyRelease(panel_, Qt::Key_Space);
    EXPECT_EQ(clicks_, 2) << "a held key repeats, the panel switches once";
    // Return, Enter, arrows and letters are left to the window, and so is Space with Control.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Up, Qt::Key_X}) {
        QTest::keyClick(panel_, key);
    }
    QTest::keyClick(panel_, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(clicks_, 2) << "other keys are the window's";
}

} // namespace
