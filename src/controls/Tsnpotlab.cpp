#include "controls/Tsnpotlab.h"

#include "controls/AccessibleControls.h"
#include "controls/FocusMark.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>

namespace zelton::controls {

namespace {

constexpr int kNewWidth = 30;
constexpr int kNewHeight = 30;

constexpr Qt::Alignment kHorizontalMask = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter;
constexpr Qt::Alignment kVerticalMask = Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter;

} // namespace

Tsnpotlab::Tsnpotlab(QWidget* parent) : QWidget(parent) {
    RegisterAccessibleControls();
    // Tab reaches the label, and a click or a drag gives it the keyboard too: typing must not go
    // on into the list or field used before, behind the user's back. The pointer keeps the
    // default shape.
    setFocusPolicy(Qt::StrongFocus);
    resize(kNewWidth, kNewHeight);
}

int Tsnpotlab::State() const {
    return state_;
}

void Tsnpotlab::SetState(int value) {
    // Compared before clamping: rewriting the current value keeps a caption the owner has set
    // (a mode or note name).
    if (value == state_) {
        return;
    }
    state_ = value;
    if (value < min_) {
        state_ = min_;
    }
    if (value > max_) {
        state_ = max_;
    }
    ShowNumber();
    repaint();
}

int Tsnpotlab::Min() const {
    return min_;
}
void Tsnpotlab::SetMin(int value) {
    min_ = value;
}
int Tsnpotlab::Max() const {
    return max_;
}
void Tsnpotlab::SetMax(int value) {
    max_ = value;
}
int Tsnpotlab::CursorRange() const {
    return cursorRange_;
}
void Tsnpotlab::SetCursorRange(int value) {
    cursorRange_ = value;
}
bool Tsnpotlab::AlwayDetect() const {
    return alwayDetect_;
}
void Tsnpotlab::SetAlwayDetect(bool value) {
    alwayDetect_ = value;
}
tOrientation Tsnpotlab::Mouvement() const {
    return mouvement_;
}
void Tsnpotlab::SetMouvement(tOrientation value) {
    mouvement_ = value;
}

QString Tsnpotlab::Caption() const {
    return caption_;
}

void Tsnpotlab::SetCaption(const QString& text) {
    if (text == caption_) {
        return;
    }
    const QString before = caption_;
    caption_ = text;
    AdjustBounds();
    AnnounceValue(before);
    update();
}

QColor Tsnpotlab::Color() const {
    return color_.value_or(palette().color(QPalette::Window));
}

void Tsnpotlab::SetColor(const QColor& color) {
    color_ = color;
    update();
}

QColor Tsnpotlab::TextColor() const {
    return textColor_.value_or(palette().color(QPalette::WindowText));
}

void Tsnpotlab::SetTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

bool Tsnpotlab::Transparent() const {
    return transparent_;
}

void Tsnpotlab::SetTransparent(bool transparent) {
    transparent_ = transparent;
    update();
}

Qt::Alignment Tsnpotlab::Alignment() const {
    return alignment_;
}

void Tsnpotlab::SetAlignment(Qt::Alignment alignment) {
    // Only the horizontal placement is the label's; the text sits at the top unless asked.
    Qt::Alignment horizontal = alignment & kHorizontalMask;
    Qt::Alignment vertical = alignment & kVerticalMask;
    alignment_ = (horizontal ? horizontal : Qt::AlignLeft) | (vertical ? vertical : Qt::AlignTop);
    update();
}

bool Tsnpotlab::AutoSize() const {
    return autoSize_;
}

void Tsnpotlab::SetAutoSize(bool value) {
    autoSize_ = value;
    AdjustBounds();
}

QSize Tsnpotlab::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(caption_), metrics.height()};
}

void Tsnpotlab::AdjustBounds() {
    if (!autoSize_) {
        return;
    }
    const QSize fitted = sizeHint();
    QRect bounds = geometry();
    if (alignment_ & Qt::AlignRight) {
        bounds.setLeft(bounds.right() + 1 - fitted.width());
    }
    bounds.setSize(fitted);
    setGeometry(bounds);
}

