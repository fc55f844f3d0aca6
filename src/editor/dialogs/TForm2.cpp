#include "editor/dialogs/TForm2.h"

#include "controls/TCGauge.h"
#include "editor/widgets/WindowPlacement.h"

namespace zelton::editor {

TForm2::TForm2(const QFont& font, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      CGauge1(new controls::TCGauge(this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(texts::kProgressCaption);
    setFont(font);
    setFixedSize(kProgressClientSize);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->setGeometry(0, 0, kProgressClientSize.width(), kProgressClientSize.height());
    CGauge1->SetColor(QColor(0, 255, 64));
    CGauge1->SetForeColor(QColor(0, 255, 0));
    CGauge1->SetBackColor(QColor(64, 128, 128));
    CentreOnScreen(*this);
}

} // namespace zelton::editor
