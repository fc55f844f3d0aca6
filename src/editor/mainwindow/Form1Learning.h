#pragma once
// What the main window keeps for its MIDI input: the learning, the reader of the input, and the
// prompts that show which control waits. Only the Form1*.cpp files include this.

#include "controls/LearnPrompt.h"
#include "editor/learning/InputMonitor.h"
#include "editor/learning/MidiLearn.h"
#include "editor/mainwindow/TForm1.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

namespace zelton::editor {

namespace texts {
inline const QString kLearnEntry = QStringLiteral("Learn from MIDI In");
inline const QString kWaitingForController = QStringLiteral("Move a controller...");
inline const QString kWaitingForNote = QStringLiteral("Play a note...");
} // namespace texts

// While something is armed: Escape, or a click anywhere but a right click on the waiting control
// itself (which opens its menu) and but inside a menu, disarms it. The click itself still acts.
class DisarmOnUserInput final : public QObject {
public:
    DisarmOnUserInput(std::function<void()> disarm, std::function<bool(QWidget*)> isWaiting)
        : disarm_(std::move(disarm)), isWaiting_(std::move(isWaiting)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> disarm_;
    std::function<bool(QWidget*)> isWaiting_;
};

struct TForm1::Learning {
    Learning(midi::TMidiInput& port, std::function<void()> activity,
             InputMonitor::LearntHandler learnt)
        : monitor(port, learn, std::move(activity), std::move(learnt)) {}

    MidiLearn learn;
    InputMonitor monitor;
    std::array<QComboBox*, 8> lists{};                    // ComboBox2..ComboBox9, by slot
    std::array<controls::TLearnPrompt*, 8> listPrompts{}; // over each of them
    controls::TLearnPrompt* notePrompt = nullptr;         // over the NoteRef row
    QPointer<QWidget> noteCaption;                        // the label "NoteRef"
    std::unique_ptr<DisarmOnUserInput> disarmFilter;
};

} // namespace zelton::editor
