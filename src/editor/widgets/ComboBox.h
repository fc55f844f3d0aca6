#pragma once

#include <QComboBox>

namespace zelton::editor {

// The drop-down list of the layout. It is the toolkit's own; only what a screen reader reads of it
// differs: the name is the list's accessible name (what it chooses, "CV0 controller"), and the
// chosen entry is its value, where the toolkit on Linux would give the entry as the name too.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);
};

} // namespace zelton::editor
