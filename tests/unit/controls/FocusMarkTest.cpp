// The mark of the keyboard focus on a value label and a toggle panel: there once Tab has brought
// the focus, gone without a trace when the focus moves on, and never there in a window used with
// the mouse alone.

#include "QtPrinters.h"
#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zelton::controls;

namespace {

class FocusMarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(200, 60);
        before_ = new QLineEdit(&window_);
        before_->setGeometry(0, 0, 40, 20);
        label_ = new Tsnpotlab(&window_);
        label_->setGeometry(50, 5, 25, 13);
        label_->SetColor(QColor(0, 0, 0));
        label_->SetTextColor(QColor(0, 255, 255));
        label_->SetAlignment(Qt::AlignCenter);
        label_->SetState(24);
        panel_ = new TTogglePanel(&window_);
        panel_->move(90, 5);
        panel_->SetColor(QColor(0, 0, 255));
        after_ = new QLineEdit(&window_);
        after_->setGeometry(120, 0, 40, 20);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        before_->setFocus(Qt::OtherFocusReason);
    }

    [[nodiscard]] static QImage Grab(QWidget* widget) {
        QCoreApplication::processEvents();
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    void Tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    QWidget window_;
    QLineEdit* before_ = nullptr;
    Tsnpotlab* label_ = nullptr;
    TTogglePanel* panel_ = nullptr;
    QLineEdit* after_ = nullptr;
};

// The mark's pixels along `edge`: black and white by turns.
[[nodiscard]] bool Dotted(const QImage& picture, const QRect& edge) {
    QRgb last = 0;
    bool first = true;
    for (int x = edge.left(); x < edge.right(); ++x) {
        const QRgb pixel = picture.pixel(x, edge.top()) & RGB_MASK;
        if ((pixel != 0 && pixel != 0xFFFFFF) || (!first && pixel == last)) {
            return false;
        }
        last = pixel;
        first = false;
    }
    return true;
}

TEST_F(FocusMarkTest, TabMarksTheFocusAndTheMarkLeavesNoTrace) {
    const QImage plainLabel = Grab(label_);
    const QImage plainPanel = Grab(panel_);

    Tab();
    ASSERT_TRUE(label_->hasFocus());
    const QImage markedLabel = Grab(label_);
    EXPECT_TRUE(Dotted(markedLabel, QRect(0, 0, 25, 1))) << "along the label's top edge";
    EXPECT_TRUE(Dotted(markedLabel, QRect(0, 12, 25, 1))) << "along its bottom edge";
    EXPECT_EQ(Grab(panel_), plainPanel);

    Tab();
    ASSERT_TRUE(panel_->hasFocus());
    const QImage markedPanel = Grab(panel_);
    EXPECT_TRUE(Dotted(markedPanel, QRect(2, 2, 9, 1))) << "inside the bevel";
    EXPECT_EQ(markedPanel.pixelColor(1, 1), QColor(0, 0, 255)) << "a pixel of the face around it";
    EXPECT_EQ(markedPanel.pixelColor(6, 6), QColor(0, 0, 255)) << "the face inside it";
    EXPECT_EQ(Grab(label_), plainLabel);

    Tab();
    ASSERT_TRUE(after_->hasFocus());
    EXPECT_EQ(Grab(label_), plainLabel);
    EXPECT_EQ(Grab(panel_), plainPanel);
}

// The style's rule: focus given by the program or by a click in a window the keyboard has not
// moved the focus in shows no mark; the window looks as it always has.
TEST_F(FocusMarkTest, NoMarkBeforeTheKeyboardMovedTheFocus) {
    const QImage plainLabel = Grab(label_);
    const QImage plainPanel = Grab(panel_);
    label_->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(Grab(label_), plainLabel);
    panel_->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(Grab(panel_), plainPanel);
}

} // namespace
