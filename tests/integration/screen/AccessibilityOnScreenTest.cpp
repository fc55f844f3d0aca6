// The running editor as a screen reader and a keyboard-only user meet it: read through AT-SPI by a
// client of the test's own (libatspi) on a desktop bus of the test's own, typed at through the X
// server's keyboard (XTest), and judged by what the converter receives through JACK and by what
// reaches the screen. The captures go to the build folder's screenshots/.

#include "AtspiClient.h"
#include "ScreenFixture.h"

#include <QDeadlineTimer>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace zelton::test {
namespace {

constexpr auto kReaderTimeout = 30s; // the program under the sanitizers joins the bus slowly
constexpr auto kEventTimeout = 10s;

// Where the controls of the Config page stand, inside the page (logical pixels).
const QRect kModeLabel(67, 26, 36, 14);    // Master (4, 4), frame at (62, 21), label at (1, 1)
const QRect kGate5Toggle(301, 68, 13, 13); // Triggers (228, 5), toggle at (73, 63)
const QRect kCv0List(30, 125, 161, 21);    // DAC (4, 92), list at (26, 33)
const QRect kLoadButton(1, 1, 25, 25);     // the tool bar's first button
const QPoint kConfigPage(0, 0);            // the tool bar is the top of the page

// The roles that hold other objects and need no name of their own; a list and a text field
// inside a list belong to their list, which is named.
bool IsContainer(const AccessibleNode& node) {
    static const std::set<std::string> containers = {
        "filler", "frame", "panel", "layered pane", "page tab list", "application"};
    return containers.count(node.role) != 0;
}

class AccessibilityOnScreen : public ScreenTest {
protected:
    static void SetUpTestSuite() {
        ScreenTest::SetUpTestSuite();
        bus_ = new AccessibilityBus;
        if (bus_->Address().isEmpty()) {
            return;
        }
        // This process reads through the test's bus only, whatever the machine runs.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "AT_SPI_BUS_ADDRESS"}) {
            saved_[name] = qgetenv(name);
            qunsetenv(name);
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->Address().toLocal8Bit());
        client_ = new AtspiClient;
        client_->Listen();
    }
    static void TearDownTestSuite() {
        delete client_;
        client_ = nullptr;
        delete bus_;
        bus_ = nullptr;
        for (const auto& [name, value] : saved_) {
            if (value.isEmpty()) {
                qunsetenv(name.c_str());
            } else {
                qputenv(name.c_str(), value);
            }
        }
        ScreenTest::TearDownTestSuite();
    }
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_NE(client_, nullptr) << "the test's session bus (dbus-daemon) did not start";
    }

    // The editor with its accessibility on, as a screen reader's user has it; true once the
    // screen reader finds its main window.
    [[nodiscard]] bool StartReadable(bool realTime) {
        if (!editor_.WriteSettings(Remembered(71, 108, realTime)) ||
            !StartEditor(0, {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")})) {
            return false;
        }
        const Accessible application =
            client_->FindApplication(editor_.ProcessId(), kReaderTimeout);
        if (application == nullptr) {
            ADD_FAILURE() << "the editor never joined the accessibility bus";
            return false;
        }
        reader_ = client_->FindWindow(application, kMainTitle, kReaderTimeout);
        if (reader_ == nullptr) {
            ADD_FAILURE() << "the screen reader finds no main window";
            return false;
        }
        client_->ForgetEvents();
        return true;
    }

    // The object of that role and name in the main window.
    [[nodiscard]] AccessibleNode Control(const std::string& role, const std::string& name) {
        for (const AccessibleNode& node : client_->Walk(reader_)) {
            if (node.role == role && node.name == name) {
                return node;
            }
        }
        ADD_FAILURE() << "no " << role << " named \"" << name << "\"";
        return {};
    }

    // What a list shows: the text of its field.
    [[nodiscard]] static std::string ListText(const AccessibleNode& list) {
        for (const Accessible& child : AtspiClient::Children(list.object)) {
            const AccessibleNode field = AtspiClient::Read(child);
            if (field.role == "text") {
                return field.text.value_or("");
            }
        }
        return "(no field)";
    }

    // The keyboard given to the main window, and the screen reader's news of that forgotten.
    void GiveKeyboard() {
        ASSERT_TRUE(watch_->Focus(window_));
        const QDeadlineTimer deadline(kEventTimeout);
        while (!AtspiClient::Read(reader_).active && !deadline.hasExpired()) {
            client_->Pump();
        }
        ASSERT_TRUE(AtspiClient::Read(reader_).active) << "the main window never had the keyboard";
        // The bus keeps the order of what the program sent: the news of the focus it gave on
        // being activated came before its answer.
        client_->Pump();
        client_->ForgetEvents();
    }

    // A key on the keyboard; the name of the control the focus then moves to (a list's field
    // named by its list), or what the focus did not do.
    [[nodiscard]] std::string Press(unsigned long keysym, bool shift = false) {
        if (!watch_->Key(keysym, shift)) {
            return "(the key could not be typed)";
        }
        return FocusName();
    }
    [[nodiscard]] std::string FocusName() {
        const std::optional<AccessibleNode> focus = client_->WaitForFocus(kEventTimeout);
        if (!focus) {
            return "(the focus did not move)";
        }
        if (focus->role == "text" && focus->name.empty()) {
            return AtspiClient::Read(AtspiClient::Parent(focus->object)).name;
        }
        return focus->name;
    }
    void TabTo(const std::string& name) {
        for (int i = 0; i < 60; ++i) {
            if (Press(XK_Tab) == name) {
                return;
            }
        }
        FAIL() << "Tab never reached " << name;
    }
    // Waits for the screen reader to hear that `name` changed (its value, or a switch).
    void ExpectHeard(const std::string& type, const std::string& name) {
        const auto heard = client_->WaitForEvent(
            [&](const AtspiClient::Event& event) {
                return event.type == type && event.source != nullptr &&
                       AtspiClient::Read(event.source).name == name;
            },
            kEventTimeout);
        EXPECT_TRUE(heard.has_value()) << "no " << type << " from " << name;
    }

    [[nodiscard]] QRect OnPage(const QRect& layout, QPoint offset = kConfigContent) const {
        return OnPicture(origin_, offset, layout, scale_);
    }

    static AccessibilityBus* bus_;
    static AtspiClient* client_;
    static std::map<std::string, QByteArray> saved_;
    Accessible reader_;
};

AccessibilityBus* AccessibilityOnScreen::bus_ = nullptr;
AtspiClient* AccessibilityOnScreen::client_ = nullptr;
std::map<std::string, QByteArray> AccessibilityOnScreen::saved_;

// Every control shown has a role and a name, and its value or state is preset 1's, as the
// presets file beside the program holds it (PIC 16F876: velocity on CV2 hidden).
TEST_F(AccessibilityOnScreen, EveryControlIsNamedAndReadsThePreset) {
    ASSERT_TRUE(StartReadable(false));
    const std::vector<AccessibleNode> nodes = client_->Walk(reader_);

    // The figures for the record: the objects of the Config page that show, the list entries left
    // out, and how many of them a screen reader can name and the keyboard reach.
    const auto pane = std::find_if(nodes.begin(), nodes.end(), [](const AccessibleNode& node) {
        return node.role == "layered pane";
    });
    ASSERT_NE(pane, nodes.end());
    int showing = 0;
    int named = 0;
    int focusable = 0;
    const int pageDepth = pane->depth + 1;
    for (auto node = pane + 2; node != nodes.end() && node->depth > pageDepth; ++node) {
        if (node->showing) {
            ++showing;
            named += node->name.empty() ? 0 : 1;
            focusable += node->focusable ? 1 : 0;
        }
    }
    std::printf("accessible objects on the Config page: %d shown, %d named, %d focusable\n",
                showing + 1, named, focusable);

    for (const AccessibleNode& node : nodes) {
        if (!node.showing || IsContainer(node)) {
            continue;
        }
        const bool partOfAList = (node.role == "list" || node.role == "text") && node.name.empty();
        EXPECT_TRUE(partOfAList || !node.name.empty())
            << "a nameless " << node.role << " (" << node.description << ")";
        EXPECT_FALSE(node.role == "unknown") << node.name;
    }

    struct Expected {
        std::string role;
        std::string name;
        std::optional<double> value = std::nullopt;
        std::optional<std::string> text = std::nullopt; // a label's text, a list's entry
        std::optional<bool> checked = std::nullopt;
        std::optional<bool> selected = std::nullopt;
    };
    std::vector<Expected> expected = {
        {"spin button", "Mode", 0, "Mono"},
        {"spin button", "Channel", 1, "1"},
        {"spin button", "NoteRef", 60, "C 3"},
        {"spin button", "Divide by", 24, "24"},
        {"spin button", "Duration", 1, "1"},
        {"spin button", "Thresh.", 12, "12"},
        {"combo box", "BPM Presets", std::nullopt, "  4 Bpm "},
        {"push button", "Load Parameters File "},
        {"push button", "Save Parameters File"},
        {"push button", "Send Parameters to MIDI"},
        {"push button", "Send Write to Flash"},
        {"push button", "Send Change MIDI Channel  "},
        {"push button", "Preset 1", std::nullopt, std::nullopt, std::nullopt, true},
        {"push button", "Preset 2", std::nullopt, std::nullopt, std::nullopt, false},
        {"push button", "Preset 3", std::nullopt, std::nullopt, std::nullopt, false},
        {"push button", "Preset 4", std::nullopt, std::nullopt, std::nullopt, false},
    };
    // Preset 1 turns every switch on.
    for (const char* toggle : {"Gate 5", "Cc CV0", "Cc CV1", "Cc CV2", "Cc CV3", "CV1 PB", "CV2 PB",
                               "CV3 PB", "CV1 VL", "CV3 VL", "CV0 5V", "CV1 5V", "CV2 5V", "CV3 5V",
                               "GATE0 Trig", "GATE1 Trig", "GATE2 Trig", "GATE3 Trig"}) {
        expected.push_back({"check box", toggle, std::nullopt, std::nullopt, true});
    }
    const char* lists[] = {"CV0", "CV1", "CV2", "CV3", "GATE0", "GATE1", "GATE2", "GATE3"};
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        expected.push_back({"combo box", std::string(lists[i]) + " controller", std::nullopt,
                            kControllerNames.at(kFirstControllers[i]).toStdString()});
    }

    for (const Expected& want : expected) {
        const auto found = std::find_if(nodes.begin(), nodes.end(), [&](const AccessibleNode& n) {
            return n.role == want.role && n.name == want.name;
        });
        ASSERT_NE(found, nodes.end()) << "no " << want.role << " named \"" << want.name << "\"";
        EXPECT_TRUE(found->showing) << want.name;
        EXPECT_TRUE(found->focusable) << want.name;
        if (want.value) {
            EXPECT_EQ(found->value, want.value) << want.name;
        }
        if (want.text) {
            EXPECT_EQ(want.role == "combo box" ? ListText(*found) : found->text.value_or(""),
                      *want.text)
                << want.name;
        }
        if (want.checked) {
            EXPECT_EQ(found->checked, *want.checked) << want.name;
        }
        if (want.selected) {
            EXPECT_TRUE(found->selectable) << want.name;
            EXPECT_EQ(found->selected, *want.selected) << want.name;
        }
    }
    const auto hidden = std::find_if(nodes.begin(), nodes.end(), [](const AccessibleNode& node) {
        return node.name == "CV2 VL";
    });
    ASSERT_NE(hidden, nodes.end());
    EXPECT_FALSE(hidden->showing) << "the PIC 16F876 takes no velocity on CV2";
    CloseEditor();
}

