#include "controls/LearnPrompt.h"

namespace zelton::controls {

TLearnPrompt::TLearnPrompt(QWidget* parent) : QLabel(parent) {
    QFont italic = font();
    italic.setItalic(true);
    setFont(italic);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kGround);
    colours.setColor(QPalette::WindowText, QColor(0, 0, 0));
    setPalette(colours);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIndent(2);
    // Clicks go to what lies beneath: a click on the waiting field counts like any other click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TLearnPrompt::ShowOver(const QRect& area, const QString& text) {
    setText(text);
    setGeometry(area);
    raise();
    show();
}

} // namespace zelton::controls
