/*
 * Builders that make a child of the given parent, which owns it through Qt parenting, give it a
 * name and a fixed geometry, and return it. MakeValueLabel puts a one-pixel MakePanel frame around
 * a Tsnpotlab at (1,1). MakeComboBox makes an editable TComboBox whose field jumps back to its
 * first letter whenever the program changes its text. SetHint is the shared tooltip step of the
 * builders.
 */
#include "editor/widgets/LayoutParts.h"

#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/widgets/ComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace zelton::editor {

namespace {

void FillWith(QWidget* widget, const QColor& colour) {
    // Only the Window role of a copy of the palette changes. Without autoFillBackground that
    // colour would not be painted.
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

} // namespace

QFrame* MakePanel(QWidget* parent, const QString& name, PanelBevel bevel) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    switch (bevel) {
    case PanelBevel::None:
        panel->setFrameStyle(QFrame::NoFrame);
        break;
    case PanelBevel::LoweredOuter:
        // A one-pixel sunken line, which leaves room for a child placed at (1,1).
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        break;
    case PanelBevel::LoweredInner:
        // A raised rim around a lowered well, two pixels in all.
        panel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        break;
    }
    return panel;
}

QFrame* MakePanel(QWidget* parent, const QString& name, PanelBevel bevel, const QColor& colour) {
    // The same frame as the plain overload, with its background filled as well.
    QFrame* panel = MakePanel(parent, name, bevel);
    FillWith(panel, colour);
    return panel;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int width) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, kLabelHeight);
    return label;
}

QGroupBox* MakeGroupBox(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& geometry) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

QComboBox* MakeComboBox(QWidget* parent, const QString& name, int x, int y, int width,
                        const QString& hint) {
    auto* combo = new TComboBox(parent);
    combo->setObjectName(name);
    // Being editable gives the list a line edit, so lineEdit() below is not null. NoInsert means
    // pressing Enter on typed text adds no item.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setGeometry(x, y, width, kComboHeight);
    SetHint(combo, hint);
    // An entry put into the field leaves the cursor after its last letter, and a name longer than
    // the field would show only its end. Text the user types keeps its cursor where it is.
    QLineEdit* field = combo->lineEdit();
    // isModified is false after the program sets the text and true after the user types. The
    // connection's context is the field, so it goes when the field goes.
    QObject::connect(field, &QLineEdit::textChanged, field, [field] {
        if (!field->isModified()) {
            field->setCursorPosition(0);
        }
    });
    return combo;
}

controls::TTogglePanel* MakeToggle(QWidget* parent, const QString& name, int x, int y,
                                   const QColor& colour, const QString& hint,
                                   controls::Bevel bevel) {
    auto* toggle = new controls::TTogglePanel(parent, bevel);
    toggle->setObjectName(name);
    // The toggle is a square of kTogglePanelSize, 13 x 13.
    toggle->setGeometry(x, y, kTogglePanelSize, kTogglePanelSize);
    toggle->SetColor(colour);
    SetHint(toggle, hint);
    return toggle;
}

controls::Tsnpotlab* MakeValueLabel(QWidget* parent, const ValueLabelLayout& layout) {
    // The frame is filled with frameColour; the label inside sets its own background further down.
    QFrame* frame =
        MakePanel(parent, layout.frameName, PanelBevel::LoweredOuter, layout.frameColour);
    frame->setGeometry(layout.frame);
    auto* label = new controls::Tsnpotlab(frame);
    label->setObjectName(layout.name);
    // With the default label size of 25 x 13, a frame of 27 x 15 is exactly filled inside its
    // one-pixel border.
    label->setGeometry(1, 1, layout.label.width(), layout.label.height());
    label->SetAlignment(Qt::AlignCenter);
    label->SetAlwayDetect(true);
    label->SetMouvement(controls::posVertical);
    label->SetColor(layout.background);
    label->SetTextColor(layout.text);
    label->SetMin(layout.min);
    label->SetMax(layout.max);
    label->SetCursorRange(layout.cursorRange);
    label->SetState(layout.state);
    label->SetCaption(layout.caption);
    SetHint(label, layout.hint);
    return label;
}

void SetHint(QWidget* widget, const QString& hint) {
    // An empty hint leaves any tooltip the widget already has.
    if (!hint.isEmpty()) {
        widget->setToolTip(hint);
    }
}

} // namespace zelton::editor
