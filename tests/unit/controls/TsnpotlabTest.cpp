/*
 * Drives Tsnpotlab, a number label the user changes with the mouse, the wheel and the keys,
 * through its setters and real Qt events, and records what its owner would see. The fixture puts a
 * label in a shown window. OnChange logs the state, the caption and PaintProbe's paint count at
 * each report into changes_, so a test can tell whether the label painted before or after telling
 * its owner. Configure sets the range, clamps the state into it, then clears changes_ and the
 * probe, so only later actions count. Parameterised suites cover drags, clicks, degenerate ranges,
 * wheel notches and keys, and a last fixture checks how OnGestureBegin and OnGestureEnd bracket
 * each user action.
 */
#include "controls/Tsnpotlab.h"

#include "PaintProbe.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

using zelton::controls::posHorizontal;
using zelton::controls::Tsnpotlab;

namespace {

// What the owner saw at one call of OnChange.
struct Change {
    int state;
    QString caption;
    // This is the paint count at the moment OnChange ran. If it equals the count before an action,
    // the report came first; if it is one more, the label painted first.
    int paintsBefore;
    // Defaulted equality compares all three fields, so a whole sequence of reports can be checked
    // with one EXPECT_EQ on vectors.
    bool operator==(const Change&) const = default;
};

// Every pointer position keeps x (or y) away from 0: QTest reads a null point as "the centre".
constexpr int kOffAxis = 5;

class TsnpotlabTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(200, 200);
        label_ = new Tsnpotlab(&window_);
        label_->setGeometry(10, 10, 25, 13);
        label_->SetAlignment(Qt::AlignHCenter);
        // Reads probe_ when the report fires, so each record carries the paint count at that
        // moment.
        label_->OnChange = [this](Tsnpotlab* sender) {
            EXPECT_EQ(sender, label_);
            changes_.push_back({sender->State(), sender->Caption(), probe_->Count()});
        };
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        probe_ = std::make_unique<PaintProbe>(label_);
    }

    // SetState comes last so it is clamped against the new Min and Max. Clearing afterwards drops
    // any report or paint caused by the setup itself.
    void Configure(int min, int max, int cursorRange, int state) {
        label_->SetMin(min);
        label_->SetMax(max);
        label_->SetCursorRange(cursorRange);
        label_->SetState(state);
        changes_.clear();
        probe_->Reset();
    }

    // In the vertical tests, pointer positions differ only in y.
    [[nodiscard]] QPoint At(int y) const { return {kOffAxis, y}; }

    void Press(Qt::MouseButton button, int y = 6, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(label_, button, keys, At(y));
    }
    void Release(Qt::MouseButton button, int y = 6, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseRelease(label_, button, keys, At(y));
    }
    void Move(int y) { QTest::mouseMove(label_, At(y)); }

    QWidget window_;
    Tsnpotlab* label_ = nullptr;
    std::unique_ptr<PaintProbe> probe_;
    std::vector<Change> changes_;
};

TEST_F(TsnpotlabTest, NewLabelDefaults) {
    Tsnpotlab fresh;
    EXPECT_EQ(fresh.size(), QSize(30, 30));
    EXPECT_EQ(fresh.Caption(), "0");
    EXPECT_EQ(fresh.State(), 0);
    EXPECT_EQ(fresh.Min(), 0);
    EXPECT_EQ(fresh.Max(), 100);
    EXPECT_EQ(fresh.CursorRange(), 15);
    EXPECT_TRUE(fresh.AlwayDetect());
    EXPECT_EQ(fresh.Mouvement(), zelton::controls::posVertical);
    EXPECT_FALSE(fresh.AutoSize());
    EXPECT_EQ(fresh.focusPolicy(), Qt::StrongFocus); // Tab, a click or a drag takes the keyboard
}

// Each pair in movesAndShown is a y to move to and the state expected after that move.
struct DragCase {
    const char* name;
    int min, max, cursorRange, state, pressAt;
    std::vector<std::pair<int, int>> movesAndShown;
};

// Lets gtest print a case by its name rather than dumping its bytes.
void PrintTo(const DragCase& c, std::ostream* out) {
    *out << c.name;
}

class TsnpotlabDrag : public TsnpotlabTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(TsnpotlabDrag, FollowsThePointerAndReportsEachMove) {
    const DragCase& c = GetParam();
    Configure(c.min, c.max, c.cursorRange, c.state);
    Press(Qt::LeftButton, c.pressAt);
    EXPECT_EQ(label_->State(), c.state) << "a press changes nothing";
    EXPECT_TRUE(changes_.empty());

    std::vector<Change> expected;
    for (const auto& [y, shown] : c.movesAndShown) {
        const int paints = probe_->Count();
        Move(y);
        EXPECT_EQ(label_->State(), shown) << "move to " << y;
        EXPECT_EQ(label_->Caption(), QString::number(shown));
        // Painted before the move returned, once, after the owner heard of it.
        EXPECT_EQ(probe_->Count(), paints + 1);
        // paintsBefore equals the count from before the move, so the report came before that
        // move's paint.
        expected.push_back({shown, QString::number(shown), paints});
    }
    EXPECT_EQ(changes_, expected);