// A value set or a switch toggled through AT-SPI is an edit of the user's: written, sent as a step
// of a drag or a click sends it, shown, and heard by the screen reader.
TEST_F(AccessibilityOnScreen, ValuesAndSwitchesSetThroughAtspiAreEdits) {
    ASSERT_TRUE(StartReadable(true));

    const AccessibleNode divider = Control("spin button", "Divide by");
    ASSERT_TRUE(AtspiClient::SetValue(divider.object, 48));
    ExpectHeard("object:property-change:accessible-value", "Divide by");
    EXPECT_EQ(AtspiClient::Read(divider.object).value, 48);
    EXPECT_EQ(ListText(Control("combo box", "BPM Presets")), "  2 Bpm ");

    const AccessibleNode range = Control("check box", "CV0 5V");
    ASSERT_TRUE(AtspiClient::DoAction(range.object, "Toggle"));
    ExpectHeard("object:state-changed:checked", "CV0 5V");
    EXPECT_FALSE(AtspiClient::Read(range.object).checked);

    // Beyond the PIC 16F876's last mode: limited to "Multi4", as a drag is.
    const AccessibleNode mode = Control("spin button", "Mode");
    ASSERT_TRUE(AtspiClient::SetValue(mode.object, 9));
    ExpectHeard("object:property-change:accessible-value", "Mode");
    EXPECT_EQ(AtspiClient::Read(mode.object).text, "Multi4");

    // The value it already has: nothing is sent, and no step is made.
    ASSERT_TRUE(AtspiClient::SetValue(divider.object, 48));
    client_->Pump();

    // Each of them is a step of the history, taken back by Ctrl+Z as the mouse's are.
    GiveKeyboard();
    ASSERT_TRUE(watch_->Keys("ctrl+z"));
    ExpectHeard("object:property-change:accessible-value", "Mode");
    EXPECT_EQ(AtspiClient::Read(mode.object).text, "Mono");
    ASSERT_TRUE(watch_->Keys("ctrl+z"));
    ExpectHeard("object:state-changed:checked", "CV0 5V");
    EXPECT_TRUE(AtspiClient::Read(range.object).checked);
    CloseEditor();

    const SinkReport report = sink_->Finish(kSendTimeout);
    const std::vector<Bytes> expected = {{0xCF, 0x02},
                                         {0xBF, 0x1F, 0x00},
                                         ConverterParameter(35 + 11, 48),
                                         ConverterParameter(35 + 16, 0x0E),
                                         ConverterParameter(35 + 13, 0x6F),
                                         ConverterParameter(35 + 13, 0x0F), // Mono again
                                         ConverterParameter(35 + 16, 0x0F)};
    const Delivery delivery = CheckDelivery(expected, report, sink_->Period());
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("AccessibilityOnScreen.ValuesAndSwitchesSetThroughAtspiAreEdits");
}

