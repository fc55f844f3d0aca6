#include "controls/FocusMark.h"

#include <QPainter>
#include <QWidget>

namespace zelton::controls {

bool ShowsFocusMark(const QWidget& control) {
    return control.hasFocus() && control.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void PaintFocusMark(QPainter& painter, const QRect& area) {
    if (area.width() < 2 || area.height() < 2) {
        return;
    }
    // Every pixel of the rectangle's edge, in order around it, takes the other colour than the
    // one before: black and white both stand out on the toggles' and labels' colours.
    const auto dot = [&painter](int x, int y, bool black) {
        painter.fillRect(QRect(x, y, 1, 1), black ? Qt::black : Qt::white);
    };
    bool black = true;
    for (int x = area.left(); x < area.right(); ++x, black = !black) {
        dot(x, area.top(), black);
    }
    for (int y = area.top(); y < area.bottom(); ++y, black = !black) {
        dot(area.right(), y, black);
    }
    for (int x = area.right(); x > area.left(); --x, black = !black) {
        dot(x, area.bottom(), black);
    }
    for (int y = area.bottom(); y > area.top(); --y, black = !black) {
        dot(area.left(), y, black);
    }
}

} // namespace zelton::controls
