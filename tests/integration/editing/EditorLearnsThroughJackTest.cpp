// The editor on the system MIDI service with JACK as the MIDI system: a keyboard (a JACK source of
// another process) teaches the window a controller for CV0 and the lowest note, and the converter
// (a JACK sink) receives each as the parameter message that real-time sending puts out.

#include "JackTestSupport.h"
#include "RecordingPresenter.h"
#include "controls/Tsnpotlab.h"
#include "editor/dialogs/TForm10.h"
#include "editor/dialogs/TForm2.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/storage/PresetFileLocation.h"
#include "midi/rtmidi/RtMidiService.h"
#include "preset/TsnParam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zelton::editor {
namespace {

using namespace std::chrono_literals;
namespace jack = zelton::test;

bool Choose(TForm1& form, const char* list, const std::string& name) {
    auto* box = form.findChild<QComboBox*>(QString::fromLatin1(list));
    const int index = box->findText(QString::fromStdString(name));
    if (index < 0) {
        return false;
    }
    box->setCurrentIndex(index);
    emit box->activated(index);
    return true;
}

// "Learn from MIDI In" in the menu that a right click on `owner` opens, clicked.
bool ChooseLearn(QWidget* owner) {
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, owner->mapToGlobal(at));
    QApplication::sendEvent(owner, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || menu->actions().isEmpty() ||
        menu->actions()[0]->text() != QStringLiteral("Learn from MIDI In")) {
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    return QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; });
}

// Arms the control of `owner` unless it already waits (its prompt is up).
void ArmUnlessWaiting(TForm1& form, const char* prompt, QWidget* owner) {
    auto* waiting = form.findChild<QWidget*>(QString::fromLatin1(prompt));
    ASSERT_NE(waiting, nullptr);
    if (!waiting->isVisible()) {
        ASSERT_TRUE(ChooseLearn(owner));
        ASSERT_TRUE(waiting->isVisible());
    }
}

// Plays `hex` on the keyboard until the window has learnt from it. A message the JACK graph lost
// is played again only when the server reported an xrun since it went out; each such excuse is
// printed.
void PlayUntilLearnt(jack::JackSource& keyboard, const std::string& hex,
                     const std::function<bool()>& learnt, const std::function<void()>& arm) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_NO_FATAL_FAILURE(arm());
        const std::optional<std::uint32_t> frame = keyboard.Send(hex, 10s);
        ASSERT_TRUE(frame.has_value()) << "the keyboard could not play " << hex;
        if (QTest::qWaitFor(learnt, 5000)) {
            return;
        }
        const auto xruns = keyboard.Xruns(10s);
        ASSERT_TRUE(xruns.has_value());
        const bool excused = std::any_of(xruns->begin(), xruns->end(), [&](std::uint32_t x) {
            return x + jack::kXrunSlackPeriods * keyboard.Period() >= *frame;
        });
        ASSERT_TRUE(excused) << hex << " was played and never learnt, without an xrun";
        std::printf("EditorLearnsThroughJack: excused: %s lost after an xrun, played again\n",
                    hex.c_str());
    }
    FAIL() << hex << " never learnt";
}

