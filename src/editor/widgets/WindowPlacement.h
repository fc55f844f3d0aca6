#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

class QWidget;

namespace zelton::editor {

// Moves a top-level window so that its frame is centred on its screen's available area.
void CentreOnScreen(QWidget& window);

// The areas of all screens that windows may take (without task bars and docks).
[[nodiscard]] std::vector<QRect> AvailableScreenAreas();

// Where a window with a frame of `frame` opens when its top-left corner was remembered at (x, y):
// there, when that corner lies on one of the `areas`. Otherwise the remembered place belongs to a
// screen that is gone (or was never one), and the window opens at the nearest place at which it
// lies on the nearest area (its top-left corner at the area's where the window is larger).
// Safe for any 32-bit values: nothing is computed in 32 bits.
[[nodiscard]] QPoint PlaceOnScreens(std::int32_t x, std::int32_t y, QSize frame,
                                    const std::vector<QRect>& areas);

} // namespace zelton::editor
