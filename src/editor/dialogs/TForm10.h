#pragma once

#include <QDialog>
#include <QFont>

class QPushButton;

namespace zelton::controls {
class Tsnpotlab;
}

namespace zelton::editor {

namespace texts {
inline const QString kChannelCaption = QStringLiteral("Change MIDI Channel ");
}

inline constexpr QSize kChannelClientSize{192, 79};

// The channel dialog: "Actual" is the channel the converter listens on now, "New" the channel to
// move it to. Ok accepts, Cancel, Escape and the close button reject. It has no handlers of its
// own; the main window reads the two labels after exec(). Closed, it gives the keyboard back to
// the main window.
class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(const QFont& font, QWidget* parent = nullptr);

    [[nodiscard]] controls::Tsnpotlab& OldChannel() const { return *potoldcan; }
    [[nodiscard]] controls::Tsnpotlab& NewChannel() const { return *potnewcan; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    controls::Tsnpotlab* potoldcan;
    controls::Tsnpotlab* potnewcan;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

} // namespace zelton::editor
