#pragma once
// A toggle panel's state is its fill colour: silver is off, any other colour on. Colours compare
// by their red, green and blue only, whatever colour model they were written in.

#include <QColor>

namespace zelton::controls {

inline const QColor kSilver(192, 192, 192);

[[nodiscard]] inline bool SameRgb(const QColor& a, const QColor& b) {
    return (a.rgb() & RGB_MASK) == (b.rgb() & RGB_MASK);
}

// Any colour but silver is on, not only the panel's own on-colour.
[[nodiscard]] inline bool IsOnColour(const QColor& colour) {
    return !SameRgb(colour, kSilver);
}

} // namespace zelton::controls
