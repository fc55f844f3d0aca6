// Saving the current preset to a parameter file and loading one into it; a loaded preset is sent
// with real-time sending on.

#include "editor/mainwindow/Form1Editing.h"

namespace zelton::editor {

void TForm1::AnswerFileDialogs(FileDialogs* answers) {
    editing_->dialogs.Answer(answers);
}

void TForm1::SpeedButton17Click() {
    editing_->files.SaveParameterFile();
}

void TForm1::SpeedButton8Click() {
    const SendingScope sending(sending_);
    editing_->files.LoadParameterFile();
}

} // namespace zelton::editor
