#pragma once
// Public surface of the progress gauge (see Tsnpotlab.h).

#include <QColor>
#include <QWidget>
#include <stdexcept>

namespace zelton::controls {

enum TCGaugeKind { gkText = 0, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// Raised by a MinValue / MaxValue write that would break MinValue <= MaxValue.
class EGaugeRangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TCGauge : public QWidget {
public:
    explicit TCGauge(QWidget* parent = nullptr);

    [[nodiscard]] int GetPercentDone() const;
    [[nodiscard]] int Progress() const;
    void SetProgress(int value);
    void AddProgress(int delta);
    [[nodiscard]] int MinValue() const;
    void SetMinValue(int value);
    [[nodiscard]] int MaxValue() const;
    void SetMaxValue(int value);
    void SeTCGaugeKind(TCGaugeKind kind);
    void SetShowText(bool show);
    void SetBorderStyle(TFormBorderStyle style);
    void SetForeColor(const QColor& color);
    void SetBackColor(const QColor& color);
    void SetColor(const QColor& color);
};

} // namespace zelton::controls
