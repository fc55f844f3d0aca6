#pragma once
// Public surface of the value label as the windows use it; the controls layer may add to it but
// keeps these signatures.

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

namespace zelton::controls {

enum tOrientation { posVertical = 0, posHorizontal = 1 };

class Tsnpotlab : public QWidget {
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
    [[nodiscard]] QColor Color() const;      // background
    void SetColor(const QColor& color);
    [[nodiscard]] QColor TextColor() const;  // the font's colour
    void SetTextColor(const QColor& color);
    void SetTransparent(bool transparent);
    void SetAlignment(Qt::Alignment alignment);

    std::function<void(Tsnpotlab*)> OnChange;
};

} // namespace zelton::controls
