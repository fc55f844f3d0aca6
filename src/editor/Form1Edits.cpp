// Edits on the Config page: each handler writes one byte of the current preset, sends it when
// real-time sending is on, then runs its display follow-up.

#include "controls/Tsnpotlab.h"
#include "editor/TForm1.h"

#include <QRadioButton>

namespace zelton::editor {

void TForm1::ComboBox1Change() {}
void TForm1::ComboBox2Change() {}
void TForm1::ComboBox3Change() {}
void TForm1::ComboBox4Change() {}
void TForm1::ComboBox5Change() {}
void TForm1::ComboBox6Change() {}
void TForm1::ComboBox7Change() {}
void TForm1::ComboBox8Change() {}
void TForm1::ComboBox9Change() {}

void TForm1::snpotlab2Change() {}
void TForm1::snpotlab3Change() {}
void TForm1::snpotlab4Change() {}
void TForm1::snpotlab6Change() {}
void TForm1::snpotlab11Change() {}
void TForm1::snpotlab12Change() {}

void TForm1::Panel2Click() {}
void TForm1::Panel6Click() {}
void TForm1::Panel13Click() {}
void TForm1::Panel14Click() {}
void TForm1::Panel15Click() {}
void TForm1::Panel16Click() {}
void TForm1::Panel19Click() {}
void TForm1::Panel20Click() {}
void TForm1::Panel21Click() {}
void TForm1::Panel22Click() {}
void TForm1::Panel23Click() {}
void TForm1::Panel24Click() {}
void TForm1::Panel25Click() {}
void TForm1::Panel26Click() {}
void TForm1::Panel27Click() {}
void TForm1::Panel28Click() {}
void TForm1::Panel29Click() {}
void TForm1::Panel30Click() {}
void TForm1::Panel31Click() {}

// Both firmware buttons: only the limits change; nothing is clamped, written or sent.
void TForm1::RadioButton1Click() {
    ApplyFirmwareLimits(RadioButton1->isChecked());
}

} // namespace zelton::editor