TEST(EditorLearnsThroughJack, AControllerAndTheLowestNoteFromAKeyboard) {
    const std::string suffix = std::to_string(::getpid());
    jack::JackSink converter(ZELTON_JACK_SINK_PROGRAM, "zelton-converter-" + suffix);
    ASSERT_TRUE(converter.Start(0, 20s));
    jack::JackSource keyboard(ZELTON_JACK_SOURCE_PROGRAM, "zelton-keyboard-" + suffix);
    ASSERT_TRUE(keyboard.Start(20s));

    const test::RecordedMessages boxes;
    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    TsnParam store;
    midi::RtMidiService system({"", false, true});
    {
        TForm1 form(store, system, EditorPaths{programDir.path(), dataDir.path()});
        TForm2 progress(form.LayoutFont(), &form);
        TForm10 channel(form.LayoutFont(), &form);
        form.AttachWindows(progress, channel);
        form.show();
        ASSERT_TRUE(Choose(form, "cmbOutput", converter.PortName()));
        ASSERT_TRUE(Choose(form, "cmbInput", keyboard.PortName()));
        form.findChild<QCheckBox*>(QStringLiteral("CheckBox38"))->setChecked(true);
        ASSERT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text.toStdString();

        auto* list = form.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
        ASSERT_NO_FATAL_FAILURE(PlayUntilLearnt(
            keyboard, "B2 4A 0A", [&] { return list->currentIndex() == 75; },
            [&] { ArmUnlessWaiting(form, "LearnPromptComboBox2", list->lineEdit()); }));
        EXPECT_EQ(list->currentText(), QStringLiteral("Sound Brightness "));
        EXPECT_EQ(store.GetByte(0, 2), 74);

        QLabel* caption = nullptr;
        for (auto* label : form.findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("NoteRef")) {
                caption = label;
            }
        }
        ASSERT_NE(caption, nullptr);
        auto* note = form.findChild<controls::Tsnpotlab*>(QStringLiteral("snpotlab6"));
        ASSERT_NO_FATAL_FAILURE(PlayUntilLearnt(
            keyboard, "93 24 5A", [&] { return note->State() == 36; },
            [&] { ArmUnlessWaiting(form, "LearnPromptNoteRef", caption); }));
        EXPECT_EQ(note->Caption(), QStringLiteral("C 1"));
        EXPECT_EQ(store.GetByte(0, 1), 36);
        form.close();
    }

    // The converter got both, in order (the patch-bay set-up of the start-up aside). A box the
    // editor shows for a message the loaded server ran too late to confirm is the only one
    // excused, and only while the server ran late; that message may then be missing.
    jack::SinkReport report = converter.Finish(5s);
    char text[midi::kMaxErrorLength] = {};
    static_cast<void>(system.midiOutGetErrorText(midi::MIDIERR_UNCONFIRMED, text, sizeof text));
    std::size_t unconfirmed = 0;
    for (const auto& box : boxes.shown()) {
        EXPECT_EQ(box.text.toStdString(), text) << "a box the editor showed";
        unconfirmed += box.text.toStdString() == text ? 1 : 0;
    }
    std::erase_if(report.arrivals,
                  [](const jack::SinkArrival& arrival) { return arrival.bytes.size() != 8; });
    jack::Delivery delivery =
        jack::CheckDelivery({jack::ConverterParameter(37, 74), jack::ConverterParameter(36, 36)},
                            report, converter.Period());
    if (unconfirmed > 0) {
        ASSERT_TRUE(jack::RanLate(report)) << "unconfirmed while the server ran in time";
        std::erase_if(delivery.faults, [](const std::string& fault) {
            return fault.find("is missing") != std::string::npos;
        });
        delivery.excused.push_back(std::to_string(unconfirmed) +
                                   " message(s) unconfirmed while the server ran late");
    }
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("EditorLearnsThroughJack");
}

// A keyboard that sends a status byte without its data (a Control Change without the controller
// and its value) and then a whole Control Change: the list learns the whole one, and the half
// one teaches nothing, least of all controller 0.
TEST(EditorLearnsThroughJack, AStatusByteWithoutItsDataTeachesNothing) {
    const std::string suffix = std::to_string(::getpid());
    jack::JackSink converter(ZELTON_JACK_SINK_PROGRAM, "zelton-converter-" + suffix);
    ASSERT_TRUE(converter.Start(0, 20s));
    jack::JackSource keyboard(ZELTON_JACK_SOURCE_PROGRAM, "zelton-half-keyboard-" + suffix);
    ASSERT_TRUE(keyboard.Start(20s));

    const test::RecordedMessages boxes;
    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    TsnParam store;
    midi::RtMidiService system({"", false, true});
    TForm1 form(store, system, EditorPaths{programDir.path(), dataDir.path()});
    TForm2 progress(form.LayoutFont(), &form);
    TForm10 channel(form.LayoutFont(), &form);
    form.AttachWindows(progress, channel);
    form.show();
    ASSERT_TRUE(Choose(form, "cmbOutput", converter.PortName()));
    ASSERT_TRUE(Choose(form, "cmbInput", keyboard.PortName()));
    ASSERT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text.toStdString();
    auto* list = form.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    ASSERT_EQ(list->currentIndex(), 0);

    bool learnt = false;
    for (int attempt = 0; attempt < 3 && !learnt; ++attempt) {
        ASSERT_NO_FATAL_FAILURE(ArmUnlessWaiting(form, "LearnPromptComboBox2", list->lineEdit()));
        ASSERT_TRUE(keyboard.Send("B0", 10s).has_value());
        const std::optional<std::uint32_t> frame = keyboard.Send("B1 07 40", 10s);
        ASSERT_TRUE(frame.has_value());
        learnt = QTest::qWaitFor([&] { return list->currentIndex() != 0; }, 5000);
        if (!learnt) {
            const auto xruns = keyboard.Xruns(10s);
            ASSERT_TRUE(xruns.has_value());
            ASSERT_TRUE(std::any_of(xruns->begin(), xruns->end(), [&](std::uint32_t x) {
                return x + jack::kXrunSlackPeriods * keyboard.Period() >= *frame;
            })) << "nothing learnt, without an xrun";
            std::printf("EditorLearnsThroughJack: excused: B1 07 40 lost after an xrun, played "
                        "again\n");
        }
    }
    ASSERT_TRUE(learnt);
    EXPECT_EQ(list->currentIndex(), 8) << list->currentText().toStdString();
    EXPECT_EQ(list->currentText(), QStringLiteral("Volume (coarse)"));
    EXPECT_EQ(store.GetByte(0, 2), 7);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text.toStdString();
    form.close();
}

} // namespace
} // namespace zelton::editor
