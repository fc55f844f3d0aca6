#include "controls/TCGauge.h"

#include "controls/AccessibleControls.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace zelton::controls {

namespace {

constexpr int kNewSize = 100;
constexpr int kFullPercent = 100;

// The toolkit's own message, so it is French like the rest of its messages.
constexpr const char* kRangeErrorText = "La valeur doit être comprise entre %d et %d";
// The bounds the messages name when the other end is open.
constexpr long long kMessageLowest = -2147483647LL;
constexpr long long kMessageHighest = 2147483647LL;

const QColor kCanvasBlack(0, 0, 0);
const QColor kTextWhite(255, 255, 255);

// One 16th of a degree: the unit of QPainter's arc angles.
constexpr double kSixteenthsPerDegree = 16.0;
constexpr double kFullTurnDegrees = 360.0;

[[nodiscard]] std::string RangeErrorText(long long low, long long high) {
    std::string text = kRangeErrorText;
    for (long long number : {low, high}) {
        text.replace(text.find("%d"), 2, std::to_string(number));
    }
    return text;
}

[[nodiscard]] QImage BlackImage(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kCanvasBlack);
    return image;
}

// Adds `source` into `target` by a bitwise XOR of the pixel values.
void XorInto(QImage& target, const QImage& source) {
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(0, 0, source);
}

// Fills the rectangle with corners (x1, y1) and (x2, y2): x1 <= x < x2, y1 <= y < y2.
void FillCorners(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& color) {
    if (x2 > x1 && y2 > y1) {
        painter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), color);
    }
}

// The box of an ellipse given by its corners (x1, y1) and (x2, y2), the right and bottom ones
// excluded, as QPainter's aliased outline of a QRect covers them.
[[nodiscard]] QRect EllipseBox(int x1, int y1, int x2, int y2) {
    return {x1, y1, x2 - x1 - 1, y2 - y1 - 1};
}

// The angle, in QPainter's terms, of the radial of an ellipse that passes through (x, y).
// QPainter places arc angles parametrically on an ellipse, so the point is first mapped onto the
// unit circle.
[[nodiscard]] double RadialAngle(const QRect& box, double x, double y) {
    const QRectF shape(box);
    const double rx = shape.width() / 2;
    const double ry = shape.height() / 2;
    const QPointF centre = shape.center();
    const double radians = std::atan2((centre.y() - y) / ry, (x - centre.x()) / rx);
    return radians * 180.0 / std::numbers::pi;
}

// A filled wedge of the ellipse in `box`, counter-clockwise from the radial through `from` to the
// radial through `to`; the whole ellipse when both radials coincide.
void DrawPie(QPainter& painter, const QRect& box, QPoint from, QPoint to) {
    if (box.width() <= 0 || box.height() <= 0) {
        return;
    }
    const double start = RadialAngle(box, from.x(), from.y());
    double span = RadialAngle(box, to.x(), to.y()) - start;
    while (span <= 0) {
        span += kFullTurnDegrees;
    }
    while (span > kFullTurnDegrees) {
        span -= kFullTurnDegrees;
    }
    painter.drawPie(box, static_cast<int>(std::lround(start * kSixteenthsPerDegree)),
                    static_cast<int>(std::lround(span * kSixteenthsPerDegree)));
}

} // namespace

TCGauge::TCGauge(QWidget* parent) : QWidget(parent) {
    RegisterAccessibleControls();
    // Every pixel comes from the composed picture: nothing underneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kNewSize, kNewSize);
}

int TCGauge::GetPercentDone() const {
    if (maxValue_ == minValue_) {
        return 0;
    }
    // 100 x (Progress - MinValue) needs up to 39 bits. The operands are never negative under
    // the gauge's invariant, so truncation is the floor.
    const long long done = static_cast<long long>(progress_) - minValue_;
    const long long range = static_cast<long long>(maxValue_) - minValue_;
    return static_cast<int>(kFullPercent * done / range);
}

int TCGauge::Progress() const {
    return progress_;
}

void TCGauge::StoreProgress(long long value) {
    const int before = GetPercentDone();
    if (value < minValue_) {
        value = minValue_;
    } else if (value > maxValue_) {
        value = maxValue_;
    }
    if (value == progress_) {
        return;
    }
    progress_ = static_cast<int>(value);
    // A sweep over any range therefore costs at most 101 paints, and a screen reader hears of
    // each percentage it shows, not of every step.
    if (GetPercentDone() != before) {
        repaint();
        AnnounceProgress();
    }
}

