// The edit history and the clipboard of the main window: the keys (Ctrl+Z, Ctrl+Shift+Z and
// Ctrl+Y, Ctrl+C, Ctrl+V), the menu of the Config page's tool bar and preset buttons, and which
// user action makes which step. The history itself lives in editing/EditHistory, the copy and
// paste in editing/PresetClipboard.

#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/dialogs/TopLevelError.h"
#include "editor/editing/TogglePanels.h"
#include "editor/mainwindow/Form1Editing.h"
#include "editor/widgets/PageControl.h"
#include "editor/widgets/SpeedButton.h"
#include "preset/PresetBytes.h"
#include "preset/PresetDescription.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <map>
#include <optional>

namespace zelton::editor {

namespace {

namespace labels {
const QString kUndo = QStringLiteral("Undo");
const QString kRedo = QStringLiteral("Redo");
const QString kCopyPreset = QStringLiteral("Copy Preset");
const QString kPastePreset = QStringLiteral("Paste Preset");
const QString kLoadStep = QStringLiteral("Load Parameters File");
const QString kPlayModeStep = QStringLiteral("Play mode");
const QString kBpmPresetStep = QStringLiteral("BPM preset");
const QString kNoPreset = QStringLiteral("No preset to paste");
} // namespace labels

// How long a note beside the preset buttons stays.
constexpr int kPresetNoteMs = 4000;
constexpr QRect kPresetNotePlace{338, 6, 128, 15};

QList<QKeySequence> Keys(QKeySequence::StandardKey standard, const QList<QKeySequence>& more) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    for (const QKeySequence& key : more) {
        if (!keys.contains(key)) {
            keys.append(key);
        }
    }
    return keys;
}

QString FromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The byte a value label or a list of the Config page edits.
std::optional<int> EditedByte(const QString& name) {
    static const std::map<QString, int> bytes = {
        {QStringLiteral("snpotlab4"), kChannel},
        {QStringLiteral("snpotlab6"), kNoteRef},
        {QStringLiteral("ComboBox2"), kCcCv0},
        {QStringLiteral("ComboBox3"), kCcCv1},
        {QStringLiteral("ComboBox4"), kCcCv2},
        {QStringLiteral("ComboBox5"), kCcCv3},
        {QStringLiteral("ComboBox6"), kCcGate0},
        {QStringLiteral("ComboBox7"), kCcGate1},
        {QStringLiteral("ComboBox8"), kCcGate2},
        {QStringLiteral("ComboBox9"), kCcGate3},
        {QStringLiteral("snpotlab12"), kTriggerThreshold},
        {QStringLiteral("snpotlab3"), kClockDivider},
        {QStringLiteral("snpotlab11"), kTriggerDuration},
    };
    const auto found = bytes.find(name);
    if (found == bytes.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Gestures of one kind on one label that may join one step; none for the others.
QString BurstOf(const controls::Tsnpotlab& label, controls::Tsnpotlab::Gesture gesture) {
    switch (gesture) {
    case controls::Tsnpotlab::Gesture::Wheel:
        return label.objectName();
    case controls::Tsnpotlab::Gesture::Key:
        return label.objectName() + QStringLiteral(" keys");
    case controls::Tsnpotlab::Gesture::Mouse:
    case controls::Tsnpotlab::Gesture::Tool:
        break;
    }
    return {};
}

QString Capitalised(QString text) {
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

// "Undo" with what it takes back, and the keys beside it as a menu shows them.
QString MenuText(const QString& verb, const QString& step, const QKeySequence& key) {
    QString text = step.isEmpty() ? verb : verb + QLatin1Char(' ') + step;
    return text + QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
}

// The typing field of the list that has the focus (a list takes the focus for its field); null
// elsewhere.
QLineEdit* FocusedTypingField() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        return field;
    }
    if (auto* list = qobject_cast<QComboBox*>(focus); list != nullptr && list->isEditable()) {
        return list->lineEdit();
    }
    return nullptr;
}

// A list's typing field takes Ctrl+Z and the redo keys for its own history of typing. When it
// has nothing of its own to take back or make again, the keys go on to the window's history, so
// that a pick in a list (which leaves the focus in its field) is undone like any other step.
class TypingFieldKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        QLineEdit* field = qobject_cast<QLineEdit*>(watched);
        if (auto* list = qobject_cast<QComboBox*>(watched)) {
            field = list->lineEdit();
        }
        if (field == nullptr) {
            return false;
        }
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = key->matches(QKeySequence::Redo);
        if ((undo && !field->isUndoAvailable()) || (redo && !field->isRedoAvailable())) {
            key->ignore();
            return true; // neither the list nor its field claims the key
        }
        return false;
    }
};

} // namespace

