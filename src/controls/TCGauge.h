#pragma once
// The progress gauge: shows how far Progress has got from MinValue to MaxValue as a horizontal or
// vertical bar, a pie, a needle or text alone, with the whole-number percentage written over it
// in inverted colours. Every paint composes the picture off-screen and copies it in one step, so
// the synchronous repaints of a bulk send do not flicker. A screen reader finds it as a progress
// bar (AccessibleControls.h).

#include <QColor>
#include <QWidget>
#include <optional>
#include <stdexcept>

class QImage;
class QPainter;

namespace zelton::controls {

enum TCGaugeKind { gkText = 0, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// Raised by a MinValue / MaxValue write that would break MinValue <= MaxValue. what() is UTF-8.
class EGaugeRangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TCGauge : public QWidget {
    Q_OBJECT

public:
    explicit TCGauge(QWidget* parent = nullptr);

    // floor(100 x (Progress - MinValue) / (MaxValue - MinValue)), 0 for an empty range.
    [[nodiscard]] int GetPercentDone() const;
    [[nodiscard]] int Progress() const;
    void SetProgress(int value); // repaints only when the whole percentage changes
    void AddProgress(int delta); // repaints in any case
    [[nodiscard]] int MinValue() const;
    void SetMinValue(int value); // throws EGaugeRangeError above MaxValue
    [[nodiscard]] int MaxValue() const;
    void SetMaxValue(int value); // ignores 0; throws EGaugeRangeError below MinValue
    [[nodiscard]] TCGaugeKind Kind() const;
    void SeTCGaugeKind(TCGaugeKind kind);
    [[nodiscard]] bool ShowText() const;
    void SetShowText(bool show);
    [[nodiscard]] TFormBorderStyle BorderStyle() const;
    void SetBorderStyle(TFormBorderStyle style);
    [[nodiscard]] QColor ForeColor() const;
    void SetForeColor(const QColor& color);
    [[nodiscard]] QColor BackColor() const;
    void SetBackColor(const QColor& color);
    // Fills the area outside the circle of the pie and needle kinds.
    [[nodiscard]] QColor Color() const;
    void SetColor(const QColor& color);

    // The picture a paint puts on the screen, composed at the gauge's present size.
    [[nodiscard]] QImage Compose() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A rectangle as the drawing formulas use it: Left <= x < Right, Top <= y < Bottom.
    struct Bounds {
        int Left, Top, Right, Bottom;
    };

    [[nodiscard]] Bounds DrawingBounds() const;
    void PaintBackground(QImage& image) const;
    void PaintAsNothing(QImage& image, const Bounds& r) const;
    void PaintAsBar(QImage& image, const Bounds& r) const;
    void PaintAsPie(QImage& image, const Bounds& r) const;
    void PaintAsNeedle(QImage& image, const Bounds& r) const;
    void PaintAsText(QImage& image, const Bounds& r) const;
    void StoreProgress(long long value);
    void AnnounceProgress();

    TCGaugeKind kind_ = gkHorizontalBar;
    bool showText_ = true;
    TFormBorderStyle borderStyle_ = bsSingle;
    QColor foreColor_{0, 0, 0};
    QColor backColor_{255, 255, 255};
    std::optional<QColor> color_; // unset: the palette's window colour, as the parent's
    int minValue_ = 0;
    int maxValue_ = 100;
    int progress_ = 0;
};

} // namespace zelton::controls