void TCGauge::AnnounceProgress() {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleValueChangeEvent event(this, progress_);
    QAccessible::updateAccessibility(&event);
}

void TCGauge::SetProgress(int value) {
    StoreProgress(value);
}

void TCGauge::AddProgress(int delta) {
    StoreProgress(static_cast<long long>(progress_) + delta);
    repaint();
}

int TCGauge::MinValue() const {
    return minValue_;
}

void TCGauge::SetMinValue(int value) {
    if (value == minValue_) {
        return;
    }
    if (value > maxValue_) {
        throw EGaugeRangeError(RangeErrorText(kMessageLowest, maxValue_ - 1LL));
    }
    minValue_ = value;
    if (progress_ < value) {
        progress_ = value;
    }
    repaint();
    AnnounceProgress();
}

int TCGauge::MaxValue() const {
    return maxValue_;
}

void TCGauge::SetMaxValue(int value) {
    // A MaxValue of 0 is never stored, whatever the range is.
    if (value == 0) {
        return;
    }
    if (value < minValue_) {
        throw EGaugeRangeError(RangeErrorText(minValue_ + 1LL, kMessageHighest));
    }
    maxValue_ = value;
    if (progress_ > value) {
        progress_ = value;
    }
    repaint();
    AnnounceProgress();
}

TCGaugeKind TCGauge::Kind() const {
    return kind_;
}

void TCGauge::SeTCGaugeKind(TCGaugeKind kind) {
    if (kind != kind_) {
        kind_ = kind;
        repaint();
    }
}

bool TCGauge::ShowText() const {
    return showText_;
}

void TCGauge::SetShowText(bool show) {
    if (show != showText_) {
        showText_ = show;
        repaint();
    }
}

TFormBorderStyle TCGauge::BorderStyle() const {
    return borderStyle_;
}

void TCGauge::SetBorderStyle(TFormBorderStyle style) {
    if (style != borderStyle_) {
        borderStyle_ = style;
        repaint();
    }
}

QColor TCGauge::ForeColor() const {
    return foreColor_;
}

void TCGauge::SetForeColor(const QColor& color) {
    if (color != foreColor_) {
        foreColor_ = color;
        repaint();
    }
}

QColor TCGauge::BackColor() const {
    return backColor_;
}

void TCGauge::SetBackColor(const QColor& color) {
    if (color != backColor_) {
        backColor_ = color;
        repaint();
    }
}

QColor TCGauge::Color() const {
    return color_.value_or(palette().color(QPalette::Window));
}

void TCGauge::SetColor(const QColor& color) {
    color_ = color;
    update();
}

TCGauge::Bounds TCGauge::DrawingBounds() const {
    // The single border is the 1-pixel margin that the composition leaves black.
    const int margin = borderStyle_ == bsSingle ? 1 : 0;
    return {margin, margin, width() - margin, height() - margin};
}

QImage TCGauge::Compose() const {
    QImage picture = BlackImage(size());
    PaintBackground(picture);
    const Bounds r = DrawingBounds();

    QImage overlay = BlackImage(size());
    switch (kind_) {
    case gkText:
        PaintAsNothing(overlay, r);
        break;
    case gkHorizontalBar:
    case gkVerticalBar:
        PaintAsBar(overlay, r);
        break;
    case gkPie:
        PaintAsPie(overlay, r);
        break;
    case gkNeedle:
        PaintAsNeedle(overlay, r);
        break;
    }
    XorInto(picture, overlay);

    if (showText_) {
        PaintAsText(picture, r);
    }
    return picture;
}

void TCGauge::paintEvent(QPaintEvent*) {
    // One copy of the finished picture: the screen never shows a half-drawn gauge.
    QPainter painter(this);
    painter.drawImage(0, 0, Compose());
}

void TCGauge::PaintBackground(QImage& image) const {
    image.fill(kCanvasBlack);
}

void TCGauge::PaintAsNothing(QImage& image, const Bounds& r) const {
    QPainter painter(&image);
    FillCorners(painter, r.Left, r.Top, r.Right, r.Bottom, backColor_);
}

