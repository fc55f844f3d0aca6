#pragma once
// The 13 x 13 toggle panel of the configuration switches: its fill colour is its state (see
// ToggleColour.h). A left click, or Space while it has the keyboard focus (reached by Tab), only
// reports itself; the owner decides the new colour. The colour is the one record of the state,
// so the two can never disagree; a hidden panel keeps its colour and still counts. A screen
// reader finds it as a check box, checked when on (AccessibleControls.h).

#include "controls/ToggleColour.h"

#include <QColor>
#include <QFrame>
#include <functional>

namespace zelton::controls {

enum class Bevel { LoweredInner, LoweredOuter };

class TTogglePanel : public QFrame {
    Q_OBJECT

public:
    static constexpr int kSide = 13;

    // Starts in the palette's button-face colour, which counts as on, as a new panel of the
    // layout does before a preset is shown.
    explicit TTogglePanel(QWidget* parent = nullptr, Bevel bevel = Bevel::LoweredInner);

    [[nodiscard]] QColor Color() const;
    void SetColor(const QColor& color);
    [[nodiscard]] bool IsOn() const; // any colour but silver
    [[nodiscard]] Bevel BevelKind() const;

    // The panel clicked: OnClick, as a click of the mouse reports it.
    void Click();

    std::function<void(TTogglePanel*)> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor color_;
    Bevel bevel_;
    bool pressed_ = false;
};

} // namespace zelton::controls