// From the start, Tab reaches every control in the page's order (the velocity switch of CV2 is
// hidden with this firmware), round to the tabs; Shift+Tab goes back.
TEST_F(AccessibilityOnScreen, TabFromTheStartFollowsThePage) {
    ASSERT_TRUE(StartReadable(false));
    GiveKeyboard();
    // One row of the page to a line.
    // clang-format off
    const std::vector<std::string> order = {
        "Mode", "Channel", "NoteRef",
        "Divide by", "BPM Presets",
        "Duration", "Thresh.", "Gate 5",
        "Cc CV0", "CV0 controller", "CV0 5V",
        "Cc CV1", "CV1 controller", "CV1 PB", "CV1 VL", "CV1 5V",
        "Cc CV2", "CV2 controller", "CV2 PB", "CV2 5V",
        "Cc CV3", "CV3 controller", "CV3 PB", "CV3 VL", "CV3 5V",
        "GATE0 controller", "GATE0 Trig",
        "GATE1 controller", "GATE1 Trig",
        "GATE2 controller", "GATE2 Trig",
        "GATE3 controller", "GATE3 Trig",
        "Load Parameters File ", "Save Parameters File", "Send Parameters to MIDI",
        "Send Write to Flash", "Send Change MIDI Channel  ",
        "Preset 1", "Preset 2", "Preset 3", "Preset 4",
        "Config"};
    // clang-format on
    std::vector<std::string> reached;
    for (std::size_t i = 0; i < order.size(); ++i) {
        reached.push_back(Press(XK_Tab));
    }
    EXPECT_EQ(reached, order);
    EXPECT_EQ(Press(XK_Tab, true), "Preset 4");
    EXPECT_EQ(Press(XK_Tab, true), "Preset 3");
    CloseEditor();
}

