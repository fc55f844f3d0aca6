// What a screen reader reads of the controls that draw themselves, through the same accessibility
// interfaces the toolkit's bridge to AT-SPI reads, and what it changes through them. (The bridge
// itself, and the events it passes on, are tested through AT-SPI from the running program.)

#include "QtPrinters.h"
#include "controls/TCGauge.h"
#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

using namespace zelton::controls;

namespace {

class AccessibleControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(200, 100);
        label_ = new Tsnpotlab(&window_);
        label_->setGeometry(10, 10, 25, 13);
        label_->SetAlignment(Qt::AlignCenter);
        label_->SetMin(0);
        label_->SetMax(255);
        label_->SetCursorRange(96);
        label_->SetState(24);
        label_->setToolTip(QStringLiteral("MIDI Clock Divider"));
        label_->OnChange = [this](Tsnpotlab* sender) { reported_.push_back(sender->State()); };
        panel_ = new TTogglePanel(&window_);
        panel_->move(50, 10);
        panel_->SetColor(kSilver);
        panel_->OnClick = [this](TTogglePanel*) { ++clicks_; };
        gauge_ = new TCGauge(&window_);
        gauge_->setGeometry(0, 50, 200, 21);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // What a tool asks for is done once the window's loop runs again.
    static void LetTheLoopRun() { QCoreApplication::processEvents(); }

    [[nodiscard]] static QAccessibleInterface* Of(QObject* control) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        EXPECT_NE(face, nullptr);
        return face;
    }

    QWidget window_;
    Tsnpotlab* label_ = nullptr;
    TTogglePanel* panel_ = nullptr;
    TCGauge* gauge_ = nullptr;
    std::vector<int> reported_;
    int clicks_ = 0;
};

TEST_F(AccessibleControlsTest, AValueLabelIsASpinBoxWithItsValueAndItsText) {
    QAccessibleInterface* face = Of(label_);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::SpinBox);
    EXPECT_TRUE(face->state().focusable);
    EXPECT_EQ(face->text(QAccessible::Name), "MIDI Clock Divider") << "the hint without a name";
    label_->setAccessibleName(QStringLiteral("Divide by"));
    EXPECT_EQ(face->text(QAccessible::Name), "Divide by");
    EXPECT_EQ(face->text(QAccessible::Description), "MIDI Clock Divider");

    QAccessibleValueInterface* value = face->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 24);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 255);
    EXPECT_EQ(value->minimumStepSize().toInt(), 1);

    // The text is what the label shows: the owner's name for the value where it sets one.
    QAccessibleTextInterface* text = face->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), "24");
    label_->SetCaption(QStringLiteral("Multi4"));
    EXPECT_EQ(text->characterCount(), 6);
    EXPECT_EQ(text->text(0, -1), "Multi4");
    EXPECT_EQ(text->text(2, 4), "lt");
    EXPECT_EQ(face->text(QAccessible::Value), "Multi4");
    EXPECT_EQ(value->currentValue().toInt(), 24);
    // Each letter where the label draws it, left to right inside the label.
    const QRect first = text->characterRect(0);
    const QRect last = text->characterRect(5);
    const QRect onScreen(label_->mapToGlobal(QPoint(0, 0)), label_->size());
    EXPECT_TRUE(onScreen.intersects(first) && onScreen.intersects(last));
    EXPECT_LT(first.left(), last.left());
    EXPECT_EQ(text->offsetAtPoint(last.center()), 5);
}

struct ValueSet {
    const char* what;
    QVariant wanted;
    std::vector<int> reported;
};

// A value set through the tool is one step of the user's: limited to the range, reported once;
// a value the label has already, or no number at all, changes and reports nothing.
TEST_F(AccessibleControlsTest, AValueSetByAToolIsAStepOfTheUser) {
    const ValueSet sets[] = {
        {"a value in range", 100, {100}},
        {"the value it has", 100, {}},
        {"above Max", 300, {255}},
        {"below Min", -5, {0}},
        {"a fraction, rounded", 12.6, {13}},
        {"not a number", QStringLiteral("loud"), {}},
        {"infinity", std::numeric_limits<double>::infinity(), {}},
    };
    QAccessibleValueInterface* value = Of(label_)->valueInterface();
    ASSERT_NE(value, nullptr);
    for (const ValueSet& set : sets) {
        reported_.clear();
        value->setCurrentValue(set.wanted);
        EXPECT_TRUE(reported_.empty()) << set.what << ": taken up after the tool's call returned";
        LetTheLoopRun();
        EXPECT_EQ(reported_, set.reported) << set.what;
    }
}

