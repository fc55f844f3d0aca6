#pragma once
// What the pictures read back from the X server show, judged pixel by pixel: the progress gauge,
// the frame lines of the group boxes, the bevels of the toggle panels, the edit fields of the
// lists. Positions are the screen's pixels of the picture; `scale` is the display's scale factor.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zelton::test {

// The gauge of the progress window, 328 x 21 at scale 1: a black frame, a lime bar from the left
// on a grey-green ground, and the percentage over both in inverted colours.
struct GaugeReading {
    QString fault;   // empty when the picture is a gauge
    int percent = 0; // what the bar's length shows
    QImage text;     // the percentage's pixels alone, black on white, for OCR
};
[[nodiscard]] GaugeReading ReadGauge(const QImage& picture);

// The top-left corner of the main window's pages: the Config page's tool bar is silver.
[[nodiscard]] std::optional<QPoint> FindPageOrigin(const QImage& window, double scale);

// A rectangle of the layout (logical pixels, inside the page) where it shows in the picture.
[[nodiscard]] QRect OnPicture(QPoint pageOrigin, QPoint offset, const QRect& layout, double scale);

// Where something lies across a frame line of the group box drawn in `box`: one text per line
// that is broken, naming where. Empty when all four sides are whole.
[[nodiscard]] QStringList FrameBreaks(const QImage& picture, const QRect& box, double scale);

// The toggle panels filled with `fill`: each must be a solid rectangle of that colour with a
// lowered bevel around it, shadow above and left, highlight below and right, as wide on every
// side, and nothing of its colour outside. One text per fault; `count` panels are expected.
[[nodiscard]] QStringList BevelFaults(const QImage& picture, QRgb fill, int count, double scale);

// The white edit fields at least `minimum` in size (mostly white rectangles), top to bottom, then
// left to right.
[[nodiscard]] std::vector<QRect> WhiteFields(const QImage& picture, QSize minimum);

// True when `read` shows `expected` from its first letter: `read` is the beginning of `expected`,
// save for a last letter that the field's edge may cut, and at least `letters` long (or all of it).
[[nodiscard]] bool ShowsFromFirstLetter(const QString& read, const QString& expected, int letters);

} // namespace zelton::test
