/*
 * Lays out children that carry an Align value in a dynamic property on the child. ApplyAlignment
 * walks the parent's direct children in creation order. Top and Bottom bars each cut a slice off
 * the free rectangle, and the client child gets what is left after the loop. The children of each
 * placed child are aligned in turn by recursion.
 */
#include "editor/widgets/Alignment.h"

#include <QVariant>
#include <QWidget>

namespace zelton::editor {

namespace {

constexpr const char* kAlignProperty = "zeltonAlign";

} // namespace

void SetAlign(QWidget* child, Align align) {
    child->setProperty(kAlignProperty, static_cast<int>(align));
}

void ApplyAlignment(QWidget* parent) {
    QRect free = parent->contentsRect();
    QWidget* client = nullptr;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Top-level windows parented here are not laid out.
        if (child == nullptr || child->isWindow()) {
            continue;
        }
        const QVariant align = child->property(kAlignProperty);
        if (!align.isValid()) {
            continue;
        }
        // With contentsRect 0,0 100 x 50, a top bar 20 high goes to y 0 and free.top becomes 20. A
        // bottom bar 10 high goes to y 49 + 1 - 10 = 40 and free.bottom becomes 39. The client
        // then gets 0,20 100 x 20.
        switch (static_cast<Align>(align.toInt())) {
        case Align::Top:
            child->setGeometry(free.left(), free.top(), free.width(), child->height());
            free.setTop(free.top() + child->height());
            ApplyAlignment(child);
            break;
        case Align::Bottom:
            child->setGeometry(free.left(), free.bottom() + 1 - child->height(), free.width(),
                               child->height());
            free.setBottom(free.bottom() - child->height());
            ApplyAlignment(child);
            break;
        case Align::Client:
            // Only the last client child is kept. It is placed after the loop, so bars made after
            // it still take their slice first.
            client = child;
            break;
        }
    }
    if (client != nullptr) {
        client->setGeometry(free);
        ApplyAlignment(client);
    }
}

} // namespace zelton::editor
