#include "controls/TogglePanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace zelton::controls {

namespace {

// Colours compare by their red, green and blue only, whatever colour model they were written in.
[[nodiscard]] QRgb Rgb(const QColor& color) {
    return color.rgb() & RGB_MASK;
}

} // namespace

TTogglePanel::TTogglePanel(QWidget* parent, Bevel bevel)
    : QFrame(parent), color_(palette().color(QPalette::Button)), bevel_(bevel) {
    setFrameStyle(QFrame::NoFrame);
    setFixedSize(kSide, kSide);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor TTogglePanel::Color() const {
    return color_;
}

void TTogglePanel::SetColor(const QColor& color) {
    if (Rgb(color) == Rgb(color_)) {
        return;
    }
    color_ = QColor::fromRgb(Rgb(color));
    update();
}

bool TTogglePanel::IsOn() const {
    return Rgb(color_) != Rgb(kSilver);
}

Bevel TTogglePanel::BevelKind() const {
    return bevel_;
}

void TTogglePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect face = rect();
    painter.fillRect(face, color_);
    // A panel draws each bevel as a 1-pixel ring, shadow above and left, highlight below and
    // right when lowered. A toggle has one bevel only, inner or outer, and with nothing around it
    // either one lies on the panel's edge.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(face.topLeft(), face.topRight());
    painter.drawLine(face.topLeft(), face.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(face.bottomLeft(), face.bottomRight());
    painter.drawLine(face.topRight(), face.bottomRight());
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
    if (rect().contains(event->position().toPoint()) && OnClick) {
        OnClick(this);
    }
}

} // namespace zelton::controls
