#include "editor/widgets/ComboBox.h"

#include "editor/widgets/AccessibleComboBox.h"

namespace zelton::editor {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    RegisterAccessibleComboBox();
}

} // namespace zelton::editor