void TCGauge::PaintAsBar(QImage& image, const Bounds& r) const {
    const int w = r.Right - r.Left + 1;
    const int h = r.Bottom - r.Top + 1;
    QPainter painter(&image);
    FillCorners(painter, r.Left, r.Top, r.Right, r.Bottom, backColor_);

    const int percent = GetPercentDone();
    if (kind_ == gkHorizontalBar) {
        int f = percent * w / kFullPercent;
        if (f > w) {
            f = w;
        }
        // The bar's right edge is F itself, not R.Left + F.
        if (f > 0) {
            FillCorners(painter, r.Left, r.Top, f, h, foreColor_);
        }
    } else {
        int f = percent * h / kFullPercent;
        if (f >= h) {
            f = h - 1;
        }
        // Grows upwards from the bottom.
        FillCorners(painter, r.Left, h - f, w, h, foreColor_);
    }
}

void TCGauge::PaintAsPie(QImage& image, const Bounds& r) const {
    const int extra = borderStyle_ == bsSingle ? 1 : 0;
    const int w = r.Right - r.Left + extra;
    const int h = r.Bottom - r.Top + extra;
    QPainter painter(&image);
    FillCorners(painter, r.Left, r.Top, r.Right, r.Bottom, Color());

    const QRect box = EllipseBox(r.Left, r.Top, w, h);
    if (box.width() < 0 || box.height() < 0) {
        return;
    }
    painter.setPen(QPen(foreColor_, 1));
    painter.setBrush(backColor_);
    painter.drawEllipse(box);

    const int percent = GetPercentDone();
    if (percent >= 1) {
        painter.setBrush(foreColor_);
        const int mx = w / 2;
        const int my = h / 2;
        // Starts at twelve o'clock and covers percent / 100 of the turn, clockwise.
        const double angle = std::numbers::pi * (0.02 * percent + 0.5);
        const QPoint from(static_cast<int>(std::floor((1 - std::cos(angle)) * mx)),
                          static_cast<int>(std::floor((1 - std::sin(angle)) * my)));
        DrawPie(painter, box, from, QPoint(mx, 0));
    }
}

void TCGauge::PaintAsNeedle(QImage& image, const Bounds& r) const {
    const int extra = borderStyle_ == bsSingle ? 1 : 0;
    const int x = r.Left;
    const int y = r.Top;
    const int w = r.Right - r.Left + extra;
    const int h = r.Bottom - r.Top + extra;
    QPainter painter(&image);
    FillCorners(painter, r.Left, r.Top, r.Right, r.Bottom, Color());

    // The upper half of an ellipse twice the gauge's height: a half dial standing on its base.
    painter.setPen(QPen(foreColor_, 1));
    painter.setBrush(backColor_);
    DrawPie(painter, EllipseBox(x, y, w, 2 * h - 1), QPoint(x + w, r.Bottom - 1),
            QPoint(x, r.Bottom - 1));
    painter.drawLine(x, r.Bottom, x + w - 1, r.Bottom);

    const int percent = GetPercentDone();
    if (percent > 0) {
        const int hw = width() / 2;
        // Left near 0 %, straight up at 50 %, right at 100 %.
        const double angle = std::numbers::pi * 0.01 * percent;
        const QPoint tip(static_cast<int>(std::floor((1 - std::cos(angle)) * hw)),
                         static_cast<int>(std::floor((1 - std::sin(angle)) * (r.Bottom - 1))));
        painter.drawLine(QPoint(hw, r.Bottom - 1), tip);
    }
}

void TCGauge::PaintAsText(QImage& image, const Bounds& r) const {
    QImage text = BlackImage(image.size());
    {
        QPainter painter(&text);
        // Every glyph pixel must be pure white so that XOR shows the exact inverse colour.
        QFont textFont = font();
        textFont.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(textFont);
        painter.setPen(kTextWhite);
        painter.setClipRect(
            QRect(r.Left, r.Top, std::max(0, r.Right - r.Left), std::max(0, r.Bottom - r.Top)));

        const QString percent = QString::number(GetPercentDone()) + QLatin1Char('%');
        const QFontMetrics metrics = painter.fontMetrics();
        // Centred in picture coordinates, not offset by R.Left or R.Top.
        const int x = (r.Right - r.Left + 1 - metrics.horizontalAdvance(percent)) / 2;
        const int y = (r.Bottom - r.Top + 1 - metrics.height()) / 2;
        painter.drawText(x, y + metrics.ascent(), percent);
    }
    XorInto(image, text);
}

} // namespace zelton::controls
