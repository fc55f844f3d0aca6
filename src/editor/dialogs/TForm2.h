#pragma once

#include <QFont>
#include <QWidget>

namespace zelton::controls {
class TCGauge;
}

namespace zelton::editor {

namespace texts {
inline const QString kProgressCaption = QStringLiteral("Send To MIDI ");
}

inline constexpr QSize kProgressClientSize{328, 21};

// The progress window of a bulk send: a dialog frame without title-bar buttons, centred on the
// screen, holding only the gauge. Shown only while a send runs. It leaves the keyboard where the
// user was: it does not take it when shown, and gives it back when hidden where a window system
// gave it the progress window anyway.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(const QFont& font, QWidget* parent = nullptr);

    [[nodiscard]] controls::TCGauge& Gauge() const { return *CGauge1; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    controls::TCGauge* CGauge1;
};

} // namespace zelton::editor
