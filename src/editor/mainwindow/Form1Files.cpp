// Saving the current preset to a parameter file and loading one into it. Neither sends anything.

#include "editor/mainwindow/Form1Editing.h"

namespace zelton::editor {

void TForm1::AnswerFileDialogs(FileDialogs* answers) {
    editing_->dialogs.Answer(answers);
}

void TForm1::SpeedButton17Click() {
    editing_->files.SaveParameterFile();
}

void TForm1::SpeedButton8Click() {
    editing_->files.LoadParameterFile();
}

} // namespace zelton::editor
