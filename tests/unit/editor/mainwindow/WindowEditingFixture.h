#pragma once
// The main window as the program runs it (progress window and channel dialog attached), over the
// virtual MIDI service with one device of each kind, real-time sending off, the start-up's
// patch-bay set-up already cleared from the wire. Controls are driven the way the user drives
// them: clicks, list choices, value-label reports.

#include "../EditorFixture.h"
#include "controls/TCGauge.h"
#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/dialogs/TForm10.h"
#include "editor/dialogs/TForm2.h"
#include "editor/editing/FileDialogs.h"
#include "editor/widgets/SpeedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace zelton::editor::test {

// Answers the parameter file dialogs with a prepared path, or a cancel.
class AnsweredDialogs final : public FileDialogs {
public:
    std::optional<std::filesystem::path> AskSavePath(const FileDialogRequest& request) override {
        saveRequests.push_back(request);
        return answer;
    }
    std::optional<std::filesystem::path> AskOpenPath(const FileDialogRequest& request) override {
        openRequests.push_back(request);
        return answer;
    }
    void ShowError(const std::string& text, const std::string&) override {
        ADD_FAILURE() << "the window's error boxes go through its presenter: " << text;
    }
    std::optional<std::filesystem::path> answer;
    std::vector<FileDialogRequest> saveRequests;
    std::vector<FileDialogRequest> openRequests;
};

inline Bytes Parameter(int channel, int parameter, int value) {
    return {0xF0,
            0x70,
            0x7D,
            static_cast<std::uint8_t>(channel),
            static_cast<std::uint8_t>(parameter),
            static_cast<std::uint8_t>((value >> 4) & 0x0F),
            static_cast<std::uint8_t>(value & 0x0F),
            0xF7};
}

class WindowEditingTest : public EditorFixture {
protected:
    void SetUp() override {
        service_.AddInputDevice("In A");
        out_ = service_.AddOutputDevice("Out A");
        outB_ = service_.AddOutputDevice("Out B");
        TForm1& form = Start();
        progress_ = std::make_unique<TForm2>(form.LayoutFont(), &form);
        channel_ = std::make_unique<TForm10>(form.LayoutFont(), &form);
        form.AttachWindows(*progress_, *channel_);
        form.AnswerFileDialogs(&dialogs_);
        ASSERT_EQ(WireOf(out_).size(), 2u); // the start-up's patch-bay set-up
        service_.ClearWire(out_);
        ASSERT_TRUE(Shown().empty());
    }
    void TearDown() override {
        Form().AnswerFileDialogs(nullptr);
        service_.ClearFailures();
    }

    void RealTime(bool on) { Find<QCheckBox>("CheckBox38")->setChecked(on); }
    [[nodiscard]] int MasterLabel() { return Label("snpotlab4")->State(); }
    [[nodiscard]] controls::Tsnpotlab* Label(const char* name) {
        return Find<controls::Tsnpotlab>(name);
    }
    [[nodiscard]] controls::TTogglePanel* Panel(int number) {
        const std::string name = "Panel" + std::to_string(number);
        return Find<controls::TTogglePanel>(name.c_str());
    }
    [[nodiscard]] QComboBox* List(const char* name) { return Find<QComboBox>(name); }
    [[nodiscard]] TSpeedButton* Button(const char* name) { return Find<TSpeedButton>(name); }

    // A value label reporting a change of the user's to `state` (the label clamps it).
    void Report(const char* name, int state) {
        controls::Tsnpotlab* label = Label(name);
        label->SetState(state);
        ASSERT_TRUE(label->OnChange);
        label->OnChange(label);
    }
    // The user choosing an item of a drop-down list.
    void Choose(const char* name, int item) {
        QComboBox* list = List(name);
        list->setCurrentIndex(item);
        emit list->activated(item);
    }
    void ClickPanel(int number) { QTest::mouseClick(Panel(number), Qt::LeftButton); }
    // The menu of `owner` as a right click (or the menu key) opens it.
    QMenu* OpenMenu(QWidget* owner) {
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, owner->mapToGlobal(at));
        QApplication::sendEvent(owner, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr) << "no menu opened";
        return menu;
    }

    // Runs `answer` once the channel dialog is up (it runs modally inside the click).
    void WhenChannelDialogShows(std::function<void(TForm10&)> answer) {
        QTimer::singleShot(0, channel_.get(), [this, answer = std::move(answer)] {
            ASSERT_TRUE(channel_->isVisible());
            answer(*channel_);
        });
    }

    [[nodiscard]] std::uint8_t StoredByte(int index) { return store_->GetByte(0, index); }
    [[nodiscard]] std::string ServiceText(midi::MMRESULT code) {
        std::array<char, 256> text{};
        (void)service_.midiOutGetErrorText(code, text.data(),
                                           static_cast<std::uint32_t>(text.size()));
        return text.data();
    }

    int out_ = 0;
    int outB_ = 0;
    std::unique_ptr<TForm2> progress_;
    std::unique_ptr<TForm10> channel_;
    AnsweredDialogs dialogs_;
};

inline void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button,
                      Qt::MouseButtons held, QPoint position) {
    QMouseEvent event(type, QPointF(position), widget->mapToGlobal(QPointF(position)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace zelton::editor::test
