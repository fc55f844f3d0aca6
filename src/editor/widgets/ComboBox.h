#pragma once

#include <QComboBox>

namespace zelton::editor {

// The drop-down list of the layout, the toolkit's own but for two things. What a screen reader
// reads of it: the name is the list's accessible name (what it chooses, "CV0 controller") and the
// chosen entry its value, where the toolkit on Linux gives the entry as the name too. And its
// field shows the entry from the first letter also when the keyboard passes through: Tab selects
// the whole entry with the cursor at its start, and the cursor goes back there when the list is
// left, so a long name never stays scrolled to its end.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace zelton::editor
