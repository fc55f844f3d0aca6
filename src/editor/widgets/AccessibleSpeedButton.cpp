/*
 * Supplies what a screen reader sees of a TSpeedButton. A factory installed with Qt's
 * accessibility framework returns a SpeedButtonAccessible for an object whose class name matches
 * TSpeedButton's, and nullptr for anything else, which leaves that object to other factories. The
 * interface takes its name, its selectable, selected and pressed state and its actions from the
 * button itself. A press from a tool is queued as a click on the event loop.
 * RegisterAccessibleSpeedButton may run for every button that is made, but the factory is
 * installed only once.
 */
#include "editor/widgets/AccessibleSpeedButton.h"

#include "editor/widgets/SpeedButton.h"

#include <QAccessibleWidget>
#include <QMetaObject>

namespace zelton::editor {

namespace {

class SpeedButtonAccessible final : public QAccessibleWidget {
public:
    explicit SpeedButtonAccessible(TSpeedButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) {
            return QAccessibleWidget::text(kind);
        }
        const TSpeedButton& button = *Button();
        if (!button.accessibleName().isEmpty()) {
            return button.accessibleName();
        }
        // The name falls back in order: accessible name, then caption, then tooltip, so a
        // picture-only button with a hint is read by its hint.
        return button.text().isEmpty() ? button.toolTip() : button.text();
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = Button()->Selectable();
        // Selected is reported only when the button is selectable, so a button outside the presets
        // is never announced as selected.
        state.selected = Button()->Selectable() && Button()->Selected();
        state.pressed = Button()->isDown();
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override {
        QStringList names;
        if (Button()->isEnabled()) {
            // The press action is listed first and only while the button is enabled; a disabled
            // button offers just the base actions.
            names << pressAction();
        }
        names << QAccessibleWidget::actionNames();
        return names;
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        TSpeedButton* button = Button();
        // A press on a disabled or hidden button is dropped without a click.
        if (!button->isEnabled() || !button->isVisible()) {
            return;
        }
        // After the tool's call has returned: a handler may show a box or a progress window.
        QMetaObject::invokeMethod(
            button, [button] { button->click(); }, Qt::QueuedConnection);
    }

private:
    [[nodiscard]] TSpeedButton* Button() const { return static_cast<TSpeedButton*>(widget()); }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    // The static_cast below is sound only because the class name has just matched TSpeedButton's
    // own meta-object.
    if (className == QLatin1String(TSpeedButton::staticMetaObject.className())) {
        return new SpeedButtonAccessible(static_cast<TSpeedButton*>(object));
    }
    return nullptr;
}

} // namespace

void RegisterAccessibleSpeedButton() {
    // The function-local static is initialised once, even across threads, so later calls do not
    // install the factory again.
    [[maybe_unused]] static const bool registered = [] {
        QAccessible::installFactory(&MakeAccessible);
        return true;
    }();
}

} // namespace zelton::editor
