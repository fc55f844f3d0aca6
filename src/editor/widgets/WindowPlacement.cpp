#include "editor/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zelton::editor {

namespace {

// An area's edges, the right and bottom ones included, as 64-bit numbers.
struct Edges {
    long long left, top, right, bottom;
};

Edges EdgesOf(const QRect& area) {
    const long long left = area.x();
    const long long top = area.y();
    return {left, top, left + area.width() - 1, top + area.height() - 1};
}

// How far a coordinate lies outside [low, high]; 0 inside.
long long Outside(long long value, long long low, long long high) {
    return value < low ? low - value : (value > high ? value - high : 0);
}

// The nearest coordinate at which a window `extent` long lies within [low, high], or starts at
// `low` where it is longer.
long long Nearest(long long value, long long extent, long long low, long long high) {
    const long long last = std::max(low, high - extent + 1);
    return std::clamp(value, low, last);
}

// Without any screen there is nothing to measure against; the window system still gets a corner
// it can compute with.
constexpr long long kFarthest = 1LL << 24;

} // namespace

void CentreOnScreen(QWidget& window) {
    const QScreen* screen =
        window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

std::vector<QRect> AvailableScreenAreas() {
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back(screen->availableGeometry());
    }
    return areas;
}

QPoint PlaceOnScreens(std::int32_t x, std::int32_t y, QSize frame,
                      const std::vector<QRect>& areas) {
    const Edges* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    std::vector<Edges> edges;
    edges.reserve(areas.size());
    for (const QRect& area : areas) {
        if (!area.isEmpty()) {
            edges.push_back(EdgesOf(area));
        }
    }
    for (const Edges& area : edges) {
        const long long dx = Outside(x, area.left, area.right);
        const long long dy = Outside(y, area.top, area.bottom);
        if (dx == 0 && dy == 0) {
            return {x, y};
        }
        // Up to 2^33 each way: exact enough in a double to choose between screens.
        const double distance = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = &area;
        }
    }
    if (nearest == nullptr) {
        return {static_cast<int>(std::clamp<long long>(x, -kFarthest, kFarthest)),
                static_cast<int>(std::clamp<long long>(y, -kFarthest, kFarthest))};
    }
    return {static_cast<int>(Nearest(x, frame.width(), nearest->left, nearest->right)),
            static_cast<int>(Nearest(y, frame.height(), nearest->top, nearest->bottom))};
}

} // namespace zelton::editor
