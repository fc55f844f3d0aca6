#pragma once
// The mark of the keyboard focus on the controls that draw themselves (value labels, toggle
// panels): a dotted rectangle of alternately black and white pixels, which shows on every fill
// colour. It follows the style's rule for the lists and buttons: only the focused control of a
// window that the keyboard has moved the focus in shows it, so a window used with the mouse alone
// looks exactly as before.

#include <QRect>

class QPainter;
class QWidget;

namespace zelton::controls {

[[nodiscard]] bool ShowsFocusMark(const QWidget& control);

// Draws the mark along the inside of `area` (in the painter's logical pixels).
void PaintFocusMark(QPainter& painter, const QRect& area);

} // namespace zelton::controls