    const int last = c.movesAndShown.back().second;
    const int paints = probe_->Count();
    // The release happens where the last move went, so it adds no travel and repeats the last
    // state.
    Release(Qt::LeftButton, c.movesAndShown.back().first);
    EXPECT_EQ(label_->State(), last);
    // The release paints first, then calls OnChange once more.
    ASSERT_EQ(changes_.size(), expected.size() + 1);
    // paints + 1 shows that the release painted before this last report.
    EXPECT_EQ(changes_.back(), (Change{last, QString::number(last), paints + 1}));
}

// The expected values fit truncated integer arithmetic on the travel up from the press: state +
// travel × (Max − Min) / CursorRange, clamped into Min and Max. In ClockDivider, pressed at 100, a
// move to 80 is 20 up, so 24 + 20 × 255 / 96 = 24 + 53 = 77; a move to 60 gives 24 + 106 = 130. In
// Channel, 45 is 5 up, so 1 + 5 × 15 / 32 = 3. A move back to the press point shows one below the
// state, as a left click would.
INSTANTIATE_TEST_SUITE_P(
    Cases, TsnpotlabDrag,
    ::testing::Values(
        DragCase{"ClockDivider",
                 0,
                 255,
                 96,
                 24,
                 100,
                 {{100, 23}, {99, 26}, {90, 50}, {80, 77}, {60, 130}, {120, 0}, {0, 255}}},
        DragCase{"Channel", 1, 16, 32, 1, 50, {{50, 1}, {45, 3}, {40, 5}, {20, 15}}},
        DragCase{"ChannelFromTop", 1, 16, 32, 16, 50, {{50, 15}}},
        // Far outside the label: the pointer stays with it while the button is held.
        DragCase{"FarOutside", 0, 255, 96, 24, 100, {{-1000, 255}, {5000, 0}}}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return info.param.name; });

TEST_F(TsnpotlabTest, HorizontalDragUsesXAndRisesToTheLeft) {
    Configure(0, 255, 96, 24);
    label_->SetMouvement(posHorizontal);
    QTest::mousePress(label_, Qt::LeftButton, {}, QPoint(100, kOffAxis));
    QTest::mouseMove(label_, QPoint(100, 40)); // a vertical move leaves the travel at 0
    EXPECT_EQ(label_->State(), 23);
    // Horizontal travel is counted leftwards from the press x. x 60 is 40 left of 100, giving 24 +
    // 106 = 130 as in the vertical case. x 120 is 20 to the right, which falls below Min.
    QTest::mouseMove(label_, QPoint(60, 40));
    EXPECT_EQ(label_->State(), 130);
    QTest::mouseMove(label_, QPoint(120, 0));
    EXPECT_EQ(label_->State(), 0);
    // The release at x 90 is 10 left, so 24 + 26 = 50. That makes four reports: three moves and
    // the release.
    QTest::mouseRelease(label_, Qt::LeftButton, {}, QPoint(90, 40));
    EXPECT_EQ(label_->State(), 50);
    EXPECT_EQ(changes_.size(), 4u);
}

