/*
 * Flash lights the lamp once and starts a one-shot timer; further Flashes only record the time.
 * When the timer fires, CheckDark either waits out the remainder since the latest Flash or darkens
 * the lamp.
 */
#include "controls/ActivityLight.h"

#include <QPainter>
#include <algorithm>

namespace zelton::controls {

TActivityLight::TActivityLight(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    resize(kDiameter, kDiameter);
    darkTimer_.setSingleShot(true);
    connect(&darkTimer_, &QTimer::timeout, this, [this] { CheckDark(); });
}

void TActivityLight::Flash() {
    lastFlash_ = Clock::now();
    if (lit_) {
        return;
    }
    lit_ = true;
    update();
    darkTimer_.start(flashTime_);
}

// The timer runs once per flash; flashes that came while lit only push the end further out.
void TActivityLight::CheckDark() {
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastFlash_);
    if (since < flashTime_) {
        // The 1 ms floor keeps the restart from being zero. For example, with a 100 ms flash time
        // and the last Flash 70 ms ago, the timer waits 30 ms more.
        darkTimer_.start(std::max(flashTime_ - since, std::chrono::milliseconds{1}));
        return;
    }
    lit_ = false;
    update();
}

void TActivityLight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    // The half-pixel inset keeps the antialiased one-pixel outline inside the widget.
    const QRectF lamp(0.5, 0.5, side - 1.0, side - 1.0);
    painter.setPen(QPen(palette().color(QPalette::Dark), 1.0));
    painter.setBrush(lit_ ? kLitColour : kDarkColour);
    painter.drawEllipse(lamp);
}

} // namespace zelton::controls
