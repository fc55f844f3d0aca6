/*
 * Builders for the main window's widgets: each makes a Qt widget owned by the given parent, names
 * it, places it in pixel geometry and returns it for further set-up. Panels take a bevel and
 * optionally a background fill. A value label is a sunken panel holding a Tsnpotlab whose range,
 * state, colours and caption all come from one spec. Every builder that takes a hint passes it
 * through SetHint.
 */
#include "editor/LayoutParts.h"

#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

namespace zelton::editor {

namespace {

// The colour goes into the palette's Window role, and autoFillBackground is needed as well, or the
// widget would not paint that role and the colour would not show.
void FillWith(QWidget* widget, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

} // namespace

QFrame* MakePanel(QWidget* parent, const QString& name, PanelBevel bevel) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    // The bevel picks Qt's frame shape and shadow; None gives a flat frame with no rim.
    switch (bevel) {
    case PanelBevel::None:
        panel->setFrameStyle(QFrame::NoFrame);
        break;
    case PanelBevel::LoweredOuter:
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
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    // Editable so that text can be typed, but NoInsert keeps typed text out of the item list, so
    // the entries stay those added by code.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setGeometry(x, y, width, kComboHeight);
    SetHint(combo, hint);
    return combo;
}

controls::TTogglePanel* MakeToggle(QWidget* parent, const QString& name, int x, int y,
                                   const QColor& colour, const QString& hint,
                                   controls::Bevel bevel) {
    auto* toggle = new controls::TTogglePanel(parent, bevel);
    toggle->setObjectName(name);
    toggle->setGeometry(x, y, kTogglePanelSize, kTogglePanelSize);
    toggle->SetColor(colour);
    SetHint(toggle, hint);
    return toggle;
}

controls::Tsnpotlab* MakeValueLabel(QWidget* parent, const ValueLabelSpec& spec) {
    QFrame* frame = MakePanel(parent, spec.frameName, PanelBevel::LoweredOuter, spec.frameColour);
    frame->setGeometry(spec.frame);
    auto* label = new controls::Tsnpotlab(frame);
    label->setObjectName(spec.name);
    // The label sits one pixel in from the frame's top-left corner, inside the one-pixel sunken
    // rim that LoweredOuter gives the frame.
    label->setGeometry(1, 1, spec.label.width(), spec.label.height());
    label->SetAlignment(Qt::AlignCenter);
    label->SetAlwayDetect(true);
    label->SetMouvement(controls::posVertical);
    label->SetColor(spec.background);
    label->SetTextColor(spec.text);
    label->SetMin(spec.min);
    label->SetMax(spec.max);
    label->SetCursorRange(spec.cursorRange);
    label->SetState(spec.state);
    label->SetCaption(spec.caption);
    SetHint(label, spec.hint);
    return label;
}

void SetHint(QWidget* widget, const QString& hint) {
    // An empty hint leaves whatever tooltip the widget already has.
    if (!hint.isEmpty()) {
        widget->setToolTip(hint);
    }
}

} // namespace zelton::editor
