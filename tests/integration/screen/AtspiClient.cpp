/*
 * Starts a private session bus and reads a running program's accessibility tree and events through
 * libatspi. AccessibilityBus runs dbus-daemon in its own runtime folder and takes the bus address
 * from the daemon's first line of output. The caller puts that address in DBUS_SESSION_BUS_ADDRESS
 * before constructing AtspiClient, whose constructor calls atspi_init. Each Accessible handle owns
 * one GObject reference, which its deleter releases. Events arrive only while Pump runs the GLib
 * main context: OnEvent queues them in events_, WaitForEvent consumes the queue, and ForgetEvents
 * empties it.
 */
#include "AtspiClient.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <algorithm>
#include <atspi/atspi.h>
#include <thread>

namespace zelton::test {

namespace {

using namespace std::chrono_literals;

// Bounds both the daemon's start and each wait for more of its output.
constexpr int kStartTimeoutMs = 10000;
// The sleep between pumps in WaitForEvent, so that polling does not spin.
constexpr auto kPumpPause = 5ms;

// Takes over a reference the caller already holds, from a libatspi getter or from g_object_ref in
// OnEvent; the deleter accepts null, so a failed lookup can be wrapped too.
Accessible Hold(AtspiAccessible* object) {
    return {object, [](AtspiAccessible* held) {
                if (held != nullptr) {
                    g_object_unref(held);
                }
            }};
}

// A string libatspi hands over, taken and freed; empty when the call failed.
std::string Take(gchar* text, GError* error) {
    // A null text becomes "", and the text and any error are freed on every path, so the caller
    // must not free either one.
    std::string taken = text != nullptr ? text : "";
    g_free(text);
    if (error != nullptr) {
        g_error_free(error);
    }
    return taken;
}

} // namespace

AccessibilityBus::AccessibilityBus() {
    // Without the runtime folder no daemon starts and address_ stays empty, which SetUpTestSuite
    // takes to mean there is no bus.
    if (!runtime_.isValid()) {
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The launcher puts the accessibility bus's socket here, never in a home shared with others;
    // without a display it marks no X server with the bus's address.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    daemon_.setProcessEnvironment(environment);
    // Keeping stderr apart means the line read below can only come from stdout.
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    // --print-address=1 writes the address to stdout, and --nofork keeps the daemon a child of
    // this process so that terminate reaches it.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(kStartTimeoutMs)) {
        return;
    }
    // Waits until a whole line has arrived; if the output times out first, readLine returns what
    // is there, possibly nothing, and address_ stays empty.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(kStartTimeoutMs)) {
    }
    address_ = QString::fromLocal8Bit(daemon_.readLine().trimmed());
}

AccessibilityBus::~AccessibilityBus() {
    // The launcher, the accessibility bus and its registry end with the session bus.
    if (daemon_.state() != QProcess::NotRunning) {
        // A polite stop first; kill only if the daemon has not ended within 5 seconds.
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
}

AtspiClient::AtspiClient() {
    // Connects to whichever bus the environment names at this moment, so the address has to be in
    // place beforehand.
    atspi_init();
}

AtspiClient::~AtspiClient() {
    if (listener_ != nullptr) {
        // The same three event types that Listen registers.
        for (const char* type : {"object:state-changed:", "object:property-change:accessible-value",
                                 "object:text-changed:"}) {
            atspi_event_listener_deregister(listener_, type, nullptr);
        }
        g_object_unref(listener_);
    }
    ForgetEvents();
}

void AtspiClient::ForgetEvents() {
    // After the swap events_ is empty before any queued source handle is released.
    std::deque<Event> forgotten;
    forgotten.swap(events_);
}

Accessible AtspiClient::FindApplication(qint64 pid, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    // Polls desktop 0 every 50 ms and makes at least one pass even when the timeout is zero.
    do {
        Accessible desktop = Hold(atspi_get_desktop(0));
        for (const Accessible& application : Children(desktop)) {
            GError* error = nullptr;
            // An application whose process id cannot be read is skipped instead of ending the
            // search.
            const guint owner = atspi_accessible_get_process_id(application.get(), &error);
            if (error != nullptr) {
                g_error_free(error);
                continue;
            }
            if (static_cast<qint64>(owner) == pid) {
                return application;
            }
        }
        std::this_thread::sleep_for(50ms);
    } while (!deadline.hasExpired());
    return nullptr;
}

Accessible AtspiClient::FindWindow(const Accessible& application, const std::string& title,
                                   std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    // Matches a top-level child by its accessible name equal to `title`, again polling every 50
    // ms.
    do {
        for (const Accessible& window : Children(application)) {
            if (Read(window).name == title) {
                return window;
            }
        }
        std::this_thread::sleep_for(50ms);
    } while (!deadline.hasExpired());
    return nullptr;
}

std::vector<Accessible> AtspiClient::Children(const Accessible& object) {
    std::vector<Accessible> children;
    if (object == nullptr) {
        return children;
    }
    GError* error = nullptr;
    // A failed count gives an empty list; children that fail or come back null are left out, so
    // each handle returned is non-null.
    const gint count = atspi_accessible_get_child_count(object.get(), &error);
    if (error != nullptr) {
        g_error_free(error);
        return children;
    }
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object.get(), i, &error);
        if (error != nullptr) {
            g_error_free(error);
            // GLib requires a null GError on entry, so the error is reset before the next index is
            // tried.
            error = nullptr;
            continue;
        }
        if (child != nullptr) {
            children.push_back(Hold(child));
        }
    }
    return children;
}