TEST_F(TsnpotlabTest, ReleaseOfAMovedDragTakesTheReleasePosition) {
    Configure(0, 255, 96, 24);
    Press(Qt::LeftButton, 100);
    Move(90);
    Release(Qt::LeftButton, 80, Qt::ShiftModifier); // Shift plays no part after a drag
    // The move 10 up gives 50. The release, 20 up from the press, gives 77, so the release's own
    // position is used and not the last move's.
    EXPECT_EQ(label_->State(), 77);
    EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(TsnpotlabTest, OwnerCaptionSetInOnChangeIsTheOnePainted) {
    Configure(0, 4, 25, 0);
    QStringList painted;
    probe_->OnPaint = [&] { painted << label_->Caption(); };
    label_->OnChange = [](Tsnpotlab* sender) {
        sender->SetCaption(QStringLiteral("Mode %1").arg(sender->State()));
    };
    Press(Qt::LeftButton, 50);
    Move(38); // 4 x 12 / 25 = 1
    Release(Qt::LeftButton, 38);
    // On a release the paint comes first, so it shows the number; the owner's caption follows.
    EXPECT_EQ(painted, (QStringList{"Mode 1", "1"}));
    // The owner's caption, set while handling the release's report, is what stays, although the
    // paint before it showed the bare number.
    EXPECT_EQ(label_->Caption(), "Mode 1");
}

// shown is the state expected after one press and release at the same point, which adds no travel.
struct ClickCase {
    const char* name;
    int max, state;
    Qt::MouseButton button;
    Qt::KeyboardModifiers keys;
    int shown;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.name;
}

class TsnpotlabClick : public TsnpotlabTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(TsnpotlabClick, StepsAndReportsOnce) {
    const ClickCase& c = GetParam();
    Configure(0, c.max, 15, c.state);
    const int paints = probe_->Count();
    Press(c.button, 6, c.keys);
    Release(c.button, 6, c.keys);
    EXPECT_EQ(label_->State(), c.shown);
    EXPECT_EQ(label_->Caption(), QString::number(c.shown));
    // In each case a click reports exactly once, even when its step is zero or clamped (LeftAtMin,
    // ShiftLeftBelowTenIsNoStep), and it paints before reporting.
    EXPECT_EQ(changes_, (std::vector<Change>{{c.shown, QString::number(c.shown), paints + 1}}));
}

// Left steps down by 1 and right steps up by 1. With Shift the step is Max / 10 in integer
// division: 255 / 10 = 25 takes 50 to 25, 100 / 10 = 10 takes 50 to 60, and Max 9 gives a step of
// 0. Each result is clamped into Min and Max.
INSTANTIATE_TEST_SUITE_P(
    Cases, TsnpotlabClick,
    ::testing::Values(
        ClickCase{"LeftStepsDown", 100, 50, Qt::LeftButton, {}, 49},
        ClickCase{"LeftAtMin", 100, 0, Qt::LeftButton, {}, 0},
        ClickCase{"RightStepsUp", 100, 50, Qt::RightButton, {}, 51},
        ClickCase{"RightAtMax", 100, 100, Qt::RightButton, {}, 100},
        ClickCase{"ShiftLeft", 255, 50, Qt::LeftButton, Qt::ShiftModifier, 25},
        ClickCase{"ShiftLeftStopsAtMin", 255, 20, Qt::LeftButton, Qt::ShiftModifier, 0},
        ClickCase{"ShiftRight", 100, 50, Qt::RightButton, Qt::ShiftModifier, 60},
        ClickCase{"ShiftRightStopsAtMax", 100, 95, Qt::RightButton, Qt::ShiftModifier, 100},
        ClickCase{"ShiftLeftBelowTenIsNoStep", 9, 5, Qt::LeftButton, Qt::ShiftModifier, 5},
        ClickCase{"ShiftRightBelowTenIsNoStep", 9, 5, Qt::RightButton, Qt::ShiftModifier, 5}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST_F(TsnpotlabTest, RightClickHasNoLowerLimit) {
    Configure(0, 100, 15, 3);
    label_->SetMin(10); // State stays 3 until it next changes
    EXPECT_EQ(label_->State(), 3);
    Press(Qt::RightButton);
    Release(Qt::RightButton);
    // The right step goes from 3 to 4 without being clamped up to the new Min of 10.
    EXPECT_EQ(label_->State(), 4);
}

TEST_F(TsnpotlabTest, DoubleClickActsAsTwoClicks) {
    Configure(0, 100, 15, 50);
    Press(Qt::LeftButton);
    Release(Qt::LeftButton);
    QTest::mouseDClick(label_, Qt::LeftButton, {}, At(6));
    Release(Qt::LeftButton);
    // A click, then a double-click press with its release, steps down twice: 50 to 49 to 48, with
    // two reports.
    EXPECT_EQ(label_->State(), 48);
    EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(TsnpotlabTest, HoldRightClickLeftReleaseRight) {
    Configure(0, 100, 15, 50);
    Press(Qt::RightButton);
    // The left click while the right button is held is a click of its own.
    Press(Qt::LeftButton);
    Release(Qt::LeftButton);
    EXPECT_EQ(label_->State(), 49); // the left click steps down
    Release(Qt::RightButton);
    EXPECT_EQ(label_->State(), 100); // then the right release sets Max
    ASSERT_EQ(changes_.size(), 2u);
    EXPECT_EQ(changes_[0].state, 49);
    EXPECT_EQ(changes_[1].state, 100);
}

TEST_F(TsnpotlabTest, HoldLeftClickRightReleaseLeft) {
    Configure(0, 100, 15, 50);
    Press(Qt::LeftButton);
    Press(Qt::RightButton);
    Release(Qt::RightButton);
    EXPECT_EQ(label_->State(), 51); // the right release steps up
    Release(Qt::LeftButton);
    EXPECT_EQ(label_->State(), 0); // then the left release sets Min
    ASSERT_EQ(changes_.size(), 2u);
    EXPECT_EQ(changes_[0].state, 51);
    EXPECT_EQ(changes_[1].state, 0);
}

TEST_F(TsnpotlabTest, LeftClickAfterARightClickStepsDown) {
    Configure(0, 100, 15, 50);
    Press(Qt::RightButton);
    Release(Qt::RightButton);
    Press(Qt::LeftButton);
    Release(Qt::LeftButton);
    // Right then left: 50 goes to 51 and back to 50, with two reports.
    EXPECT_EQ(label_->State(), 50);
    EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(TsnpotlabTest, MiddleReleaseEndsTheDrag) {
    Configure(0, 255, 96, 24);
    Press(Qt::LeftButton, 100);
    Move(90);
    // 10 up from 100 gives 24 + 26 = 50.
    EXPECT_EQ(label_->State(), 50);
    // The middle button's release ends the drag that the left press started.
    Press(Qt::MiddleButton, 90);
    Release(Qt::MiddleButton, 90);
    EXPECT_EQ(label_->State(), 50);
    EXPECT_EQ(changes_.size(), 1u) << "the middle button reports nothing";

    const int paints = probe_->Count();
    Move(60); // left still held, but no longer dragging
    EXPECT_EQ(label_->State(), 50);
    EXPECT_EQ(probe_->Count(), paints + 1) << "a move with the left button held still paints";
    EXPECT_EQ(changes_.size(), 1u);

    Release(Qt::LeftButton, 60); // now counts as a click
    // With the drag over, the left release is a plain step down from 50.
    EXPECT_EQ(label_->State(), 49);
    EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(TsnpotlabTest, WithoutAlwayDetectOnlyTheReleaseReports) {
    Configure(0, 255, 96, 24);
    // With AlwayDetect off, moves still change and paint the state, but nothing is reported until
    // the release.
    label_->SetAlwayDetect(false);
    Press(Qt::LeftButton, 100);
    for (int y : {99, 90, 80}) {
        Move(y);
    }
    EXPECT_EQ(label_->State(), 77);
    EXPECT_TRUE(changes_.empty());
    EXPECT_EQ(probe_->Count(), 3) << "the number still follows the pointer";
    Release(Qt::LeftButton, 60);
    // The release at 60 is 40 up, so 24 + 106 = 130. It is reported once, after the fourth paint,
    // which is the release's own.
    EXPECT_EQ(changes_, (std::vector<Change>{{130, "130", 4}}));
}

TEST_F(TsnpotlabTest, MovesWithoutTheLeftButtonChangeNothing) {
    Configure(0, 255, 96, 24);
    // A move with only the right button held adds no travel, so the right release is a plain step
    // up from 24 to 25.
    Press(Qt::RightButton, 100);
    Move(10); // right held only
    Release(Qt::RightButton, 10);
    EXPECT_EQ(label_->State(), 25);
    changes_.clear();
    probe_->Reset();

    // A move with no button held at all, built by hand; it must neither paint nor report.
    QMouseEvent hover(QEvent::MouseMove, QPointF(At(0)), label_->mapToGlobal(QPointF(At(0))),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label_, &hover);
    EXPECT_EQ(label_->State(), 25);
    EXPECT_EQ(probe_->Count(), 0);
    EXPECT_TRUE(changes_.empty());
}

// Ranges the mouse must leave alone: Min equal to Max, or a CursorRange of 0.
struct DegenerateCase {
    const char* name;
    int min, max, cursorRange;
};

void PrintTo(const DegenerateCase& c, std::ostream* out) {
    *out << c.name;
}

class TsnpotlabDegenerate : public TsnpotlabTest,
                            public ::testing::WithParamInterface<DegenerateCase> {};

// Every kind of mouse action must leave the state, the owner's caption and changes_ untouched:
// drag, Shift click, right click, and a left click while the right button is held.
TEST_P(TsnpotlabDegenerate, MouseChangesNothing) {
    const DegenerateCase& c = GetParam();
    label_->SetMin(c.min);
    label_->SetMax(c.max);
    label_->SetCursorRange(c.cursorRange);
    label_->SetState(7);
    label_->SetCaption("owner");
    changes_.clear();

    Press(Qt::LeftButton, 50);
    Move(10);
    Release(Qt::LeftButton, 10);
    Press(Qt::LeftButton, 50, Qt::ShiftModifier);
    Release(Qt::LeftButton, 50, Qt::ShiftModifier);
    Press(Qt::RightButton);
    Release(Qt::RightButton);
    Press(Qt::RightButton);
    Press(Qt::LeftButton);
    Release(Qt::LeftButton);
    Release(Qt::RightButton);

    EXPECT_EQ(label_->State(), 7);
    EXPECT_EQ(label_->Caption(), "owner");
    EXPECT_TRUE(changes_.empty());

    // Once the range is sound again the label works, with no drag left over.
    label_->SetMin(0);
    label_->SetMax(100);
    label_->SetCursorRange(15);
    Press(Qt::LeftButton);
    Release(Qt::LeftButton);
    // A press and release at y 6 give one plain step down from 7.
    EXPECT_EQ(label_->State(), 6);
}

INSTANTIATE_TEST_SUITE_P(Cases, TsnpotlabDegenerate,
                         ::testing::Values(DegenerateCase{"EqualMinMax", 7, 7, 15},
                                           DegenerateCase{"ZeroCursorRange", 0, 100, 0}),
                         [](const ::testing::TestParamInfo<DegenerateCase>& info) {
                             return info.param.name;
                         });

TEST_F(TsnpotlabTest, WritingStateClampsShowsAndPaintsAtOnce) {
    Configure(0, 16, 32, 5);
    struct Write {
        int value, state;
    };
    // Writes 9, −4 and 40 into the range 0 to 16; the last two are clamped to 0 and 16.
    for (const Write& w : {Write{9, 9}, Write{-4, 0}, Write{40, 16}}) {
        const int paints = probe_->Count();
        label_->SetState(w.value);
        EXPECT_EQ(label_->State(), w.state);
        EXPECT_EQ(label_->Caption(), QString::number(w.state));
        EXPECT_EQ(probe_->Count(), paints + 1) << "painted before the write returned";
    }
    EXPECT_TRUE(changes_.empty()) << "writing State never calls OnChange";
}

TEST_F(TsnpotlabTest, WritingTheCurrentStateKeepsTheOwnersCaption) {
    Configure(0, 4, 25, 2);
    label_->SetCaption("Multi4");
    label_->SetState(2);
    // Writing the value the label already holds neither rewrites the caption nor paints.
    EXPECT_EQ(label_->Caption(), "Multi4");
    EXPECT_EQ(probe_->Count(), 0);

    // A different value that clamps back to the current one still rewrites the number.
    label_->SetMax(2);
    label_->SetState(3);
    EXPECT_EQ(label_->State(), 2);
    EXPECT_EQ(label_->Caption(), "2");

    label_->SetCaption("Multi4");
    label_->SetState(1);
    // Any real change replaces the owner's caption with the number.
    EXPECT_EQ(label_->Caption(), "1");
}

TEST_F(TsnpotlabTest, WritingALimitLeavesStateUntilItNextChanges) {
    Configure(0, 4, 25, 4);
    label_->SetMax(2);
    EXPECT_EQ(label_->State(), 4);
    EXPECT_EQ(label_->Caption(), "4");
    EXPECT_EQ(probe_->Count(), 0);
    Press(Qt::LeftButton);
    Release(Qt::LeftButton);
    // The click steps 4 down to 3, which is then clamped to the new Max of 2.
    EXPECT_EQ(label_->State(), 2);
}

TEST_F(TsnpotlabTest, PaintsLikeAPlainLabel) {
    // The black face and the cyan text both have no red, so any red pixel inside the label would
    // come from the red window behind it or from a frame.
    label_->setGeometry(10, 10, 40, 20);
    label_->SetColor(QColor(0, 0, 0));
    label_->SetTextColor(QColor(0, 255, 255));
    label_->SetCaption("88");
    // Grabbed through the window, so what lies under the label shows where it is transparent.
    const auto grab = [this] {
        return window_.grab(label_->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    QPalette red = window_.palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    window_.setPalette(red);
    // autoFillBackground paints the window's red under the label.
    window_.setAutoFillBackground(true);
    QImage image = grab();
    bool textPainted = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            EXPECT_EQ(pixel.red(), 0) << "no frame or other colour at " << x << "," << y;
            textPainted |= pixel.green() > 0;
        }
    }
    EXPECT_TRUE(textPainted);
    // Centred text leaves the same blank margin left and right, give or take a pixel.
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).green() > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    // first is the blank on the left and image.width() − 1 − last the blank on the right; the two
    // may differ by at most 2 pixels.
    EXPECT_LE(std::abs(first - (image.width() - 1 - last)), 2);

    label_->SetTransparent(true);
    image = grab();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0)) << "a transparent label shows its parent";
}

TEST_F(TsnpotlabTest, AutoSizeFitsTheCaption) {
    label_->SetAutoSize(true);
    label_->SetCaption("A much longer caption");
    const QFontMetrics metrics(label_->font());
    // With AutoSize on, setting the caption resizes the label to the caption's advance width and
    // the font's line height.
    EXPECT_EQ(label_->width(), metrics.horizontalAdvance("A much longer caption"));
    EXPECT_EQ(label_->height(), metrics.height());
}

} // namespace

// --- the mouse wheel ---

namespace {

// Sends one vertical wheel event at the label. angle becomes angleDelta's y, measured in eighths
// of a degree, so 120 is one usual notch.
void Wheel(Tsnpotlab* label, int angle, Qt::KeyboardModifiers keys = {},
           Qt::ScrollPhase phase = Qt::NoScrollPhase, bool inverted = false) {
    const QPointF at(kOffAxis, 6);
    // pixelDelta is left empty, so only the angle carries the turn.
    QWheelEvent event(at, label->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, keys,
                      phase, inverted);
    QApplication::sendEvent(label, &event);
}

struct WheelCase {
    const char* what;
    int min, max, state;
    std::vector<int> angles; // one wheel event each
    Qt::KeyboardModifiers keys;
    std::vector<int> reported; // the state at each OnChange
};

class TsnpotlabWheelTest : public TsnpotlabTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(TsnpotlabWheelTest, EachNotchIsOneStepReportedAsADragStep) {
    const WheelCase wheel = GetParam();
    Configure(wheel.min, wheel.max, 96, wheel.state);
    for (const int angle : wheel.angles) {
        Wheel(label_, angle, wheel.keys);
    }
    std::vector<int> reported;
    for (const Change& change : changes_) {
        reported.push_back(change.state);
        EXPECT_EQ(change.caption, QString::number(change.state)) << "shown before the report";
    }
    EXPECT_EQ(reported, wheel.reported);
    // With no report, the state stays where Configure put it.
    EXPECT_EQ(label_->State(), wheel.reported.empty() ? wheel.state : wheel.reported.back());
    // Each step paints at once, after its report (the owner's caption is the one painted).
    EXPECT_EQ(probe_->Count(), static_cast<int>(wheel.reported.size()));
}

// 240 is two notches, reported one by one. 9 × 15 = 135 is one notch with 15 left over, so 12
// becomes 13, and 60 − 60 + 60 + 60 = 120 is also one notch. With Shift the step is Max / 10 = 25:
// 24 goes to 49, back to 24, then to 0 by clamping. A notch that cannot move the state reports
// nothing, unlike a click.
INSTANTIATE_TEST_SUITE_P(
    Steps, TsnpotlabWheelTest,
    ::testing::Values(
        WheelCase{"up", 0, 255, 24, {120, 120}, {}, {25, 26}},
        WheelCase{"down", 0, 255, 24, {-120}, {}, {23}},
        WheelCase{"two notches at once", 1, 16, 5, {240}, {}, {6, 7}},
        WheelCase{"up at Max", 1, 16, 16, {120}, {}, {}},
        WheelCase{"down at Min", 0, 127, 0, {-120, -120}, {}, {}},
        WheelCase{"down to Min and past it", 1, 16, 2, {-120, -120, -120}, {}, {1}},
        WheelCase{"shift steps by Max / 10",
                  0,
                  255,
                  24,
                  {120, -120, -120},
                  Qt::ShiftModifier,
                  {49, 24, 0}},
        WheelCase{"shift near Max stops at Max", 0, 255, 240, {120, 120}, Qt::ShiftModifier, {255}},
        WheelCase{"shift with Max below 10 steps by 0", 0, 7, 3, {120}, Qt::ShiftModifier, {}},
        WheelCase{"eighths of a notch add up",
                  0,
                  127,
                  12,
                  {15, 15, 15, 15, 15, 15, 15, 15, 15},
                  {},
                  {13}},
        WheelCase{"fractions that turn back", 0, 127, 12, {60, -60, 60, 60}, {}, {13}}),
    [](const ::testing::TestParamInfo<WheelCase>& info) {
        // Test names allow only letters, digits and underscores, so every other character in the
        // description becomes '_'.
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST_F(TsnpotlabTest, AWheelThatScrollsInvertedStillFollowsTheWheel) {
    Configure(0, 127, 150, 60);
    Wheel(label_, -120, {}, Qt::NoScrollPhase, true); // the wheel turned up, reported inverted
    // The inverted flag undoes the sign, so −120 marked inverted steps up from 60 to 61.
    EXPECT_EQ(label_->State(), 61);
}

TEST_F(TsnpotlabTest, TheWheelDoesNothingDuringADrag) {
    Configure(0, 255, 96, 24);
    Press(Qt::LeftButton, 100);
    // A wheel turn during a left drag is ignored.
    Wheel(label_, 120);
    EXPECT_EQ(label_->State(), 24);
    EXPECT_TRUE(changes_.empty());
    Release(Qt::LeftButton, 100);
    ASSERT_EQ(changes_.size(), 1U); // the release is a click: one step down
    EXPECT_EQ(changes_[0].state, 23);
}

TEST_F(TsnpotlabTest, ChangeByUserIsADragStepToThatValue) {
    Configure(0, 127, 150, 12);
    // ChangeByUser reports before it paints: paintsBefore runs 0, 1, 2, and three paints follow.
    label_->ChangeByUser(60);
    label_->ChangeByUser(60); // the same value again is still reported, as a drag reports it
    // 300 is clamped to Max 127 before the report.
    label_->ChangeByUser(300);
    EXPECT_EQ(changes_, (std::vector<Change>{{60, "60", 0}, {60, "60", 1}, {127, "127", 2}}));
    EXPECT_EQ(probe_->Count(), 3);
}

} // namespace

// --- the keys ---

namespace {

struct KeyCase {
    const char* what;
    int min, max, state;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    std::vector<int> reported; // the state at each OnChange
};

class TsnpotlabKeysTest : public TsnpotlabTest, public ::testing::WithParamInterface<KeyCase> {};

// Each key is one step reported as a drag step reports it; a key that cannot move the value
// reports nothing, and a key with a modifier is left to the window.
TEST_P(TsnpotlabKeysTest, EachKeyIsOneStepReportedAsADragStep) {
    const KeyCase keys = GetParam();
    Configure(keys.min, keys.max, 96, keys.state);
    for (const auto& [key, modifiers] : keys.keys) {
        QTest::keyClick(label_, key, modifiers);
    }
    std::vector<int> reported;
    for (const Change& change : changes_) {
        reported.push_back(change.state);
        EXPECT_EQ(change.caption, QString::number(change.state)) << "shown before the report";
    }
    EXPECT_EQ(reported, keys.reported);
    EXPECT_EQ(label_->State(), keys.reported.empty() ? keys.state : keys.reported.back());
    EXPECT_EQ(probe_->Count(), static_cast<int>(keys.reported.size()));
}

constexpr Qt::KeyboardModifiers kPlain = Qt::NoModifier;

// Up and Down step by 1, and PageUp and PageDown by Max / 10 (255 / 10 = 25, 7 / 10 = 0). Home and
// End go to Min and Max. Results are clamped, and a key that leaves the value where it was reports
// nothing. The keypad modifier alone still counts, while Control, Shift or Alt hands the key to
// the window.
INSTANTIATE_TEST_SUITE_P(
    Keys, TsnpotlabKeysTest,
    ::testing::Values(
        KeyCase{"up and down",
                0,
                255,
                24,
                {{Qt::Key_Up, kPlain}, {Qt::Key_Up, kPlain}, {Qt::Key_Down, kPlain}},
                {25, 26, 25}},
        KeyCase{"page up and down by Max / 10",
                0,
                255,
                24,
                {{Qt::Key_PageUp, kPlain}, {Qt::Key_PageDown, kPlain}, {Qt::Key_PageDown, kPlain}},
                {49, 24, 0}},
        KeyCase{"page up near Max stops at Max",
                0,
                255,
                240,
                {{Qt::Key_PageUp, kPlain}, {Qt::Key_PageUp, kPlain}},
                {255}},
        KeyCase{"home and end", 1, 16, 5, {{Qt::Key_End, kPlain}, {Qt::Key_Home, kPlain}}, {16, 1}},
        KeyCase{"up at Max", 1, 16, 16, {{Qt::Key_Up, kPlain}, {Qt::Key_End, kPlain}}, {}},
        KeyCase{"down at Min",
                0,
                127,
                0,
                {{Qt::Key_Down, kPlain}, {Qt::Key_Home, kPlain}, {Qt::Key_PageDown, kPlain}},
                {}},
        KeyCase{"page keys with Max below 10 step by 0",
                0,
                7,
                3,
                {{Qt::Key_PageUp, kPlain}, {Qt::Key_PageDown, kPlain}},
                {}},
        KeyCase{"the keypad's keys",
                0,
                127,
                60,
                {{Qt::Key_Up, Qt::KeypadModifier}, {Qt::Key_End, Qt::KeypadModifier}},
                {61, 127}},
        KeyCase{"keys with a modifier are the window's",
                0,
                127,
                60,
                {{Qt::Key_Up, Qt::ControlModifier},
                 {Qt::Key_Down, Qt::ShiftModifier},
                 {Qt::Key_Home, Qt::AltModifier}},
                {}},
        KeyCase{"other keys do nothing",
                0,
                127,
                60,
                {{Qt::Key_Left, kPlain},
                 {Qt::Key_Right, kPlain},
                 {Qt::Key_Space, kPlain},
                 {Qt::Key_Plus, kPlain},
                 {Qt::Key_5, kPlain}},
                {}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

// A label whose Max was lowered below its state (the PIC 16F876 chosen while "Poly4" shows) takes
// its next change clamped, from a key as from a drag.
TEST_F(TsnpotlabTest, AKeyAfterMaxWasLoweredTakesTheClampedValue) {
    Configure(0, 4, 25, 4);
    label_->SetMax(2);
    // Down steps 4 to 3, which is clamped to the lowered Max of 2. The paint count of 0 shows the
    // report came before any paint.
    QTest::keyClick(label_, Qt::Key_Down);
    EXPECT_EQ(changes_, (std::vector<Change>{{2, "2", 0}}));
}

TEST_F(TsnpotlabTest, KeysDoNothingDuringADrag) {
    Configure(0, 255, 96, 24);
    Press(Qt::LeftButton, 100);
    // Neither a step key nor End acts while the left button is dragging.
    QTest::keyClick(label_, Qt::Key_Up);
    QTest::keyClick(label_, Qt::Key_End);
    EXPECT_EQ(label_->State(), 24);
    EXPECT_TRUE(changes_.empty());
    Release(Qt::LeftButton, 100);
}

// A key the label does not take goes on to its parent (a dialog's Return and Escape).
TEST_F(TsnpotlabTest, KeysItDoesNotTakeReachTheParent) {
    // Records every key press that reaches the parent.
    struct Parent : QWidget {
        std::vector<int> keys;
        void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
    };
    Parent parent;
    // With the default range 0 to 100 and state 0, Up steps to 1 and the label takes it, so it
    // never reaches the parent.
    auto* label = new Tsnpotlab(&parent);
    QTest::keyClick(label, Qt::Key_Return);
    QTest::keyClick(label, Qt::Key_Escape);
    QTest::keyClick(label, Qt::Key_Up);
    EXPECT_EQ(parent.keys, (std::vector<int>{Qt::Key_Return, Qt::Key_Escape}));
}

} // namespace

// --- gestures: what one user action spans, for the owner's edit history ---

namespace zelton::controls {
namespace {

class TsnpotlabGestureTest : public TsnpotlabTest {
protected:
    // Logs each gesture begin by name, each end and each report into events_, in the order they
    // happen.
    void SetUp() override {
        TsnpotlabTest::SetUp();
        label_->OnGestureBegin = [this](Tsnpotlab*, Tsnpotlab::Gesture gesture) {
            static const std::map<Tsnpotlab::Gesture, std::string> names = {
                {Tsnpotlab::Gesture::Mouse, "mouse"},
                {Tsnpotlab::Gesture::Wheel, "wheel"},
                {Tsnpotlab::Gesture::Key, "key"},
                {Tsnpotlab::Gesture::Tool, "tool"}};
            // map::at throws for a Gesture missing from the table, which fails the test.
            events_.push_back(names.at(gesture));
        };
        label_->OnGestureEnd = [this](Tsnpotlab*) { events_.push_back("end"); };
        // Keeps the base fixture's OnChange, so changes_ still records, and logs the report after
        // it.
        const auto change = label_->OnChange;
        label_->OnChange = [this, change](Tsnpotlab* sender) {
            change(sender);
            events_.push_back("change " + std::to_string(sender->State()));
        };
    }
    std::vector<std::string> events_;
};

TEST_F(TsnpotlabGestureTest, ADragFromPressToReleaseIsOneGesture) {
    Configure(0, 255, 96, 24);
    Press(Qt::LeftButton, 100);
    Move(99);
    Move(98);
    Release(Qt::LeftButton, 98);
    // Press, two moves and release give mouse, three changes and end: five events in all.
    ASSERT_EQ(events_.size(), 5u);
    EXPECT_EQ(events_.front(), "mouse");
    EXPECT_EQ(events_.back(), "end");
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "end"), 1);
}

// A right button pressed while the left one drags belongs to the same gesture, which ends only
// when every button is up.
TEST_F(TsnpotlabGestureTest, AGestureEndsWhenEveryButtonIsUp) {
    Configure(0, 255, 96, 24);
    // Events are built by hand so that each one carries the exact set of buttons still held after
    // it.
    auto send = [this](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(At(100)), label_->mapToGlobal(QPointF(At(100))), button,
                          held, Qt::NoModifier);
        QApplication::sendEvent(label_, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    // The left release comes while the right button is still held, so the gesture stays open.
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::RightButton);
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "end"), 0);
    send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(events_.front(), "mouse");
    EXPECT_EQ(events_.back(), "end");
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "mouse"), 1);
}

TEST_F(TsnpotlabGestureTest, EachTurnOfTheWheelIsAGestureAndAWheelAtItsBoundIsNone) {
    Configure(1, 16, 32, 15);
    Wheel(label_, 240); // two notches, the second at Max
    Wheel(label_, 120);
    Wheel(label_, 60); // half a notch: nothing turns yet
    // In the expected list, each change sits between its gesture's begin and its end.
    EXPECT_EQ(events_, (std::vector<std::string>{"wheel", "change 16", "end", "wheel", "end"}));
}

// A press whose release never came (a message box took the mouse meanwhile) ended its gesture
// by the next press; a value set from code or taken from elsewhere is no gesture.
TEST_F(TsnpotlabGestureTest, AGestureLeftOpenEndsAtTheNextPress) {
    Configure(0, 127, 150, 60);
    Press(Qt::LeftButton, 50);
    // The second press, with no release before it, first closes the open gesture and then opens
    // its own.
    Press(Qt::LeftButton, 50);
    EXPECT_EQ(events_, (std::vector<std::string>{"mouse", "end", "mouse"}));
    events_.clear();
    Release(Qt::LeftButton, 50);
    label_->SetState(70);
    label_->ChangeByUser(71);
    // The release is a click: 60 steps down to 59, and the gesture ends. SetState logs nothing,
    // and ChangeByUser reports 71 with no gesture around it.
    EXPECT_EQ(events_, (std::vector<std::string>{"change 59", "end", "change 71"}));
}

// Each key that moves the value is a gesture of its own around its change; a key that cannot
// move it is none. A tool's call is a gesture too.
TEST_F(TsnpotlabGestureTest, EachKeyThatMovesTheValueAndEachToolCallIsAGesture) {
    Configure(1, 16, 32, 15);
    QTest::keyClick(label_, Qt::Key_Up);
    QTest::keyClick(label_, Qt::Key_Up); // at Max
    // End while already at Max moves nothing, so it opens no gesture either.
    QTest::keyClick(label_, Qt::Key_End);
    QTest::keyClick(label_, Qt::Key_Home);
    label_->StepByUser(1, Tsnpotlab::Gesture::Tool); // at Min already
    label_->StepByUser(9, Tsnpotlab::Gesture::Tool);
    // Here StepByUser's argument acts as the value to reach: from 1, 9 reports 9, and 1 while
    // already at 1 opens no gesture.
    EXPECT_EQ(events_, (std::vector<std::string>{"key", "change 16", "end", "key", "change 1",
                                                 "end", "tool", "change 9", "end"}));
}

// A key pressed while the right button is held belongs to the mouse's gesture, which the key
// leaves open.
TEST_F(TsnpotlabGestureTest, AKeyDuringARightPressJoinsItsGesture) {
    Configure(0, 127, 150, 60);
    // Only a press is sent, with no release, so the mouse gesture stays open.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(At(50)),
                      label_->mapToGlobal(QPointF(At(50))), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(label_, &press);
    QTest::keyClick(label_, Qt::Key_Up);
    // The key's step joins the open mouse gesture, with no key begin and no end.
    EXPECT_EQ(events_, (std::vector<std::string>{"mouse", "change 61"}));
}

} // namespace
} // namespace zelton::controls
