#pragma once
// A screen reader's view of the running editor, through AT-SPI (libatspi): the accessible objects
// of its windows with their roles, names, states, values and texts, their actions and values set
// as a tool sets them, and the events a screen reader hears (focus, value and state changes).
//
// AccessibilityBus gives the tests a desktop of their own: a session bus (dbus-daemon) on which
// the accessibility bus launcher of at-spi2-core is started when first asked for, so neither the
// machine's own session nor another test run is ever touched. A program started while it runs
// joins it when it gets DBUS_SESSION_BUS_ADDRESS and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _AtspiAccessible;
struct _AtspiEventListener;

namespace zelton::test {

class AccessibilityBus {
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // The session bus runs; empty when it did not start.
    [[nodiscard]] const QString& Address() const { return address_; }

private:
    QTemporaryDir runtime_; // the buses' sockets, the launcher's XDG_RUNTIME_DIR
    QProcess daemon_;
    QString address_;
};

// An accessible object, held for as long as the handle lives.
using Accessible = std::shared_ptr<_AtspiAccessible>;

// What a screen reader reads of one object.
struct AccessibleNode {
    Accessible object;
    int depth = 0;
    std::string role; // AT-SPI's role name: "spin button", "check box", "combo box"...
    std::string name;
    std::string description;
    bool showing = false;
    bool focusable = false;
    bool focused = false;
    bool checked = false;
    bool selectable = false;
    bool selected = false;
    bool enabled = false;
    bool active = false;             // a window that has the keyboard
    std::optional<double> value;     // the Value interface's current value
    std::optional<std::string> text; // the Text interface's whole text
};

// A client of the accessibility bus in this process (libatspi keeps one connection per process:
// make one client, after the bus has started, and keep it for the tests that use it).
class AtspiClient {
public:
    AtspiClient();
    ~AtspiClient();
    AtspiClient(const AtspiClient&) = delete;
    AtspiClient& operator=(const AtspiClient&) = delete;

    // The application object of the process `pid`, once it has joined the bus.
    [[nodiscard]] Accessible FindApplication(qint64 pid, std::chrono::milliseconds timeout);
    // The top-level window of `application` named `title`.
    [[nodiscard]] Accessible FindWindow(const Accessible& application, const std::string& title,
                                        std::chrono::milliseconds timeout);

    // `root` and everything beneath it, depth first; the entries of the drop-down lists' views
    // are left out unless `withListEntries`.
    [[nodiscard]] std::vector<AccessibleNode> Walk(const Accessible& root,
                                                   bool withListEntries = false);
    [[nodiscard]] static AccessibleNode Read(const Accessible& object, int depth = 0);
    [[nodiscard]] static std::vector<Accessible> Children(const Accessible& object);
    [[nodiscard]] static Accessible Parent(const Accessible& object);

    // A value set through the Value interface, as a tool sets it.
    [[nodiscard]] static bool SetValue(const Accessible& object, double value);
    // The action named `action` ("Toggle", "Press"...) done, as a tool does it.
    [[nodiscard]] static bool DoAction(const Accessible& object, const std::string& action);
    [[nodiscard]] static std::vector<std::string> ActionNames(const Accessible& object);

    // The events a screen reader hears, from now on: the focus arriving somewhere, and values,
    // texts and switches changing.
    struct Event {
        std::string
            type; // "object:state-changed:focused", "object:property-change:accessible-value"...
        int detail = 0; // the state's new setting for a state change
        Accessible source;
    };
    void Listen();
    // Waits (handling the bus meanwhile) for the next event the predicate takes; events before
    // it are dropped.
    [[nodiscard]] std::optional<Event> WaitForEvent(const std::function<bool(const Event&)>& wanted,
                                                    std::chrono::milliseconds timeout);
    // The next object that gets the focus.
    [[nodiscard]] std::optional<AccessibleNode> WaitForFocus(std::chrono::milliseconds timeout);
    // Handles what the bus has brought, without waiting.
    void Pump();
    void ForgetEvents();

private:
    static void OnEvent(void* event, void* self);

    // libatspi hands over events also while it waits for an answer to a call of ours (reading a
    // name, a release of an object): the queue is never changed in place while that can happen.

    _AtspiEventListener* listener_ = nullptr;
    std::deque<Event> events_;
};

} // namespace zelton::test
