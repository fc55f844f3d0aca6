/*
 * Builds the accessible interfaces for three self-drawn controls and installs one factory that
 * picks among them by exact class name. Each interface reads the control's live state on every
 * query and caches nothing. A change asked for through the tool is first refused unless the
 * control is enabled and visible. It is then queued on the control, so StepByUser or Click does
 * the work from the event loop.
 */
#include "controls/AccessibleControls.h"

#include "controls/TCGauge.h"
#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QMetaObject>
#include <algorithm>
#include <climits>
#include <cmath>

namespace zelton::controls {

namespace {

// The accessible name, else the hint, as the control's own name.
QString NameOf(const QWidget& widget) {
    // An empty accessible name falls back to the tooltip, which may itself be empty.
    return widget.accessibleName().isEmpty() ? widget.toolTip() : widget.accessibleName();
}

// Only what the user could reach with the mouse can be changed through the tool.
bool UserCanReach(const QWidget& widget) {
    // isVisible is false while any ancestor is hidden, so a control on a hidden page is refused
    // too.
    return widget.isEnabled() && widget.isVisible();
}

// `change` runs on the window's loop, after the tool's call has returned, unless the control
// has gone by then.
template <class Control, class Change> void Later(Control* control, Change change) {
    // The control is the context object of the queued call, which is what ties the call to the
    // control's lifetime. The change is copied into the lambda, so it survives this function's
    // return.
    QMetaObject::invokeMethod(
        control, [control, change] { change(*control); }, Qt::QueuedConnection);
}

// The number is the value; what the label shows (a mode or note name where the window shows one)
// is its text, which a screen reader speaks.
class ValueLabelAccessible final : public QAccessibleWidget,
                                   public QAccessibleValueInterface,
                                   public QAccessibleTextInterface {
public:
    // Gives the label the spin box role. The base keeps the widget pointer, which Label() reads
    // back.
    explicit ValueLabelAccessible(Tsnpotlab* label)
        : QAccessibleWidget(label, QAccessible::SpinBox) {}

    // Hands out this same object for both the value and text interfaces; every other interface
    // type goes to the base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The Value text is the caption rather than the number, so a reader speaks what the window
    // shows. Other kinds come from the base.
    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return NameOf(*Label());
        case QAccessible::Value:
            return Label()->Caption();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    // --- the value ---
    [[nodiscard]] QVariant currentValue() const override { return Label()->State(); }
    [[nodiscard]] QVariant maximumValue() const override { return Label()->Max(); }
    [[nodiscard]] QVariant minimumValue() const override { return Label()->Min(); }
    // One whole step, the same size as the increase and decrease actions below.
    [[nodiscard]] QVariant minimumStepSize() const override { return 1; }

    void setCurrentValue(const QVariant& value) override {
        // Anything that does not convert to a finite number is ignored without error, as is any
        // request while the label cannot be reached.
        bool number = false;
        const double wanted = value.toDouble(&number);
        if (!number || !std::isfinite(wanted) || !UserCanReach(*Label())) {
            return;
        }
        // Rounds to the nearest whole number, then clamps to int's range before the cast, since
        // the cast of an out-of-range double is undefined. For example, 3.6 becomes 4 and 1e12
        // becomes INT_MAX. No clamp to the label's Min or Max happens here.
        const double bounded = std::clamp(std::round(wanted), double{INT_MIN}, double{INT_MAX});
        const int target = static_cast<int>(bounded);
        Later(Label(),
              [target](Tsnpotlab& label) { label.StepByUser(target, Tsnpotlab::Gesture::Tool); });
    }

    // Increase and decrease come first, ahead of whatever the base lists.
    [[nodiscard]] QStringList actionNames() const override {
        QStringList names = {increaseAction(), decreaseAction()};
        names << QAccessibleWidget::actionNames();
        return names;
    }

    void doAction(const QString& action) override {
        // Any other action name goes to the base unchanged.
        if (action != increaseAction() && action != decreaseAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!UserCanReach(*Label())) {
            return;
        }
        // As Up and Down do.
        const int step = action == increaseAction() ? 1 : -1;
        // The state is read when the queued step runs, not now, so two quick increases each add
        // one to the latest value.
        Later(Label(), [step](Tsnpotlab& label) {
            label.StepByUser(label.State() + step, Tsnpotlab::Gesture::Tool);
        });
    }

    // --- the text shown, read only ---
    void selection(int /*index*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    // The caption cannot be edited, so there is no selection or cursor, and every setter here does
    // nothing.
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*index*/) override {}
    void setSelection(int /*index*/, int /*startOffset*/, int /*endOffset*/) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}

    // Offsets are clamped into the caption. A negative end means the end of the caption, and an
    // end before the start gives an empty string. For example, with caption "C#3", text(1, -1)
    // gives "#3".
    [[nodiscard]] QString text(int startOffset, int endOffset) const override {
        const QString caption = Label()->Caption();
        const qsizetype start = std::clamp<qsizetype>(startOffset, 0, caption.size());
        const qsizetype end = endOffset < 0
                                  ? caption.size()
                                  : std::clamp<qsizetype>(endOffset, start, caption.size());
        return caption.mid(start, end - start);
    }
    // Counts UTF-16 units, the same unit the offsets use.
    [[nodiscard]] int characterCount() const override {
        return static_cast<int>(Label()->Caption().size());
    }

