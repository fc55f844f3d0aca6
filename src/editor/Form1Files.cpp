// Saving the current preset to a parameter file and loading one into it.

#include "editor/TForm1.h"

namespace zelton::editor {

void TForm1::SpeedButton17Click() {}

void TForm1::SpeedButton8Click() {}

} // namespace zelton::editor
