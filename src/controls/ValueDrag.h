#pragma once
// The arithmetic behind the value label's mouse gestures and keys, free of any widget so it can
// be checked on its own.
//
// The label's formulas are written for 32-bit integers with every division truncating toward
// zero. Evaluated in 32 bits they can overflow (State x CursorRange, (Max - Min) x travel), which
// is undefined behaviour in C++ and would show a wrapped, meaningless number. We evaluate them
// exactly in wider integers instead, still truncating toward zero: whenever the 32-bit evaluation
// does not overflow the result is identical, and when it would overflow the label shows the
// clamped value the pointer really points at.

#include <cstdint>

namespace zelton::controls::drag {

// Coordinate on the drag axis at which the drag formula yields 0, for a press at P. Wider than 32
// bits on purpose: with a huge State and a narrow range it need not fit.
using Anchor = std::int64_t;

// True when the label's range or pointer travel would divide by zero; the label then ignores the
// mouse altogether.
[[nodiscard]] constexpr bool IsDegenerate(int min, int max, int cursorRange) {
    return min == max || cursorRange == 0;
}

// Anchor := P + (State x CursorRange) / (Max - Min). Requires Max != Min.
[[nodiscard]] Anchor AnchorFor(int p, int state, int min, int max, int cursorRange);

// ((Max - Min) x (Anchor - P)) / CursorRange before any limiting. Requires CursorRange != 0.
// The true quotient can exceed 64 bits only for absurd anchors, so it comes back saturated to
// the 64-bit range, which limits to the same Min or Max.
[[nodiscard]] std::int64_t RawValue(Anchor anchor, int p, int min, int max, int cursorRange);

// Below Min becomes Min, then above Max becomes Max (both tests in this order, as the label
// does them, so an inverted range ends on Max).
[[nodiscard]] int ClampBoth(std::int64_t value, int min, int max);

// Above Max becomes Max; there is no lower limit on the right-button path. A value that a
// negative step pushed below the 32-bit range saturates instead of wrapping around.
[[nodiscard]] int ClampUpper(std::int64_t value, int max);

// The value a drag shows for a pointer at P: RawValue limited to Min..Max.
[[nodiscard]] int DragValue(Anchor anchor, int p, int min, int max, int cursorRange);

// The step of a click: Max / 10 with Shift held, otherwise 1.
[[nodiscard]] constexpr int ClickStep(int max, bool shift) {
    return shift ? max / 10 : 1;
}

// The keys of a focused label: Up and Down step by 1, Page Up and Page Down by the Shift-click
// step, Home and End go to Min and Max.
enum class StepKey { Up, Down, PageUp, PageDown, Home, End };

// The value a key leads to from `state`, limited to Min..Max as a drag step is.
[[nodiscard]] int KeyValue(StepKey key, int state, int min, int max);

} // namespace zelton::controls::drag
