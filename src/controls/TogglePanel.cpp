#include "controls/TogglePanel.h"

#include "controls/AccessibleControls.h"
#include "controls/FocusMark.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zelton::controls {

namespace {

// The screen pixels that a fill of `logical` covers: those whose centres lie inside it.
[[nodiscard]] QRect DevicePixels(const QPainter& painter, const QRect& logical) {
    const QRectF mapped = painter.deviceTransform().mapRect(QRectF(logical));
    const int left = static_cast<int>(std::ceil(mapped.left() - 0.5));
    const int top = static_cast<int>(std::ceil(mapped.top() - 0.5));
    const int right = static_cast<int>(std::ceil(mapped.right() - 0.5));
    const int bottom = static_cast<int>(std::ceil(mapped.bottom() - 0.5));
    return {left, top, right - left, bottom - top};
}

// One pixel of the layout, in whole screen pixels: as wide as the scale allows, at least one.
[[nodiscard]] int BevelWidth(qreal scale) {
    return std::max(1, static_cast<int>(std::floor(scale)));
}

} // namespace

TTogglePanel::TTogglePanel(QWidget* parent, Bevel bevel)
    : QFrame(parent), color_(palette().color(QPalette::Button)), bevel_(bevel) {
    RegisterAccessibleControls();
    setFrameStyle(QFrame::NoFrame);
    setFixedSize(kSide, kSide);
    setFocusPolicy(Qt::TabFocus);
    // Not opaque: at a fractional scale the panel's last screen row or column may fall outside
    // the pixels it fills, and the parent's ground shows there instead of a stale picture.
}

QColor TTogglePanel::Color() const {
    return color_;
}

void TTogglePanel::SetColor(const QColor& color) {
    if (SameRgb(color, color_)) {
        return;
    }
    const bool wasOn = IsOn();
    color_ = QColor::fromRgb(color.rgb());
    update();
    // A screen reader speaks the switch turned on or off, not a change of shade.
    if (IsOn() != wasOn && QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

bool TTogglePanel::IsOn() const {
    return IsOnColour(color_);
}

Bevel TTogglePanel::BevelKind() const {
    return bevel_;
}

void TTogglePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn in the screen's pixels: a 1-pixel line of the layout drawn at a scale of 1.5 or 2
    // misses or half-covers the rows and columns the panel fills, leaving a side without its
    // bevel or a line of the face outside it.
    const QRect face = DevicePixels(painter, rect());
    const int line = BevelWidth(painter.deviceTransform().m11());
    painter.resetTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted());
    painter.fillRect(face, color_);
    // A panel draws each bevel as a ring, shadow above and left, highlight below and right when
    // lowered. A toggle has one bevel only, inner or outer, and with nothing around it either one
    // lies on the panel's edge.
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    painter.fillRect(QRect(face.left(), face.top(), face.width(), line), shadow);
    painter.fillRect(QRect(face.left(), face.top(), line, face.height()), shadow);
    painter.fillRect(QRect(face.left(), face.bottom() - line + 1, face.width(), line), highlight);
    painter.fillRect(QRect(face.right() - line + 1, face.top(), line, face.height()), highlight);
    if (ShowsFocusMark(*this)) {
        // Inside the bevel, a pixel of the face left around it.
        painter.setWorldTransform(QTransform());
        PaintFocusMark(painter, rect().adjusted(2, 2, -2, -2));
    }
}

void TTogglePanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
}

void TTogglePanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    pressed_ = false;
    // A click is a press and a release on the panel; sliding off before releasing cancels it.
    if (rect().contains(event->position().toPoint())) {
        Click();
    }
}

void TTogglePanel::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

void TTogglePanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        // A key held down switches once, as a button held down clicks once.
        if (!event->isAutoRepeat()) {
            Click();
        }
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace zelton::controls
