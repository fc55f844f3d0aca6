/*
 * Picks the font for layouts built in fixed pixel sizes. Each installed candidate family is set on
 * the window in turn, and the texts that TextsThatDoNotFit reports as clipped are counted. The
 * first family that clips none wins; otherwise the one that clips fewest does. The measurements
 * compare font metrics, plus style pixel metrics for buttons, with the controls' current widths,
 * so the controls must already have their geometry. The chosen font is left set on the window.
 */
#include "editor/widgets/EditorFont.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

namespace zelton::editor {

namespace {

// Width a check box or radio button needs for its indicator, spacing and text.
int ButtonNeeds(const QAbstractButton* button, QStyle::PixelMetric indicator,
                QStyle::PixelMetric spacing) {
    // The indicator, the spacing, the text's advance and 2 spare pixels are added. With an
    // indicator of 13, a spacing of 4 and a text 60 wide, a box narrower than 79 pixels counts as
    // cut.
    const QStyle* style = button->style();
    return style->pixelMetric(indicator, nullptr, button) +
           style->pixelMetric(spacing, nullptr, button) +
           button->fontMetrics().horizontalAdvance(button->text()) + 2;
}

} // namespace

const QStringList& LayoutFontCandidates() {
    static const QStringList families = {
        QStringLiteral("MS Sans Serif"),
        QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("Tahoma"),
        QStringLiteral("Arial"),
        QStringLiteral("Liberation Sans"),
        QStringLiteral("Nimbus Sans"),
        QStringLiteral("DejaVu Sans"),
        QStringLiteral("Liberation Sans Narrow"),
        QStringLiteral("DejaVu Sans Condensed"),
    };
    return families;
}

bool IsFamilyInstalled(const QString& family) {
    // The match ignores case, so a family name that differs only in capitals still counts as
    // installed.
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

QFont LayoutFont(const QString& family) {
    QFont font(family);
    // A pixel size, not a point size, keeps text the same height in pixels at any screen dpi.
    font.setPixelSize(kLayoutFontPixels);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QStringList TextsThatDoNotFit(const QWidget* window) {
    QStringList cut;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        // Wrapped labels break their lines instead of clipping, and empty labels have nothing to
        // clip, so both are skipped.
        if (!label->text().isEmpty() && !label->wordWrap() &&
            label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width()) {
            cut << label->text();
        }
    }
    for (const QCheckBox* box : window->findChildren<QCheckBox*>()) {
        if (ButtonNeeds(box, QStyle::PM_IndicatorWidth, QStyle::PM_CheckBoxLabelSpacing) >
            box->width()) {
            cut << box->text();
        }
    }
    for (const QRadioButton* radio : window->findChildren<QRadioButton*>()) {
        if (ButtonNeeds(radio, QStyle::PM_ExclusiveIndicatorWidth,
                        QStyle::PM_RadioButtonLabelSpacing) > radio->width()) {
            cut << radio->text();
        }
    }
    for (const QGroupBox* box : window->findChildren<QGroupBox*>()) {
        // The caption sits in the top border with a few pixels of indent on both sides.
        if (!box->title().isEmpty() &&
            box->fontMetrics().horizontalAdvance(box->title()) + 16 > box->width()) {
            cut << box->title();
        }
    }
    for (const QToolButton* button : window->findChildren<QToolButton*>()) {
        // Only text-only tool buttons are checked; a button with an icon is skipped.
        if (!button->text().isEmpty() && button->icon().isNull() &&
            button->fontMetrics().horizontalAdvance(button->text()) + 4 > button->width()) {
            cut << button->text();
        }
    }
    return cut;
}

QFont ChooseLayoutFont(QWidget* window) {
    QFont best;
    // -1 means that no installed candidate has been measured yet.
    qsizetype fewestCut = -1;
    for (const QString& family : LayoutFontCandidates()) {
        if (!IsFamilyInstalled(family)) {
            continue;
        }
        const QFont font = LayoutFont(family);
        // Children without their own font take the window's, so the measurements below use this
        // family.
        window->setFont(font);
        const qsizetype cut = TextsThatDoNotFit(window).size();
        // The loop stops at the first family that fits everything, so later ones, the condensed
        // fonts last, are tried only when the earlier ones clip something.
        if (cut == 0) {
            return font;
        }
        // Strict less-than keeps the earlier candidate on a tie.
        if (fewestCut < 0 || cut < fewestCut) {
            fewestCut = cut;
            best = font;
        }
    }
    if (fewestCut < 0) {
        // None of the candidates is installed: the default sans font at the layout's size.
        best = LayoutFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }
    // Without this, the window would keep the last candidate tried rather than the best one.
    window->setFont(best);
    return best;
}

} // namespace zelton::editor