Accessible AtspiClient::Parent(const Accessible& object) {
    GError* error = nullptr;
    AtspiAccessible* parent = atspi_accessible_get_parent(object.get(), &error);
    if (error != nullptr) {
        g_error_free(error);
        return nullptr;
    }
    // A null parent gives a null handle.
    return Hold(parent);
}

// Every field keeps its default when its call fails; `depth` is only recorded here, for Walk's
// callers.
AccessibleNode AtspiClient::Read(const Accessible& object, int depth) {
    AccessibleNode node;
    node.object = object;
    node.depth = depth;
    AtspiAccessible* raw = object.get();
    GError* error = nullptr;
    node.role = Take(atspi_accessible_get_role_name(raw, &error), error);
    // Take has freed the previous error, so each call starts with a null one.
    error = nullptr;
    node.name = Take(atspi_accessible_get_name(raw, &error), error);
    error = nullptr;
    node.description = Take(atspi_accessible_get_description(raw, &error), error);
    // Without a state set every flag stays at its default.
    if (AtspiStateSet* states = atspi_accessible_get_state_set(raw)) {
        node.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        node.focusable = atspi_state_set_contains(states, ATSPI_STATE_FOCUSABLE);
        node.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        node.checked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED);
        node.selectable = atspi_state_set_contains(states, ATSPI_STATE_SELECTABLE);
        node.selected = atspi_state_set_contains(states, ATSPI_STATE_SELECTED);
        node.enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
        node.active = atspi_state_set_contains(states, ATSPI_STATE_ACTIVE);
        g_object_unref(states);
    }
    if (AtspiValue* value = atspi_accessible_get_value_iface(raw)) {
        error = nullptr;
        const gdouble current = atspi_value_get_current_value(value, &error);
        if (error == nullptr) {
            node.value = current;
        } else {
            g_error_free(error);
        }
        g_object_unref(value);
    }
    if (AtspiText* text = atspi_accessible_get_text_iface(raw)) {
        error = nullptr;
        const gint count = atspi_text_get_character_count(text, &error);
        if (error == nullptr) {
            // Reads the whole text, from character 0 up to the count.
            node.text = Take(atspi_text_get_text(text, 0, count, &error), error);
        } else {
            g_error_free(error);
        }
        g_object_unref(text);
    }
    return node;
}

// Depth-first pre-order with an explicit stack: children are pushed last to first, so for a root
// with children A and B the stack becomes [B, A], and all of A's subtree is read before B.
std::vector<AccessibleNode> AtspiClient::Walk(const Accessible& root, bool withListEntries) {
    std::vector<AccessibleNode> nodes;
    std::vector<std::pair<Accessible, int>> pending = {{root, 0}};
    while (!pending.empty()) {
        auto [object, depth] = pending.back();
        pending.pop_back();
        AccessibleNode node = Read(object, depth);
        // A list read straight after a combo box is recorded, but its entries are skipped unless
        // withListEntries is set.
        const bool entries = node.role == "list" && !nodes.empty() &&
                             nodes.back().role == "combo box" && !withListEntries;
        nodes.push_back(std::move(node));
        if (entries) {
            continue;
        }
        std::vector<Accessible> children = Children(object);
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            pending.emplace_back(*child, depth + 1);
        }
    }
    return nodes;
}