void Tsnpotlab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        AdjustBounds();
    }
    QWidget::changeEvent(event);
}

void Tsnpotlab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!transparent_) {
        painter.fillRect(rect(), Color());
    }
    painter.setFont(font());
    const int flags = static_cast<int>(alignment_) | Qt::TextSingleLine | Qt::TextExpandTabs;
    if (isEnabled()) {
        painter.setPen(TextColor());
        painter.drawText(rect(), flags, caption_);
        if (ShowsFocusMark(*this)) {
            PaintFocusMark(painter, rect());
        }
        return;
    }
    // A disabled label shows its text engraved, as the platform's labels do.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(rect().translated(1, 1), flags, caption_);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(rect(), flags, caption_);
}

int Tsnpotlab::AxisPosition(const QMouseEvent& event) const {
    // The pixel under the pointer, also outside the label while it holds the pointer.
    const QPointF position = event.position();
    const double axis = mouvement_ == posVertical ? position.y() : position.x();
    return static_cast<int>(std::floor(axis));
}

bool Tsnpotlab::IgnoresMouse() const {
    return drag::IsDegenerate(min_, max_, cursorRange_);
}

void Tsnpotlab::ShowNumber() {
    const QString before = caption_;
    caption_ = QString::number(state_);
    AdjustBounds();
    AnnounceValue(before);
}

// A screen reader speaks the new value of the label it is on, and reads the new caption.
void Tsnpotlab::AnnounceValue(const QString& captionBefore) {
    if (!QAccessible::isActive()) {
        return;
    }
    if (caption_ != captionBefore) {
        QAccessibleTextUpdateEvent text(this, 0, captionBefore, caption_);
        QAccessible::updateAccessibility(&text);
    }
    QAccessibleValueChangeEvent value(this, state_);
    QAccessible::updateAccessibility(&value);
}

void Tsnpotlab::NotifyChange() {
    if (OnChange) {
        OnChange(this);
    }
}

// Qt hands the pointer to the pressed widget until every button is up, so moves and releases
// keep arriving here while the left button is held, also outside the label.
void Tsnpotlab::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (IgnoresMouse()) {
        return;
    }
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        // A press with no other button held starts a gesture; one whose release never came (a
        // message box took the mouse in the middle of it) has ended by then.
        if (event->buttons() == event->button()) {
            EndGesture();
        }
        BeginGesture(Gesture::Mouse);
    }
    switch (event->button()) {
    case Qt::LeftButton:
        anchor_ = drag::AnchorFor(AxisPosition(*event), state_, min_, max_, cursorRange_);
        dragging_ = true;
        lastButton_ = Button::Left;
        break;
    case Qt::RightButton:
        // A drag in progress goes on.
        lastButton_ = Button::Right;
        break;
    default:
        break;
    }
}

// A double click is a second press: it acts as a second click.
void Tsnpotlab::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void Tsnpotlab::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!(event->buttons() & Qt::LeftButton) || IgnoresMouse()) {
        return;
    }
    if (dragging_) {
        // Recomputed from the whole travel since the press, never accumulated per event.
        state_ = drag::DragValue(anchor_, AxisPosition(*event), min_, max_, cursorRange_);
        ShowNumber();
        moved_ = true;
        if (alwayDetect_) {
            // Before the paint, so a caption the owner sets is the one painted.
            NotifyChange();
        }
    }
    repaint();
}

