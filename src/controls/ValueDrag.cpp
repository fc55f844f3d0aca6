/*
 * Turns the value label's pointer travel and keys into values: AnchorFor fixes a press, RawValue
 * maps the travel from that anchor, and the clamps limit the result. KeyValue reuses ClampBoth, so
 * a key ends within Min..Max as a drag step does. Divisions truncate toward zero, as C++ integer
 * division does.
 */
#include "controls/ValueDrag.h"

#include <limits>

namespace zelton::controls::drag {

namespace {

// The only product that can outgrow 64 bits: (Max - Min) < 2^33 times a travel < 2^63.
using Wide = __int128;

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

} // namespace

Anchor AnchorFor(int p, int state, int min, int max, int cursorRange) {
    // |State x CursorRange| <= 2^62 and |Max - Min| < 2^32: both fit in 64 bits, and so does
    // P plus the quotient.
    const std::int64_t range = std::int64_t{max} - min;
    // Example: Min 0, Max 100, CursorRange 15, State 50, press at 200 gives 750 / 100 = 7, so the
    // anchor is 207.
    return std::int64_t{p} + (std::int64_t{state} * cursorRange) / range;
}

std::int64_t RawValue(Anchor anchor, int p, int min, int max, int cursorRange) {
    const Wide range = Wide{max} - min;
    const Wide travel = Wide{anchor} - p;
    // With that anchor, a pointer back at 200 gives 100 x 7 / 15 = 46, not 50, because both
    // divisions truncate.
    const Wide value = (range * travel) / cursorRange;
    // Saturating keeps the cast below defined.
    if (value < kInt64Min) {
        return kInt64Min;
    }
    if (value > kInt64Max) {
        return kInt64Max;
    }
    return static_cast<std::int64_t>(value);
}

int ClampBoth(std::int64_t value, int min, int max) {
    // Example: Min 10, Max 5, value 7 becomes 10, then 5.
    if (value < min) {
        value = min;
    }
    if (value > max) {
        value = max;
    }
    return static_cast<int>(value);
}

int ClampUpper(std::int64_t value, int max) {
    if (value > max) {
        value = max;
    }
    if (value < std::numeric_limits<int>::min()) {
        value = std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

int DragValue(Anchor anchor, int p, int min, int max, int cursorRange) {
    return ClampBoth(RawValue(anchor, p, min, max, cursorRange), min, max);
}

int KeyValue(StepKey key, int state, int min, int max) {
    const std::int64_t value = state;
    switch (key) {
    case StepKey::Up:
        return ClampBoth(value + ClickStep(max, false), min, max);
    case StepKey::Down:
        return ClampBoth(value - ClickStep(max, false), min, max);
    case StepKey::PageUp:
        return ClampBoth(value + ClickStep(max, true), min, max);
    case StepKey::PageDown:
        return ClampBoth(value - ClickStep(max, true), min, max);
    case StepKey::Home:
        return ClampBoth(min, min, max);
    case StepKey::End:
        return ClampBoth(max, min, max);
    }
    // Only a key outside the listed kinds gets here, and it leaves the value as it was.
    return state;
}

} // namespace zelton::controls::drag
