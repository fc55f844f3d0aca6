#include "editor/widgets/SpeedButton.h"

#include "controls/FocusMark.h"
#include "editor/widgets/AccessibleSpeedButton.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace zelton::editor {

TSpeedButton::TSpeedButton(QWidget* parent, const QString& name, int x, int y)
    : QToolButton(parent), fontColor_(palette().color(QPalette::ButtonText)) {
    RegisterAccessibleSpeedButton();
    setObjectName(name);
    setGeometry(x, y, kSpeedButtonSize, kSpeedButtonSize);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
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

void TSpeedButton::SetSelected(bool selected) {
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    // A screen reader hears which preset is now shown.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this,
                               selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
        QAccessible::updateAccessibility(&event);
    }
}

void TSpeedButton::SetNeverShown() {
    neverShown_ = true;
    setEnabled(false);
    QToolButton::setVisible(false);
}

void TSpeedButton::setVisible(bool visible) {
    QToolButton::setVisible(visible && !neverShown_);
}

// The button as the style draws it, with the focus marked as on the value labels and the toggles:
// the style's own mark, a faint tint on a flat button, is hard to find on the silver tool bar.
void TSpeedButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_HasFocus;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    if (controls::ShowsFocusMark(*this)) {
        controls::PaintFocusMark(painter, rect().adjusted(2, 2, -2, -2));
    }
}

// Space presses the button as any button's (on its release); Return and Enter press it at once,
// as they press a dialog's buttons.
void TSpeedButton::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        if (!event->isAutoRepeat()) {
            click();
        }
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace zelton::editor
