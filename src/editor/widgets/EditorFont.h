#pragma once

#include <QFont>
#include <QStringList>

class QWidget;

namespace zelton::editor {

inline constexpr int kLayoutFontPixels = 11; // "MS Sans Serif", 8 points at 96 dpi
inline constexpr int kCreditFontPixels = 13;

// Families tried in order: the layout's own font first, then look-alikes, then fonts that are
// nearly always installed, condensed last so it is used only when nothing wider fits.
[[nodiscard]] const QStringList& LayoutFontCandidates();

[[nodiscard]] bool IsFamilyInstalled(const QString& family);
[[nodiscard]] QFont LayoutFont(const QString& family);

// A text of `window` that does not fit its control with the font it has now.
[[nodiscard]] QStringList TextsThatDoNotFit(const QWidget* window);

// Gives `window` the first installed candidate in which every text of its layout fits its
// control, or the candidate that leaves the fewest texts cut when none fits all. Returns the font.
QFont ChooseLayoutFont(QWidget* window);

} // namespace zelton::editor
