#include "editor/widgets/SpeedButton.h"

namespace zelton::editor {

TSpeedButton::TSpeedButton(QWidget* parent, const QString& name, int x, int y)
    : QToolButton(parent), fontColor_(palette().color(QPalette::ButtonText)) {
    setObjectName(name);
    setGeometry(x, y, kSpeedButtonSize, kSpeedButtonSize);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    SetTransparent(true);
}

void TSpeedButton::SetFontColor(const QColor& colour) {
    fontColor_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void TSpeedButton::SetTransparent(bool transparent) {
    transparent_ = transparent;
    // An opaque button fills its face with the button colour over the silver tool bar.
    if (!transparent) {
        QPalette p = palette();
        p.setColor(QPalette::Window, p.color(QPalette::Button));
        setPalette(p);
    }
    setAutoFillBackground(!transparent);
    update();
}

void TSpeedButton::SetNeverShown() {
    neverShown_ = true;
    setEnabled(false);
    QToolButton::setVisible(false);
}

void TSpeedButton::setVisible(bool visible) {
    QToolButton::setVisible(visible && !neverShown_);
}

} // namespace zelton::editor
