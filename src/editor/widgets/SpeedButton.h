#pragma once

#include <QColor>
#include <QToolButton>

namespace zelton::editor {

inline constexpr int kSpeedButtonSize = 25;

// A flat 25 x 25 tool button with a picture or a caption. Its caption colour and whether its
// face is transparent are part of the window's state: the preset buttons mark the current preset
// with them. Tab reaches it; Space and Return press it. A screen reader finds it as a push button
// named by its accessible name (its hint on the tool bar), the preset buttons selectable and the
// current one selected.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    TSpeedButton(QWidget* parent, const QString& name, int x, int y);

    void SetFontColor(const QColor& colour);
    [[nodiscard]] QColor FontColor() const { return fontColor_; }
    void SetTransparent(bool transparent);
    [[nodiscard]] bool Transparent() const { return transparent_; }

    // One of a set of buttons that choose (the preset buttons): whether it is the chosen one.
    void SetSelectable(bool selectable) { selectable_ = selectable; }
    [[nodiscard]] bool Selectable() const { return selectable_; }
    void SetSelected(bool selected);
    [[nodiscard]] bool Selected() const { return selected_; }

    // A button of the layout that is never shown: later show() calls leave it hidden.
    void SetNeverShown();
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fontColor_;
    bool transparent_ = true;
    bool neverShown_ = false;
    bool selectable_ = false;
    bool selected_ = false;
};

} // namespace zelton::editor