void Tsnpotlab::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const Qt::MouseButton button = event->button();
    if (!IgnoresMouse() && (button == Qt::LeftButton || button == Qt::RightButton)) {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const int step = drag::ClickStep(max_, shift);
        if (button == Qt::LeftButton) {
            std::int64_t value = 0;
            if (moved_) {
                value = drag::RawValue(anchor_, AxisPosition(*event), min_, max_, cursorRange_);
            } else if (lastButton_ == Button::Right) {
                value = min_;
            } else {
                value = std::int64_t{state_} - step;
            }
            state_ = drag::ClampBoth(value, min_, max_);
        } else {
            const std::int64_t value =
                lastButton_ == Button::Left ? std::int64_t{max_} : std::int64_t{state_} + step;
            state_ = drag::ClampUpper(value, max_);
        }
        ShowNumber();
        repaint();
        // Always, also when the value did not change and whatever AlwayDetect says.
        NotifyChange();
    }
    // Any release, the middle one included, ends a drag.
    anchor_ = 0;
    dragging_ = false;
    moved_ = false;
    if (event->buttons() == Qt::NoButton) {
        EndGesture();
    }
}

void Tsnpotlab::BeginGesture(Gesture gesture) {
    if (inGesture_) {
        return;
    }
    inGesture_ = true;
    if (OnGestureBegin) {
        OnGestureBegin(this, gesture);
    }
}

void Tsnpotlab::EndGesture() {
    if (!inGesture_) {
        return;
    }
    inGesture_ = false;
    if (OnGestureEnd) {
        OnGestureEnd(this);
    }
}

void Tsnpotlab::ChangeByUser(int value) {
    state_ = drag::ClampBoth(value, min_, max_);
    ShowNumber();
    NotifyChange();
    repaint();
}

void Tsnpotlab::StepByUser(int value, Gesture gesture) {
    if (dragging_) {
        return; // the drag owns the value until the button is up
    }
    const int limited = drag::ClampBoth(value, min_, max_);
    if (limited == state_) {
        return;
    }
    // A right button held (pressed without a drag) keeps its own gesture open around the step.
    const bool ownGesture = !inGesture_;
    if (ownGesture) {
        BeginGesture(gesture);
    }
    ChangeByUser(limited);
    if (ownGesture) {
        EndGesture();
    }
}

// Each key is one drag step; a key that cannot move the value (Up at Max, Page Up with a step
// of 0) changes and reports nothing. Keys with modifiers are left to the window (shortcuts).
void Tsnpotlab::keyPressEvent(QKeyEvent* event) {
    using drag::StepKey;
    std::optional<StepKey> key;
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Up:
            key = StepKey::Up;
            break;
        case Qt::Key_Down:
            key = StepKey::Down;
            break;
        case Qt::Key_PageUp:
            key = StepKey::PageUp;
            break;
        case Qt::Key_PageDown:
            key = StepKey::PageDown;
            break;
        case Qt::Key_Home:
            key = StepKey::Home;
            break;
        case Qt::Key_End:
            key = StepKey::End;
            break;
        default:
            break;
        }
    }
    if (!key) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    StepByUser(drag::KeyValue(*key, state_, min_, max_), Gesture::Key);
}

// Each whole notch is one step, reported like a step of a drag. A wheel that turns past a bound
// changes nothing and reports nothing. High-resolution wheels and touchpads send fractions of a
// notch, which add up across events.
void Tsnpotlab::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (dragging_) {
        return; // the drag owns the value until the button is up
    }
    if (event->phase() == Qt::ScrollBegin) {
        wheelTravel_ = 0;
    }
    const QPoint delta = event->angleDelta();
    int travel = delta.y() != 0 ? delta.y() : delta.x();
    // The value follows the wheel itself, whichever way the system scrolls pages.
    if (event->inverted()) {
        travel = -travel;
    }
    wheelTravel_ += travel;
    const int notches = wheelTravel_ / kWheelNotch;
    wheelTravel_ -= notches * kWheelNotch;
    if (notches == 0) {
        return;
    }
    const int step = drag::ClickStep(max_, (event->modifiers() & Qt::ShiftModifier) != 0);
    BeginGesture(Gesture::Wheel);
    for (int i = 0; i < std::abs(notches); ++i) {
        const std::int64_t target = std::int64_t{state_} + (notches > 0 ? step : -step);
        const int value = drag::ClampBoth(target, min_, max_);
        if (value == state_) {
            break;
        }
        ChangeByUser(value);
    }
    EndGesture();
}

} // namespace zelton::controls
