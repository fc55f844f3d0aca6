/*
 * Two one-shot event filters, each a child of the widget it watches, so it is destroyed with that
 * widget and its action then never runs. FirstPaintWatch waits for the window's first Paint event
 * and queues the action on the window, so the action runs after the paint has been handled.
 * FirstShowWatch runs its action directly on the first Show event. Each filter removes itself once
 * it fires and is deleted later.
 */
#include "editor/widgets/FirstPaint.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace zelton::editor {

namespace {

class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> action)
        : QObject(&window), window_(&window), action_(std::move(action)) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint) {
            // The filter is removed at once, so later paints cannot queue the action again.
            window_->removeEventFilter(this);
            // Queued: the paint itself is handled first.
            QMetaObject::invokeMethod(
                window_,
                [action = std::move(action_), window = window_] {
                    if (window) {
                        action();
                    }
                },
                Qt::QueuedConnection);
            // deleteLater rather than delete, since this code runs inside the watcher's own filter
            // call.
            deleteLater();
        }
        // Returning false lets the Paint, or the Show below, go on to the widget as usual.
        return false;
    }

private:
    QPointer<QWidget> window_;
    std::function<void()> action_;
};

class FirstShowWatch final : public QObject {
public:
    FirstShowWatch(QWidget& widget, std::function<void()> action)
        : QObject(&widget), action_(std::move(action)) {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The emptiness test stops a second Show that arrives before the deferred delete from
        // running an empty action.
        if (event->type() == QEvent::Show && action_) {
            watched->removeEventFilter(this);
            // std::exchange empties action_ before the call, so a Show sent from within the action
            // cannot run it again.
            std::exchange(action_, {})();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

void OnFirstShow(QWidget& widget, std::function<void()> action) {
    new FirstShowWatch(widget, std::move(action)); // owned by the widget
}

void AfterFirstPaint(QWidget& window, std::function<void()> action) {
    new FirstPaintWatch(window, std::move(action)); // owned by the window
}

} // namespace zelton::editor