bool AtspiClient::SetValue(const Accessible& object, double value) {
    AtspiValue* face = atspi_accessible_get_value_iface(object.get());
    if (face == nullptr) {
        return false;
    }
    GError* error = nullptr;
    const gboolean done = atspi_value_set_current_value(face, value, &error);
    g_object_unref(face);
    if (error != nullptr) {
        g_error_free(error);
        return false;
    }
    return done != FALSE;
}

std::vector<std::string> AtspiClient::ActionNames(const Accessible& object) {
    std::vector<std::string> names;
    AtspiAction* actions = atspi_accessible_get_action_iface(object.get());
    if (actions == nullptr) {
        return names;
    }
    GError* error = nullptr;
    const gint count = atspi_action_get_n_actions(actions, &error);
    for (gint i = 0; error == nullptr && i < count; ++i) {
        // Errors go to the loop's `error`, which stops the loop, so the names are the leading
        // actions in index order.
        names.push_back(Take(atspi_action_get_action_name(actions, i, &error), nullptr));
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    g_object_unref(actions);
    return names;
}

bool AtspiClient::DoAction(const Accessible& object, const std::string& action) {
    const std::vector<std::string> names = ActionNames(object);
    const auto found = std::find(names.begin(), names.end(), action);
    if (found == names.end()) {
        return false;
    }
    AtspiAction* actions = atspi_accessible_get_action_iface(object.get());
    GError* error = nullptr;
    // The position in `names` equals the action's index, because ActionNames pushes the names in
    // index order.
    const gboolean done =
        atspi_action_do_action(actions, static_cast<gint>(found - names.begin()), &error);
    g_object_unref(actions);
    if (error != nullptr) {
        g_error_free(error);
        return false;
    }
    return done != FALSE;
}

void AtspiClient::OnEvent(void* event, void* self) {
    auto* atspiEvent = static_cast<AtspiEvent*>(event);
    auto* client = static_cast<AtspiClient*>(self);
    Event copy;
    copy.type = atspiEvent->type != nullptr ? atspiEvent->type : "";
    // libatspi reports an object defunct itself when its last reference goes: a copy kept here
    // would bring the object back, and letting the copy go would report it again, round and
    // round. The program's own objects that went are of no interest to the tests.
    if (copy.type == "object:state-changed:defunct") {
        g_boxed_free(ATSPI_TYPE_EVENT, atspiEvent);
        return;
    }
    copy.detail = atspiEvent->detail1;
    if (atspiEvent->source != nullptr) {
        copy.source = Hold(static_cast<AtspiAccessible*>(g_object_ref(atspiEvent->source)));
    }
    // The queue grows until WaitForEvent or ForgetEvents takes from it.
    client->events_.push_back(std::move(copy));
    g_boxed_free(ATSPI_TYPE_EVENT, atspiEvent);
}

void AtspiClient::Listen() {
    // A second call registers nothing more.
    if (listener_ != nullptr) {
        return;
    }
    // A lambda without captures converts to a plain function pointer, and `this` travels as its
    // user data.
    listener_ = atspi_event_listener_new(
        [](AtspiEvent* event, void* self) { OnEvent(event, self); }, this, nullptr);
    for (const char* type : {"object:state-changed:", "object:property-change:accessible-value",
                             "object:text-changed:"}) {
        atspi_event_listener_register(listener_, type, nullptr);
    }
}

void AtspiClient::Pump() {
    // Runs every ready GLib source without blocking; libatspi delivers its events, and so OnEvent,
    // only from inside this loop.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

std::optional<AtspiClient::Event>
AtspiClient::WaitForEvent(const std::function<bool(const Event&)>& wanted,
                          std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    do {
        Pump();
        // Events that do not match are dropped: waiting for a value change behind a queued checked
        // change discards the checked change.
        while (!events_.empty() && !deadline.hasExpired()) {
            Event event = std::move(events_.front());
            events_.pop_front();
            if (wanted(event)) {
                return event;
            }
        }
        std::this_thread::sleep_for(kPumpPause);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

std::optional<AccessibleNode> AtspiClient::WaitForFocus(std::chrono::milliseconds timeout) {
    const std::optional<Event> focus = WaitForEvent(
        [](const Event& event) {
            // detail1 is 1 when the focused state was set and 0 when it was cleared.
            return event.type == "object:state-changed:focused" && event.detail == 1;
        },
        timeout);
    if (!focus || focus->source == nullptr) {
        return std::nullopt;
    }
    // The source is read as it is now, after the wait, not as it was when the event was sent.
    return Read(focus->source);
}

} // namespace zelton::test
