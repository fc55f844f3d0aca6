/*
 * A tabbed page control built from a QTabBar, a framed panel behind the pages, and a
 * QStackedWidget whose current page follows the tab bar's currentChanged signal. LayOutPages
 * places all three by hand on every resize. It also sizes and aligns every page, not only the
 * shown one.
 */
#include "editor/widgets/PageControl.h"

#include "editor/widgets/Alignment.h"

#include <QFrame>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>

namespace zelton::editor {

TPageControl::TPageControl(QWidget* parent)
    : QWidget(parent), tabs_(new QTabBar(this)), frame_(new QFrame(this)),
      pages_(new QStackedWidget(this)) {
    // No base line under the tabs, tabs only as wide as their captions, and no scroll buttons.
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(false);
    frame_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // Lowered, so the frame is drawn behind the tabs and the page stack.
    frame_->lower();
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

QWidget* TPageControl::AddPage(const QString& name, const QString& caption) {
    // Created without a parent; addWidget gives it the stack as its parent.
    auto* page = new QWidget;
    page->setObjectName(name);
    pages_->addWidget(page);
    tabs_->addTab(caption);
    return page;
}

void TPageControl::SetActivePage(int index) {
    // Both are set, because the tab bar emits currentChanged only when its index changes, and the
    // stack must follow even when it does not.
    tabs_->setCurrentIndex(index);
    pages_->setCurrentIndex(index);
}

int TPageControl::ActivePageIndex() const {
    return pages_->currentIndex();
}

QWidget* TPageControl::Page(int index) const {
    return pages_->widget(index);
}

void TPageControl::resizeEvent(QResizeEvent* /*event*/) {
    LayOutPages();
}

void TPageControl::LayOutPages() {
    const int w = width();
    const int h = height();
    // For a 477 x 278 control, the tabs take 2,0 473 x 22.
    tabs_->setGeometry(2, 0, w - 4, kTabHeight);
    // The frame reaches 2 pixels into the margin on each side and at the bottom: 2,22 473 x 254
    // for a 477 x 278 control.
    frame_->setGeometry(kPageMargin - 2, kTabHeight, w - 2 * kPageMargin + 4,
                        h - kTabHeight - kPageMargin + 2);
    // 477 - 8 = 469 wide and 278 - 24 - 4 = 250 high, at 4,24.
    pages_->setGeometry(kPageMargin, kPageTop, w - 2 * kPageMargin, h - kPageTop - kPageMargin);
    // The stack sizes only its current page; the others get their size here, so a page has its
    // real size (and its controls their places) before it is first shown.
    for (int i = 0; i < pages_->count(); ++i) {
        QWidget* page = pages_->widget(i);
        page->setGeometry(pages_->rect());
        ApplyAlignment(page);
    }
}

} // namespace zelton::editor