QString TForm1::StepName(const QObject* control) const {
    const QString name = control->objectName();
    if (const std::optional<int> byte = EditedByte(name)) {
        return FromView(ByteLabel(*byte));
    }
    if (control == snpotlab2) {
        return labels::kPlayModeStep;
    }
    if (control == ComboBox1) {
        return labels::kBpmPresetStep;
    }
    if (control == SpeedButton8) {
        return labels::kLoadStep;
    }
    if (name.startsWith(QStringLiteral("Panel"))) {
        if (const std::optional<TogglePanelRow> row = TogglePanelRowFor(name.mid(5).toInt())) {
            return Capitalised(FromStd(SwitchName(row->byte, row->bit)));
        }
    }
    return {};
}

std::unique_ptr<EditStepScope> TForm1::UserStep(const QObject* control) {
    return std::make_unique<EditStepScope>(editing_->history, StepName(control));
}

bool TForm1::TypingFieldHasFocus() const {
    return FocusedTypingField() != nullptr;
}

void TForm1::LeaveTypingField() {
    if (TypingFieldHasFocus()) {
        QApplication::focusWidget()->clearFocus();
    }
}

void TForm1::BuildHistory() {
    EditHistory& history = editing_->history;

    // Each gesture on a value label of a preset is one step. Turns of the wheel on one label join
    // while they follow each other closely, and so do its keys: a key held down or tapped again
    // and again is one step, as one drag is, until the keys rest for a moment, the focus leaves
    // the label or anything else is done. Each call of an assistive tool is a step of its own.
    for (controls::Tsnpotlab* label :
         {snpotlab2, snpotlab3, snpotlab4, snpotlab6, snpotlab11, snpotlab12}) {
        label->OnGestureBegin = [this, &history](controls::Tsnpotlab* self,
                                                 controls::Tsnpotlab::Gesture gesture) {
            LeaveTypingField();
            history.BeginStep(StepName(self), BurstOf(*self, gesture));
        };
        label->OnGestureEnd = [&history](controls::Tsnpotlab*) { history.EndStep(); };
    }
    connect(qApp, &QApplication::focusChanged, this, [&history](QWidget* old, QWidget*) {
        if (qobject_cast<controls::Tsnpotlab*>(old) != nullptr) {
            history.EndBurst();
        }
    });
    // A click on a toggle panel is one step; the panel takes no focus, so a typing field that
    // had it gives it up and the keys reach the window.
    for (const TogglePanelRow& row : TogglePanelRows()) {
        controls::TTogglePanel* panel = TogglePanelOf(row.panel);
        panel->OnClick = [this, click = std::move(panel->OnClick)](controls::TTogglePanel* self) {
            LeaveTypingField();
            const auto step = UserStep(self);
            click(self);
        };
    }

    // The keys, anywhere in the window; a list's typing field keeps its own (see
    // TypingFieldKeys for undo and redo).
    auto* fieldKeys = new TypingFieldKeys(this);
    for (QComboBox* list : findChildren<QComboBox*>()) {
        if (list->isEditable()) {
            list->installEventFilter(fieldKeys);
            list->lineEdit()->installEventFilter(fieldKeys);
        }
    }
    auto addKeys = [this](const QList<QKeySequence>& keys, void (TForm1::*handler)(),
                          bool inTypingField) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, Guarded([this, handler, inTypingField] {
                    if (inTypingField || !TypingFieldHasFocus()) {
                        (this->*handler)();
                    }
                }));
    };
    // Undo and redo reach here from a typing field only when it has nothing of its own to take
    // back or make again.
    addKeys(Keys(QKeySequence::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}), &TForm1::UndoStep,
            true);
    addKeys(Keys(QKeySequence::Redo, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                      QKeySequence(Qt::CTRL | Qt::Key_Y)}),
            &TForm1::RedoStep, true);
    // Copy and paste in a typing field are the field's, for its text.
    addKeys(Keys(QKeySequence::Copy, {QKeySequence(Qt::CTRL | Qt::Key_C)}), &TForm1::CopyPreset,
            false);
    addKeys(Keys(QKeySequence::Paste, {QKeySequence(Qt::CTRL | Qt::Key_V)}), &TForm1::PastePreset,
            false);

    // The tool bar's menu: a right click on the tool bar or on any of its buttons (which leave
    // the click to the tool bar).
    Panel8->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel8, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowEditMenu(Panel8->mapToGlobal(at)); });

    PresetNote = new QLabel(Panel8);
    PresetNote->setObjectName(QStringLiteral("PresetNote"));
    PresetNote->setGeometry(kPresetNotePlace);
    PresetNote->hide();
    presetNoteTimer_ = new QTimer(this);
    presetNoteTimer_->setSingleShot(true);
    presetNoteTimer_->setInterval(kPresetNoteMs);
    connect(presetNoteTimer_, &QTimer::timeout, PresetNote, &QWidget::hide);
}

