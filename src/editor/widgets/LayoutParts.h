#pragma once
// Small builders for the controls the windows are made of. Every control is placed at a fixed
// position inside its parent and named after the layout (object name = layout name).

#include <QColor>
#include <QRect>
#include <QString>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QWidget;

namespace zelton::controls {
class TTogglePanel;
class Tsnpotlab;
enum class Bevel;
} // namespace zelton::controls

namespace zelton::editor {

enum class PanelBevel { None, LoweredOuter, LoweredInner };

inline constexpr int kTogglePanelSize = 13;
inline constexpr int kComboHeight = 21;
inline constexpr int kLabelHeight = 13;
inline constexpr int kListDropDownCount = 32;

[[nodiscard]] QFrame* MakePanel(QWidget* parent, const QString& name, PanelBevel bevel);
[[nodiscard]] QFrame* MakePanel(QWidget* parent, const QString& name, PanelBevel bevel,
                                const QColor& colour);
// A label in a slot of the given width, so a font change never moves its neighbours.
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int width);
QGroupBox* MakeGroupBox(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& geometry);

// A drop-down list with an edit field whose typed text never adds an item, and which shows every
// entry put into it from its first letter (a TComboBox: named for a screen reader by its
// accessible name).
[[nodiscard]] QComboBox* MakeComboBox(QWidget* parent, const QString& name, int x, int y, int width,
                                      const QString& hint = {});

[[nodiscard]] controls::TTogglePanel* MakeToggle(QWidget* parent, const QString& name, int x, int y,
                                                 const QColor& colour, const QString& hint,
                                                 controls::Bevel bevel);

// A value label in its frame panel.
struct ValueLabelLayout {
    QString name;
    QString frameName;
    QRect frame;         // frame panel, position and size inside the parent
    QSize label{25, 13}; // the label at (1, 1) inside the frame
    QColor frameColour;
    QColor background;
    QColor text;
    QString caption;
    int state = 0;
    int min = 0;
    int max = 0;
    int cursorRange = 0;
    QString hint;
};
[[nodiscard]] controls::Tsnpotlab* MakeValueLabel(QWidget* parent, const ValueLabelLayout& layout);

// The hint of a control, shown as its tooltip.
void SetHint(QWidget* widget, const QString& hint);

} // namespace zelton::editor
