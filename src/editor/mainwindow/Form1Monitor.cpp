// The MIDI monitor of the main window: the log takes every message the output port is handed
// (with what became of it) and every message the input delivers; the button "MIDI Monitor..." in
// the free space of the MIDI page opens the window that lists them.

#include "editor/dialogs/TopLevelError.h"
#include "editor/mainwindow/Form1Learning.h"
#include "editor/mainwindow/Form1Monitoring.h"
#include "midi/EventBuffer.h"
#include "protocol/ShortMessage.h"

#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <array>

namespace zelton::editor {

namespace {

const QString kMonitorButton = QStringLiteral("MIDI Monitor...");
// Below the patch-bay group, right of the firmware group.
constexpr QRect kMonitorButtonPlace{336, 218, 129, 25};
// Between the main window and the monitor below it, and what a title bar may add to the monitor.
constexpr int kMonitorGap = 8;
constexpr int kTitleBarAllowance = 40;
constexpr int kMonitorLeastHeight = 200;

// The monitor below the main window, so that it hides none of the controls whose messages it
// lists, shortened to the room the screen has there; where there is too little room, the window
// system places it.
void PlaceBelow(QWidget& monitor, const QRect& mainFrame, const QScreen* screen) {
    if (screen == nullptr) {
        return;
    }
    const QRect room = screen->availableGeometry();
    const int top = mainFrame.bottom() + 1 + kMonitorGap;
    const int height = std::min(monitor.height(), room.bottom() + 1 - top - kTitleBarAllowance);
    if (height < kMonitorLeastHeight) {
        return;
    }
    const int left = std::clamp(mainFrame.left(), room.left(),
                                std::max(room.left(), room.right() + 1 - monitor.width()));
    monitor.setGeometry(left, top, monitor.width(), height);
}

} // namespace

void TForm1::BuildMonitor() {
    monitoring_ = std::make_unique<Monitoring>();
    MidiLog& log = monitoring_->log;
    MidiOutput1.SetWatch(&log);
    learning_->monitor.OnRecord = [this, &log](const midi::BufferedEvent& record) {
        if (record.header != 0) {
            log.Received(MidiInput1.LongData(record), MidiInput1.ProductName());
            return;
        }
        const protocol::ShortMessage message = protocol::UnpackShortMessage(record.shortMessage);
        const std::array<std::uint8_t, 3> bytes = {message.status, message.data1, message.data2};
        const int length = protocol::ShortMessageLength(message.status);
        log.Received(
            std::span(bytes).first(length > 0 ? static_cast<std::size_t>(length) : bytes.size()),
            MidiInput1.ProductName());
    };

    auto* panel = TabSheet3->findChild<QFrame*>(QStringLiteral("Panel4"));
    MonitorButton = new QPushButton(kMonitorButton, panel);
    MonitorButton->setObjectName(QStringLiteral("MonitorButton"));
    MonitorButton->setGeometry(kMonitorButtonPlace);
    // At the foot of the MIDI page: the last of its controls for Tab.
    setTabOrder(RadioButton2, MonitorButton);
    connect(MonitorButton, &QPushButton::clicked, this, Guarded([this] { OpenMidiMonitor(); }));
}

void TForm1::OpenMidiMonitor() {
    std::unique_ptr<TMidiMonitor>& window = monitoring_->window;
    if (!window) {
        window = std::make_unique<TMidiMonitor>(monitoring_->log, LayoutFont(), this);
        PlaceBelow(*window, frameGeometry(), screen());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

TMidiMonitor* TForm1::MidiMonitor() const {
    return monitoring_->window.get();
}

} // namespace zelton::editor
