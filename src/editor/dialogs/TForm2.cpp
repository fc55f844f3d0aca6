#include "editor/dialogs/TForm2.h"

#include "controls/TCGauge.h"
#include "editor/widgets/KeyboardReturn.h"
#include "editor/widgets/WindowPlacement.h"

namespace zelton::editor {

TForm2::TForm2(const QFont& font, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      CGauge1(new controls::TCGauge(this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(texts::kProgressCaption);
    // It only shows how far a send has got: the keyboard stays on the button that started it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(font);
    setFixedSize(kProgressClientSize);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->setGeometry(0, 0, kProgressClientSize.width(), kProgressClientSize.height());
    CGauge1->SetColor(QColor(0, 255, 64));
    CGauge1->SetForeColor(QColor(0, 255, 0));
    CGauge1->SetBackColor(QColor(64, 128, 128));
    // A screen reader names the bar after what it measures, the window's caption.
    CGauge1->setAccessibleName(texts::kProgressCaption);
    CentreOnScreen(*this);
}

void TForm2::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    GiveKeyboardBack(*this);
}

} // namespace zelton::editor
