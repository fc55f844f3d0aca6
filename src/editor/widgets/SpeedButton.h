#pragma once

#include <QColor>
#include <QToolButton>

namespace zelton::editor {

inline constexpr int kSpeedButtonSize = 25;

// A flat 25 x 25 tool button with a picture or a caption. Its caption colour and whether its
// face is transparent are part of the window's state: the preset buttons mark the current preset
// with them.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    TSpeedButton(QWidget* parent, const QString& name, int x, int y);

    void SetFontColor(const QColor& colour);
    [[nodiscard]] QColor FontColor() const { return fontColor_; }
    void SetTransparent(bool transparent);
    [[nodiscard]] bool Transparent() const { return transparent_; }

    // A button of the layout that is never shown: later show() calls leave it hidden.
    void SetNeverShown();
    void setVisible(bool visible) override;

private:
    QColor fontColor_;
    bool transparent_ = true;
    bool neverShown_ = false;
};

} // namespace zelton::editor