// The keys step values and switch toggles exactly as the mouse does: the converter gets the same
// messages, one per step; keys that cannot do anything send nothing.
TEST_F(AccessibilityOnScreen, KeysSendWhatTheMouseSends) {
    ASSERT_TRUE(StartReadable(true));
    GiveKeyboard();
    TabTo("Divide by");
    for (const unsigned long key : {XK_Up, XK_Page_Up, XK_End, XK_Up, XK_Home, XK_Down}) {
        ASSERT_TRUE(watch_->Key(key));
    }
    ExpectHeard("object:property-change:accessible-value", "Divide by");
    TabTo("Gate 5");
    ASSERT_TRUE(watch_->Key(XK_space));
    ExpectHeard("object:state-changed:checked", "Gate 5");
    TabTo("Cc CV0");
    ASSERT_TRUE(watch_->Key(XK_space));
    ExpectHeard("object:state-changed:checked", "Cc CV0");
    // The same edit by the mouse: a right click is one step up.
    ASSERT_TRUE(watch_->Click(window_, OnPage(kModeLabel.translated(0, 0)).center(), 3));
    ExpectHeard("object:property-change:accessible-value", "Mode");
    CloseEditor();

    const SinkReport report = sink_->Finish(kSendTimeout);
    const std::vector<Bytes> expected = {
        {0xCF, 0x02},
        {0xBF, 0x1F, 0x00},
        ConverterParameter(35 + 11, 25),   // Up
        ConverterParameter(35 + 11, 50),   // Page Up: 255 / 10
        ConverterParameter(35 + 11, 255),  // End (then Up at Max: nothing)
        ConverterParameter(35 + 11, 0),    // Home (then Down at Min: nothing)
        ConverterParameter(35 + 14, 0x0F), // Gate 5 off
        ConverterParameter(35 + 13, 0x0E), // Cc of output 0 off, Mono
        ConverterParameter(35 + 13, 0x4E), // the mouse: Multi2
    };
    const Delivery delivery = CheckDelivery(expected, report, sink_->Period());
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("AccessibilityOnScreen.KeysSendWhatTheMouseSends");
}

