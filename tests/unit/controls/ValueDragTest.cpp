#include "controls/ValueDrag.h"

#include <climits>
#include <gtest/gtest.h>

namespace drag = zelton::controls::drag;

TEST(ValueDrag, AnchorOfTheWorkedDrags) {
    EXPECT_EQ(drag::AnchorFor(100, 24, 0, 255, 96), 109); // 100 + 2304 / 255
    EXPECT_EQ(drag::AnchorFor(50, 1, 1, 16, 32), 52);
    EXPECT_EQ(drag::AnchorFor(50, 16, 1, 16, 32), 84);
}

TEST(ValueDrag, DivisionsTruncateTowardZero) {
    // 255 x (109 - 120) / 96 = -29.2: truncation gives -29 where flooring would give -30.
    EXPECT_EQ(drag::RawValue(109, 120, 0, 255, 96), -29);
    EXPECT_EQ(drag::RawValue(109, 0, 0, 255, 96), 289);
    // A negative State gives a negative quotient at the press, truncated as well.
    EXPECT_EQ(drag::AnchorFor(0, -7, 0, 2, 1), -3);
}

TEST(ValueDrag, ClampingOrderEndsOnMaxForAnInvertedRange) {
    EXPECT_EQ(drag::ClampBoth(-5, 0, 10), 0);
    EXPECT_EQ(drag::ClampBoth(15, 0, 10), 10);
    EXPECT_EQ(drag::ClampBoth(5, 0, 10), 5);
    EXPECT_EQ(drag::ClampBoth(5, 10, 0), 0);
    EXPECT_EQ(drag::ClampUpper(-500, 10), -500);
    EXPECT_EQ(drag::ClampUpper(500, 10), 10);
}

TEST(ValueDrag, StepIsATenthOfMaxWithShift) {
    EXPECT_EQ(drag::ClickStep(255, true), 25);
    EXPECT_EQ(drag::ClickStep(9, true), 0);
    EXPECT_EQ(drag::ClickStep(255, false), 1);
}

TEST(ValueDrag, DegenerateRangesAreRecognised) {
    EXPECT_TRUE(drag::IsDegenerate(5, 5, 15));
    EXPECT_TRUE(drag::IsDegenerate(0, 100, 0));
    EXPECT_FALSE(drag::IsDegenerate(0, 1, 1));
    EXPECT_FALSE(drag::IsDegenerate(10, 0, -3));
}

// Products that overflow 32 bits give the value the pointer really points at, never a wrapped one.
struct ExtremeCase {
    const char* name;
    int state, min, max, cursorRange, pressAt, moveTo, expected;
};

void PrintTo(const ExtremeCase& c, std::ostream* out) {
    *out << c.name;
}

class ValueDragExtremes : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(ValueDragExtremes, StayExactAndWithinRange) {
    const ExtremeCase& c = GetParam();
    const drag::Anchor anchor = drag::AnchorFor(c.pressAt, c.state, c.min, c.max, c.cursorRange);
    EXPECT_EQ(drag::DragValue(anchor, c.moveTo, c.min, c.max, c.cursorRange), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueDragExtremes,
    ::testing::Values(
        // State x CursorRange = 2^62 - 2^32 + 1, far beyond 32 bits; a zero move gives State back.
        ExtremeCase{"HugeStateTimesRange", INT_MAX, 0, INT_MAX, INT_MAX, 0, 0, INT_MAX},
        // Max - Min does not fit 32 bits; one pixel up over a one-pixel range reaches Max.
        ExtremeCase{"FullIntRange", 0, INT_MIN, INT_MAX, 1, 10, 9, INT_MAX},
        // The same range, one pixel down from State 0, reaches Min.
        ExtremeCase{"FullIntRangeDown", 0, INT_MIN, INT_MAX, 1, 10, 11, INT_MIN},
        // A State far outside a narrow range puts the anchor beyond 32 bits.
        ExtremeCase{"AnchorBeyond32Bits", INT_MAX, 0, 1, INT_MAX, INT_MIN, INT_MAX, 1},
        // Travel x range beyond 64 bits saturates to the same limit.
        ExtremeCase{"ProductBeyond64Bits", INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN,
                    INT_MAX}),
    [](const ::testing::TestParamInfo<ExtremeCase>& info) { return info.param.name; });
