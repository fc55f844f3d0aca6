#pragma once
// The words a control shows while it waits for the player (a controller moved, a note played):
// italic text on a pale ground laid over the control's own field, so that the field itself, and
// whatever it held, stay as they were until something is learnt.

#include <QColor>
#include <QLabel>

namespace zelton::controls {

class TLearnPrompt : public QLabel {
    Q_OBJECT

public:
    inline static const QColor kGround{255, 255, 225}; // the pale yellow of a hint window

    // Hidden until ShowOver.
    explicit TLearnPrompt(QWidget* parent);

    // Covers `area` of the parent with `text` and shows it above its siblings.
    void ShowOver(const QRect& area, const QString& text);
};

} // namespace zelton::controls
