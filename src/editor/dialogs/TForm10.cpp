/*
 * Lays out the modal channel dialog widget by widget at fixed pixel positions inside its fixed
 * client size. Ok is wired to accept and Cancel to reject, so exec()'s result tells the caller
 * which button was pressed. The two channel labels come from one helper and share everything
 * except their names and position. Every widget gets an explicit object name.
 */
#include "editor/dialogs/TForm10.h"

#include "controls/Tsnpotlab.h"
#include "editor/editing/DisplayRules.h"
#include "editor/widgets/KeyboardReturn.h"
#include "editor/widgets/LayoutParts.h"
#include "editor/widgets/Pictures.h"
#include "editor/widgets/WindowPlacement.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace zelton::editor {

namespace {

constexpr int kMinChannel = 1;
constexpr int kMaxChannel = 16;
constexpr int kChannelCursorRange = 128;

// Both labels share size, colours, the starting text "1", the channel constants and the caption
// "MIDI Channel"; only their names and position differ.
controls::Tsnpotlab* MakeChannelLabel(QWidget* parent, const QString& name,
                                      const QString& frameName, int x, int y) {
    using namespace colours;
    return MakeValueLabel(parent, {name,
                                   frameName,
                                   {x, y, 27, 16},
                                   {25, 13},
                                   kBlack,
                                   kBlack,
                                   kAqua,
                                   QStringLiteral("1"),
                                   kMinChannel,
                                   kMinChannel,
                                   kMaxChannel,
                                   kChannelCursorRange,
                                   QStringLiteral("MIDI Channel")});
}

} // namespace

// CustomizeWindowHint with only the title and close hints leaves the dialog without minimise or
// maximise buttons.
TForm10::TForm10(const QFont& font, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(texts::kChannelCaption);
    setFont(font);
    setFixedSize(kChannelClientSize);
    setModal(true);

    // Absolute positions: the captions sit at y 21, the labels at y 20 and the buttons at y 52,
    // with Cancel to the left of Ok.
    MakeLabel(this, QStringLiteral("Actual"), 18, 21, 36)->setObjectName(QStringLiteral("Label19"));
    potoldcan =
        MakeChannelLabel(this, QStringLiteral("potoldcan"), QStringLiteral("Panel37"), 56, 20);
    MakeLabel(this, QStringLiteral("New"), 98, 21, 28)->setObjectName(QStringLiteral("Label1"));
    potnewcan =
        MakeChannelLabel(this, QStringLiteral("potnewcan"), QStringLiteral("Panel1"), 128, 20);

    BitBtn1 = new QPushButton(QStringLiteral("Ok"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(96, 52, 93, 25);
    // The check mark is rendered for the dialog's device pixel ratio, so it stays sharp on
    // high-density screens.
    BitBtn1->setIcon(
        QIcon(RenderPicture(pictures::kCheckMark, kToolbarPictureSize, devicePixelRatioF())));
    // Ok is the default, so Return accepts; Cancel is not auto-default, so giving it focus does
    // not take the default from Ok.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(4, 52, 89, 25);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // For a screen reader the channels are named by their captions; Tab goes along the rows,
    // left to right, and the dialog opens with the focus on "Ok", as it always has.
    potoldcan->setAccessibleName(QStringLiteral("Actual"));
    potnewcan->setAccessibleName(QStringLiteral("New"));
    setTabOrder(potoldcan, potnewcan);
    setTabOrder(potnewcan, BitBtn2);
    setTabOrder(BitBtn2, BitBtn1);
    BitBtn1->setFocus();

    // Comes after setFixedSize, so it works with the dialog's final size.
    CentreOnScreen(*this);
}

void TForm10::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Runs after QDialog's own hideEvent on every hide, whether the dialog was accepted, rejected
    // or closed.
    GiveKeyboardBack(*this);
}

} // namespace zelton::editor