void TForm1::ShowEditMenu(QPoint at) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("EditMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const EditHistory& history = editing_->history;
    // The keys are shown, not bound: the window's own keys act while the menu is open too.
    auto add = [this, menu](const QString& text, bool enabled, void (TForm1::*handler)()) {
        QAction* action = menu->addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this,
                Guarded([this, handler] { (this->*handler)(); }));
        return action;
    };
    add(MenuText(labels::kUndo, history.UndoName(), QKeySequence(QKeySequence::Undo)),
        history.CanUndo(), &TForm1::UndoStep);
    add(MenuText(labels::kRedo, history.RedoName(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)),
        history.CanRedo(), &TForm1::RedoStep);
    menu->addSeparator();
    add(MenuText(labels::kCopyPreset, {}, QKeySequence(QKeySequence::Copy)), true,
        &TForm1::CopyPreset);
    const bool canPaste = PresetFromMimeData(QApplication::clipboard()->mimeData()).has_value();
    add(MenuText(labels::kPastePreset, {}, QKeySequence(QKeySequence::Paste)), canPaste,
        &TForm1::PastePreset);
    menu->popup(at);
}

void TForm1::UndoStep() {
    MoveInHistory(true);
}

void TForm1::RedoStep() {
    MoveInHistory(false);
}

// The result is shown on the Config page, wherever the user was; the device lists wait while
// the step is sent.
void TForm1::MoveInHistory(bool back) {
    EditHistory& history = editing_->history;
    if (!(back ? history.CanUndo() : history.CanRedo())) {
        return;
    }
    PageControl1->SetActivePage(kConfigPage);
    const SendingScope sending(sending_);
    if (back) {
        history.Undo();
    } else {
        history.Redo();
    }
}

void TForm1::CopyPreset() {
    QApplication::clipboard()->setMimeData(editing_->clipboard.Copy().release());
}

// One step of the history; with real-time sending on the preset then goes out as a recall
// sends it.
void TForm1::PastePreset() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!PresetFromMimeData(data)) {
        ShowPresetNote(labels::kNoPreset);
        return;
    }
    PageControl1->SetActivePage(kConfigPage);
    const SendingScope sending(sending_);
    const EditStepScope step(editing_->history, labels::kPastePreset);
    editing_->clipboard.Paste(data, [this] { ShowPreset(CurrentPreset()); });
}

void TForm1::ShowPresetNote(const QString& text) {
    PresetNote->setText(text);
    PresetNote->show();
    PresetNote->raise();
    presetNoteTimer_->start();
}

} // namespace zelton::editor
