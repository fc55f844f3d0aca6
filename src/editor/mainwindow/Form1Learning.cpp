// The MIDI input of the main window: its reader, the activity light beside "In", and learning a
// controller list or the lowest note from the player's instrument through the context menus of
// the lists and of the caption "NoteRef". A value learnt is taken exactly as the user's own
// choice: a list entry picked, a drag of the note label to that note.

#include "editor/mainwindow/Form1Learning.h"

#include "controls/ActivityLight.h"
#include "controls/Tsnpotlab.h"
#include "editor/dialogs/TopLevelError.h"
#include "editor/editing/EditHistory.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

namespace zelton::editor {

namespace {

bool Within(const QWidget* widget, const QWidget* area) {
    return area != nullptr && (widget == area || area->isAncestorOf(widget));
}

} // namespace

bool DisarmOnUserInput::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // A menu or a dropped-down list takes its own Escape first.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            QApplication::activePopupWidget() == nullptr) {
            disarm_();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || qobject_cast<QMenu*>(widget->window()) != nullptr) {
            break;
        }
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && isWaiting_(widget)) {
            break;
        }
        disarm_();
        break;
    }
    default:
        break;
    }
    return false;
}

void TForm1::BuildLearning() {
    learning_ = std::make_unique<Learning>(
        MidiInput1, [this] { InputLight->Flash(); },
        [this](const Learnt& learnt) {
            RunGuarded([this, learnt] {
                if (learnt.target.kind == LearnKind::LowestNote) {
                    // One step of the edit history, as a drag to that note would be.
                    const auto step = UserStep(snpotlab6);
                    snpotlab6->ChangeByUser(learnt.value);
                    return;
                }
                QComboBox* list = learning_->lists[static_cast<std::size_t>(learnt.target.slot)];
                if (!list->isEnabled()) {
                    return; // the user could not pick in it either
                }
                // Item k is controller k - 1, as the user picks it.
                const int item = learnt.value + 1;
                list->setCurrentIndex(item);
                emit list->activated(item);
            });
        });
    Learning& learning = *learning_;

    auto isWaiting = [this](QWidget* widget) {
        const std::optional<LearnTarget> armed = learning_->learn.Armed();
        if (!armed) {
            return false;
        }
        if (armed->kind == LearnKind::LowestNote) {
            return Within(widget, learning_->noteCaption);
        }
        return Within(widget, learning_->lists[static_cast<std::size_t>(armed->slot)]);
    };
    learning.disarmFilter =
        std::make_unique<DisarmOnUserInput>([this] { learning_->learn.Disarm(); }, isWaiting);

    // The menu of a control that can learn: "Learn from MIDI In" first, checked while it waits,
    // then the control's own editing entries.
    auto showMenu = [this](QWidget* owner, QPoint at, LearnTarget target, QMenu* menu) {
        if (menu == nullptr) {
            menu = new QMenu(owner);
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        auto* entry = new QAction(texts::kLearnEntry, menu);
        entry->setCheckable(true);
        entry->setChecked(learning_->learn.IsArmed(target));
        // Without an open input nothing could ever arrive.
        entry->setEnabled(MidiInput1.State() == midi::kPortOpen);
        connect(entry, &QAction::triggered, this,
                [this, target] { learning_->monitor.Toggle(target); });
        QAction* first = menu->actions().value(0);
        menu->insertAction(first, entry);
        if (first != nullptr) {
            menu->insertSeparator(first);
        }
        menu->popup(owner->mapToGlobal(at));
    };

    std::copy(cvLists.begin(), cvLists.end(), learning.lists.begin());
    std::copy(gateLists.begin(), gateLists.end(), learning.lists.begin() + 4);
    for (std::size_t slot = 0; slot < learning.lists.size(); ++slot) {
        QComboBox* list = learning.lists[slot];
        const LearnTarget target{LearnKind::Controller, static_cast<int>(slot)};
        auto* prompt = new controls::TLearnPrompt(list);
        prompt->setObjectName(QStringLiteral("LearnPrompt") + list->objectName());
        learning.listPrompts[slot] = prompt;
        for (QWidget* owner :
             {static_cast<QWidget*>(list), static_cast<QWidget*>(list->lineEdit())}) {
            owner->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(owner, &QWidget::customContextMenuRequested, this,
                    [showMenu, owner, list, target](const QPoint& at) {
                        showMenu(owner, at, target, list->lineEdit()->createStandardContextMenu());
                    });
        }
    }

    // The caption "NoteRef" beside the lowest-note label, in the same group.
    QWidget* frame = snpotlab6->parentWidget();
    QWidget* group = frame->parentWidget();
    for (auto* label : group->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text() == QStringLiteral("NoteRef")) {
            learning.noteCaption = label;
        }
    }
    if (learning.noteCaption) {
        QWidget* caption = learning.noteCaption;
        caption->setContextMenuPolicy(Qt::CustomContextMenu);
        const LearnTarget target{LearnKind::LowestNote, 0};
        connect(caption, &QWidget::customContextMenuRequested, this,
                [showMenu, caption, target](const QPoint& at) {
                    showMenu(caption, at, target, nullptr);
                });
    }
    learning.notePrompt = new controls::TLearnPrompt(group);
    learning.notePrompt->setObjectName(QStringLiteral("LearnPromptNoteRef"));

    learning.learn.OnArmedChange = [this](std::optional<LearnTarget> armed) {
        Learning& l = *learning_;
        for (controls::TLearnPrompt* prompt : l.listPrompts) {
            prompt->hide();
        }
        l.notePrompt->hide();
        qApp->removeEventFilter(l.disarmFilter.get());
        if (!armed) {
            return;
        }
        qApp->installEventFilter(l.disarmFilter.get());
        if (armed->kind == LearnKind::LowestNote) {
            // Over the caption and the value, the row that waits for the note.
            QWidget* frame = snpotlab6->parentWidget();
            QRect row = frame->geometry();
            if (l.noteCaption) {
                row.setLeft(l.noteCaption->geometry().left());
            }
            l.notePrompt->ShowOver(row, texts::kWaitingForNote);
            return;
        }
        const auto slot = static_cast<std::size_t>(armed->slot);
        l.listPrompts[slot]->ShowOver(l.lists[slot]->lineEdit()->geometry(),
                                      texts::kWaitingForController);
    };
}

} // namespace zelton::editor
