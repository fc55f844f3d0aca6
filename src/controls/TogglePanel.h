#pragma once
// Public surface of the 13 x 13 toggle panel: its colour is its state (silver is off, any other
// colour on). A click only reports itself; the owner decides the new colour.

#include <QColor>
#include <QFrame>
#include <functional>

namespace zelton::controls {

inline const QColor kSilver(192, 192, 192);

enum class Bevel { LoweredInner, LoweredOuter };

class TTogglePanel : public QFrame {
public:
    explicit TTogglePanel(QWidget* parent = nullptr, Bevel bevel = Bevel::LoweredInner);

    [[nodiscard]] QColor Color() const;
    void SetColor(const QColor& color);
    [[nodiscard]] bool IsOn() const; // any colour but silver

    std::function<void(TTogglePanel*)> OnClick;
};

} // namespace zelton::controls