// The dotted mark alternates black and white along a line of the picture.
[[nodiscard]] bool Dotted(const QImage& picture, QPoint from, int length) {
    int changes = 0;
    QRgb last = picture.pixel(from) & RGB_MASK;
    for (int x = from.x(); x < from.x() + length; ++x) {
        const QRgb pixel = picture.pixel(x, from.y()) & RGB_MASK;
        if (pixel != 0 && pixel != 0xFFFFFF) {
            return false;
        }
        changes += pixel != last ? 1 : 0;
        last = pixel;
    }
    return changes >= length - 2;
}

// The window pixel for pixel as it was, but for `except`.
[[nodiscard]] QStringList Differences(const QImage& before, const QImage& after,
                                      const QRect& except) {
    QStringList differences;
    if (before.size() != after.size()) {
        return {QStringLiteral("the window changed its size")};
    }
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (!except.contains(x, y) && before.pixel(x, y) != after.pixel(x, y) &&
                differences.size() < 10) {
                differences << QStringLiteral("(%1, %2)").arg(x).arg(y);
            }
        }
    }
    return differences;
}

// The focus mark on a value label, a toggle and a tool button, captured from the X server; and
// with the focus on a list (no control of ours focused) every other pixel of the window is as at
// the start.
TEST_F(AccessibilityOnScreen, TheFocusMarkShowsWhereTheKeyboardIs) {
    ASSERT_TRUE(StartReadable(false));
    GiveKeyboard();
    const QImage start = picture_;

    ASSERT_EQ(Press(XK_Tab), "Mode");
    QImage marked = watch_->CaptureDrawn(window_, kDrawTimeout, start);
    ASSERT_FALSE(marked.isNull()) << "the mark did not show";
    Save(marked, QStringLiteral("focus-value-label"));
    const QRect label = OnPage(kModeLabel);
    EXPECT_TRUE(Dotted(marked, label.topLeft(), label.width() - 1)) << "along the label's top";
    EXPECT_TRUE(Dotted(marked, label.bottomLeft(), label.width() - 1)) << "along its bottom";

    TabTo("Gate 5");
    marked = watch_->CaptureDrawn(window_, kDrawTimeout, marked);
    ASSERT_FALSE(marked.isNull());
    Save(marked, QStringLiteral("focus-toggle"));
    const QRect toggle = OnPage(kGate5Toggle).adjusted(2, 2, -2, -2);
    EXPECT_TRUE(Dotted(marked, toggle.topLeft(), toggle.width() - 1)) << "inside the toggle";
    const QStringList left = Differences(start, marked, OnPage(kGate5Toggle));
    EXPECT_TRUE(left.isEmpty()) << "the label's mark is gone without a trace: "
                                << left.join(QLatin1Char(' ')).toStdString();

    TabTo("CV0 controller");
    const QImage onList = watch_->CaptureDrawn(window_, kDrawTimeout, marked);
    ASSERT_FALSE(onList.isNull());
    Save(onList, QStringLiteral("focus-list"));
    const QStringList differences = Differences(start, onList, OnPage(kCv0List));
    EXPECT_TRUE(differences.isEmpty())
        << "outside the focused list: " << differences.join(QLatin1Char(' ')).toStdString();

    TabTo("Load Parameters File ");
    marked = watch_->CaptureDrawn(window_, kDrawTimeout, onList);
    ASSERT_FALSE(marked.isNull());
    Save(marked, QStringLiteral("focus-tool-button"));
    const QRect button = OnPage(kLoadButton, kConfigPage).adjusted(2, 2, -2, -2);
    EXPECT_TRUE(Dotted(marked, button.topLeft(), button.width() - 1)) << "inside the button";
    const QStringList outside = Differences(start, marked, OnPage(kLoadButton, kConfigPage));
    EXPECT_TRUE(outside.isEmpty())
        << "outside the button: " << outside.join(QLatin1Char(' ')).toStdString();
    CloseEditor();
}

} // namespace
} // namespace zelton::test
