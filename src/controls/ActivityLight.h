#pragma once
// A small round light that shows that something arrives: Flash() lights it, and it goes dark
// once no Flash() has come for the flash time. However often Flash() is called, a flash costs
// one repaint to light and one to go dark; a call while it is lit only notes the time.

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace zelton::controls {

class TActivityLight : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultFlashTime{100};
    static constexpr int kDiameter = 9;
    inline static const QColor kLitColour{0, 255, 0}; // lime
    inline static const QColor kDarkColour{0, 72, 0}; // an unlit green lamp

    explicit TActivityLight(QWidget* parent = nullptr);

    void Flash();
    [[nodiscard]] bool IsLit() const { return lit_; }
    [[nodiscard]] std::chrono::milliseconds FlashTime() const { return flashTime_; }
    void SetFlashTime(std::chrono::milliseconds time) { flashTime_ = time; }

    [[nodiscard]] QSize sizeHint() const override { return {kDiameter, kDiameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;
    void CheckDark();

    bool lit_ = false;
    std::chrono::milliseconds flashTime_ = kDefaultFlashTime;
    Clock::time_point lastFlash_;
    QTimer darkTimer_;
};

} // namespace zelton::controls