TEST_F(AccessibleControlsTest, IncreaseAndDecreaseAreUpAndDown) {
    QAccessibleActionInterface* actions = Of(label_)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    actions->doAction(QAccessibleActionInterface::increaseAction());
    actions->doAction(QAccessibleActionInterface::increaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    LetTheLoopRun();
    EXPECT_EQ(reported_, (std::vector<int>{25, 26, 25}));
    label_->SetState(255);
    reported_.clear();
    actions->doAction(QAccessibleActionInterface::increaseAction());
    LetTheLoopRun();
    EXPECT_TRUE(reported_.empty()) << "a step past Max changes nothing";
}

// What the user cannot reach with the mouse a tool cannot change either.
TEST_F(AccessibleControlsTest, ADisabledOrHiddenControlTakesNothing) {
    QAccessibleInterface* labelFace = Of(label_);
    QAccessibleInterface* panelFace = Of(panel_);
    ASSERT_NE(labelFace, nullptr);
    ASSERT_NE(panelFace, nullptr);
    label_->setEnabled(false);
    panel_->hide();
    labelFace->valueInterface()->setCurrentValue(100);
    labelFace->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    panelFace->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    LetTheLoopRun();
    EXPECT_TRUE(reported_.empty());
    EXPECT_EQ(clicks_, 0);
    EXPECT_TRUE(panelFace->state().invisible);
}

// A request still waiting when its control goes is dropped with it.
TEST_F(AccessibleControlsTest, ARequestForAControlThatWentIsDropped) {
    Of(label_)->valueInterface()->setCurrentValue(100);
    Of(panel_)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    delete label_;
    delete panel_;
    LetTheLoopRun();
    EXPECT_TRUE(reported_.empty());
    EXPECT_EQ(clicks_, 0);
}

// On is any colour but silver, whatever shade the owner gave it.
TEST_F(AccessibleControlsTest, ATogglePanelIsACheckBoxCheckedWhenOn) {
    QAccessibleInterface* face = Of(panel_);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::CheckBox);
    panel_->setToolTip(QStringLiteral(" Trigg/Retrigg  Mode"));
    EXPECT_EQ(face->text(QAccessible::Name), " Trigg/Retrigg  Mode");
    panel_->setAccessibleName(QStringLiteral("GATE2 Trig"));
    EXPECT_EQ(face->text(QAccessible::Name), "GATE2 Trig");
    EXPECT_TRUE(face->state().checkable);
    EXPECT_TRUE(face->state().focusable);
    for (const auto& [colour, on] :
         {std::pair{kSilver, false}, std::pair{QColor(255, 0, 0), true},
          std::pair{QColor(212, 208, 200), true}, std::pair{QColor(192, 192, 192), false}}) {
        panel_->SetColor(colour);
        EXPECT_EQ(face->state().checked, on) << colour.name().toStdString();
    }
}

TEST_F(AccessibleControlsTest, TheToggleActionIsAClick) {
    QAccessibleActionInterface* actions = Of(panel_)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames().value(0), QAccessibleActionInterface::toggleAction());
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicks_, 0) << "taken up after the tool's call returned";
    LetTheLoopRun();
    EXPECT_EQ(clicks_, 1);
}

TEST_F(AccessibleControlsTest, TheGaugeIsAProgressBarWithItsPercentage) {
    QAccessibleInterface* face = Of(gauge_);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::ProgressBar);
    gauge_->setAccessibleName(QStringLiteral("Send To MIDI "));
    EXPECT_EQ(face->text(QAccessible::Name), "Send To MIDI ");
    gauge_->SetMaxValue(17);
    gauge_->SetProgress(9);
    QAccessibleValueInterface* value = face->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 9);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 17);
    EXPECT_EQ(face->text(QAccessible::Value), "52%");
    value->setCurrentValue(3);
    LetTheLoopRun();
    EXPECT_EQ(gauge_->Progress(), 9) << "the gauge only shows";
    EXPECT_FALSE(face->state().focusable);
}

} // namespace