    // Where each letter stands on the screen, as the label draws its caption.
    [[nodiscard]] QRect characterRect(int offset) const override {
        const QString caption = Label()->Caption();
        // An offset outside the caption gives an empty rectangle.
        if (offset < 0 || offset >= caption.size()) {
            return {};
        }
        const QFontMetrics metrics(Label()->font());
        // Recomputed from the label's font, rect and alignment on every call, so it only matches
        // the screen while the label paints its caption the same way.
        const QRect shown = TextArea(metrics, caption);
        // A letter's left edge is the advance of the caption before it. For example, offset 2
        // starts after the first two characters.
        const int left = shown.left() + metrics.horizontalAdvance(caption.left(offset));
        const QRect letter(left, shown.top(), metrics.horizontalAdvance(caption.at(offset)),
                           shown.height());
        // Converted to screen coordinates, the space the tool works in.
        return {Label()->mapToGlobal(letter.topLeft()), letter.size()};
    }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
        const QString caption = Label()->Caption();
        // A linear search over each letter's screen rectangle. -1 means the point is over no
        // letter.
        for (int offset = 0; offset < caption.size(); ++offset) {
            if (characterRect(offset).contains(point)) {
                return offset;
            }
        }
        return -1;
    }
    // No text attributes: the empty range at the offset says that none apply.
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    // The cast relies on the factory making this interface only for Tsnpotlab objects.
    [[nodiscard]] Tsnpotlab* Label() const { return static_cast<Tsnpotlab*>(widget()); }

    [[nodiscard]] QRect TextArea(const QFontMetrics& metrics, const QString& caption) const {
        // A single line with the label's own alignment, so the box sits where the caption is
        // drawn.
        const int flags = static_cast<int>(Label()->Alignment()) | Qt::TextSingleLine;
        return metrics.boundingRect(Label()->rect(), flags, caption);
    }
};

// Presents the toggle panel as a check box.
class TogglePanelAccessible final : public QAccessibleWidget {
public:
    explicit TogglePanelAccessible(TTogglePanel* panel)
        : QAccessibleWidget(panel, QAccessible::CheckBox) {}

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? NameOf(*Panel()) : QAccessibleWidget::text(kind);
    }

    [[nodiscard]] QAccessible::State state() const override {
        // Starts from the base state, such as focus and disabled, and adds checkable plus the
        // current IsOn as checked.
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Panel()->IsOn();
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override {
        QStringList names = {toggleAction()};
        names << QAccessibleWidget::actionNames();
        return names;
    }

    void doAction(const QString& action) override {
        if (action != toggleAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // The click is queued like the label's steps. It is dropped silently while the panel is
        // disabled or hidden.
        if (UserCanReach(*Panel())) {
            Later(Panel(), [](TTogglePanel& panel) { panel.Click(); });
        }
    }

private:
    [[nodiscard]] TTogglePanel* Panel() const { return static_cast<TTogglePanel*>(widget()); }
};

// Presents the gauge as a progress bar that only reports.
class GaugeAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(TCGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return NameOf(*Gauge());
        case QAccessible::Value:
            // The text is the whole percentage the gauge shows, such as "42%", while currentValue
            // gives the raw progress.
            return QString::number(Gauge()->GetPercentDone()) + QLatin1Char('%');
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    [[nodiscard]] QVariant currentValue() const override { return Gauge()->Progress(); }
    [[nodiscard]] QVariant maximumValue() const override { return Gauge()->MaxValue(); }
    [[nodiscard]] QVariant minimumValue() const override { return Gauge()->MinValue(); }
    [[nodiscard]] QVariant minimumStepSize() const override { return 1; }
    void setCurrentValue(const QVariant& /*value*/) override {} // it shows, it takes nothing

private:
    [[nodiscard]] TCGauge* Gauge() const { return static_cast<TCGauge*>(widget()); }
};

// A null return means this factory declines the object, leaving it to other factories or to Qt's
// default interface.
QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    // Only the classes themselves: a class derived from one may bring an interface of its own.
    if (className == QLatin1String(Tsnpotlab::staticMetaObject.className())) {
        // Qt takes ownership of the returned interface.
        return new ValueLabelAccessible(static_cast<Tsnpotlab*>(object));
    }
    if (className == QLatin1String(TTogglePanel::staticMetaObject.className())) {
        return new TogglePanelAccessible(static_cast<TTogglePanel*>(object));
    }
    if (className == QLatin1String(TCGauge::staticMetaObject.className())) {
        return new GaugeAccessible(static_cast<TCGauge*>(object));
    }
    return nullptr;
}

} // namespace

void RegisterAccessibleControls() {
    // A function-local static is initialised once, even across threads, so the factory is
    // installed a single time however many controls call this.
    [[maybe_unused]] static const bool registered = [] {
        QAccessible::installFactory(&MakeAccessible);
        return true;
    }();
}

} // namespace zelton::controls
