#pragma once
// The named colours of the main window: the toggle panels' on-colours, the play-mode looks and
// the chosen preset button's text.

#include "controls/ToggleColour.h"

#include <QColor>

namespace zelton::editor::colours {

using controls::kSilver; // a toggle panel in this colour is off
inline const QColor kYellow(255, 255, 0);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kGreen(0, 128, 0);
inline const QColor kLime(0, 255, 0);
inline const QColor kAqua(0, 255, 255);
inline const QColor kTeal(0, 128, 128);
inline const QColor kMaroon(128, 0, 0);
inline const QColor kPurple(128, 0, 128);
inline const QColor kFuchsia(255, 0, 255);
inline const QColor kBlack(0, 0, 0);
inline const QColor kGrey(128, 128, 128);

} // namespace zelton::editor::colours
