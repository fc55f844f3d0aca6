#pragma once
// The value label: a plain text label that shows one integer and changes it with the mouse, like a
// knob. Dragging along one axis sweeps the value over its range, a left click steps it down, a
// right click steps it up, Shift makes a click step by Max / 10; each notch of the mouse wheel
// steps it by 1 (by the Shift-click step with Shift held). With the keyboard focus (reached by
// Tab or a click), Up and Down step it by 1, Page Up and Page Down by the Shift-click step, Home
// and End set Min and Max. OnChange reports every change the user makes; writing State from code
// never calls it. OnGestureBegin and OnGestureEnd enclose the changes of one gesture: a press of
// the mouse until every button is up again, one turn of the wheel, one key. A screen reader finds
// it as a spin box (AccessibleControls.h).

#include "controls/ValueDrag.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace zelton::controls {

enum tOrientation { posVertical = 0, posHorizontal = 1 };

class Tsnpotlab : public QWidget {
    Q_OBJECT

public:
    explicit Tsnpotlab(QWidget* parent = nullptr);

    [[nodiscard]] int State() const;
    void SetState(int value); // clamps, shows the number, repaints at once; never calls OnChange
    [[nodiscard]] int Min() const;
    void SetMin(int value);
    [[nodiscard]] int Max() const;
    void SetMax(int value);
    [[nodiscard]] int CursorRange() const;
    void SetCursorRange(int value);
    [[nodiscard]] bool AlwayDetect() const;
    void SetAlwayDetect(bool value);
    [[nodiscard]] tOrientation Mouvement() const;
    void SetMouvement(tOrientation value);

    [[nodiscard]] QString Caption() const;
    void SetCaption(const QString& text);
    [[nodiscard]] QColor Color() const; // background
    void SetColor(const QColor& color);
    [[nodiscard]] QColor TextColor() const; // the font's colour
    void SetTextColor(const QColor& color);
    [[nodiscard]] bool Transparent() const;
    void SetTransparent(bool transparent);
    [[nodiscard]] Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment);
    // Off on creation: every label of the program has a fixed size. When on, the label fits
    // itself to its caption (keeping its right edge when right-aligned).
    [[nodiscard]] bool AutoSize() const;
    void SetAutoSize(bool value);

    [[nodiscard]] QSize sizeHint() const override;

    // Takes a value the user chose by other means (a note played on the MIDI input) exactly as
    // one step of a drag to it: limited to Min..Max, shown, painted at once, then OnChange.
    void ChangeByUser(int value);

    // One notch of a mouse wheel, in the units of QWheelEvent::angleDelta.
    static constexpr int kWheelNotch = 120;

    std::function<void(Tsnpotlab*)> OnChange;

    // Mouse: a press until every button is up; Wheel: one turn of the wheel; Key: one key that
    // moved the value (auto-repeat included); Tool: one call of an assistive tool.
    enum class Gesture { Mouse, Wheel, Key, Tool };

    // One gesture of the user's, a key or an assistive tool's call (`gesture`): a drag step to
    // `value` (limited to Min..Max) when that changes the value, nothing otherwise. Nothing either
    // while a drag holds the value.
    void StepByUser(int value, Gesture gesture);
    std::function<void(Tsnpotlab*, Gesture)> OnGestureBegin;
    std::function<void(Tsnpotlab*)> OnGestureEnd;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Button { Left, Right };

    [[nodiscard]] int AxisPosition(const QMouseEvent& event) const;
    [[nodiscard]] bool IgnoresMouse() const;
    void ShowNumber();
    void AnnounceValue(const QString& captionBefore);
    void NotifyChange();
    void AdjustBounds();
    void BeginGesture(Gesture gesture);
    void EndGesture();

    int state_ = 0;
    int min_ = 0;
    int max_ = 100;
    int cursorRange_ = 15;
    bool alwayDetect_ = true;
    tOrientation mouvement_ = posVertical;

    QString caption_ = QStringLiteral("0");
    std::optional<QColor> color_;     // unset: the palette's window colour, as the parent's
    std::optional<QColor> textColor_; // unset: the palette's text colour
    bool transparent_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
    bool autoSize_ = false;

    bool dragging_ = false;
    bool moved_ = false;
    drag::Anchor anchor_ = 0;
    Button lastButton_ = Button::Left;
    int wheelTravel_ = 0; // wheel travel short of a whole notch, kept for the next event
    bool inGesture_ = false;
};

} // namespace zelton::controls
