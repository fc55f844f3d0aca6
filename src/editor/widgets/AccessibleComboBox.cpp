/*
 * Gives TComboBox widgets their own accessibility interface through a factory that Qt asks for
 * each object. The name falls back to the tool tip, the value comes from the typed field when
 * editable, and the children are the drop-down view plus, when editable, the line edit. The
 * show-menu and press actions toggle the drop-down after the tool's call returns.
 * RegisterAccessibleComboBox installs the factory once per process.
 */
#include "editor/widgets/AccessibleComboBox.h"

#include "editor/widgets/ComboBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QMetaObject>

namespace zelton::editor {

namespace {

class ComboBoxAccessible final : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(TComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            // An empty accessible name falls back to the tool tip, so a list labelled only by its
            // tip still has a name.
            return List()->accessibleName().isEmpty() ? List()->toolTip()
                                                      : List()->accessibleName();
        case QAccessible::Value:
            return List()->isEditable() ? List()->lineEdit()->text() : List()->currentText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // Expanded follows the drop-down view's visibility at the moment of the query.
        state.expanded = List()->view()->isVisible();
        state.editable = List()->isEditable();
        return state;
    }

    // The drop-down view first, then the typed-text field.
    [[nodiscard]] int childCount() const override { return List()->isEditable() ? 2 : 1; }

    // Indices must agree with childCount and indexOfChild: 0 is always the view, 1 is the field
    // only while editable, anything else is null.
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(List()->view());
        }
        if (index == 1 && List()->isEditable()) {
            return QAccessible::queryAccessibleInterface(List()->lineEdit());
        }
        return nullptr;
    }

    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        if (child->object() == List()->view()) {
            return 0;
        }
        if (List()->isEditable() && child->object() == List()->lineEdit()) {
            return 1;
        }
        return -1;
    }

    // Coordinates are screen coordinates; only the field is hit-tested, so points over the rest of
    // the list give null.
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        QLineEdit* field = List()->lineEdit();
        if (field != nullptr && field->isVisible()) {
            const QRect onScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
            if (onScreen.contains(x, y)) {
                return child(1);
            }
        }
        return nullptr;
    }

    // The list is the focus proxy of its field, which therefore never has the focus itself; the
    // field is where the typing goes.
    [[nodiscard]] QAccessibleInterface* focusChild() const override {
        return List()->isEditable() ? child(1) : nullptr;
    }

    [[nodiscard]] QStringList actionNames() const override {
        QStringList names = {showMenuAction(), pressAction()};
        names << QAccessibleWidget::actionNames();
        return names;
    }

    // Any other action goes to the base class unchanged.
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        TComboBox* list = List();
        // After the tool's call has returned: the drop-down runs a loop of its own.
        QMetaObject::invokeMethod(
            list,
            [list] {
                // The same action closes an open drop-down and opens a closed one.
                if (list->view()->isVisible()) {
                    list->hidePopup();
                } else {
                    list->showPopup();
                }
            },
            Qt::QueuedConnection);
    }

    [[nodiscard]] QStringList keyBindingsForAction(const QString& action) const override {
        if (action == showMenuAction()) {
            return {QStringLiteral("Alt+Down")};
        }
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    // widget() is the TComboBox given to the constructor; MakeAccessible builds this interface
    // only for objects whose class name is TComboBox's.
    [[nodiscard]] TComboBox* List() const { return static_cast<TComboBox*>(widget()); }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(TComboBox::staticMetaObject.className())) {
        return new ComboBoxAccessible(static_cast<TComboBox*>(object));
    }
    return nullptr;
}

} // namespace

void RegisterAccessibleComboBox() {
    // A function-local static is initialised once, so repeated calls never install the factory a
    // second time.
    [[maybe_unused]] static const bool registered = [] {
        QAccessible::installFactory(&MakeAccessible);
        return true;
    }();
}

} // namespace zelton::editor
