#pragma once

#include <QWidget>

class QFrame;
class QStackedWidget;
class QTabBar;

namespace zelton::editor {

// A set of pages with tabs. The page area keeps a fixed margin to the control's edges (4 pixels
// at the sides and bottom, the tabs above), so a 477 x 278 control holds 469 x 250 pages
// whatever the style.
class TPageControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabHeight = 22;
    static constexpr int kPageMargin = 4;
    static constexpr int kPageTop = kTabHeight + 2;

    explicit TPageControl(QWidget* parent = nullptr);

    // Adds a page with its tab; the page is a plain widget named `name`.
    QWidget* AddPage(const QString& name, const QString& caption);
    void SetActivePage(int index);
    [[nodiscard]] int ActivePageIndex() const;
    [[nodiscard]] QWidget* Page(int index) const;
    [[nodiscard]] QTabBar* Tabs() const { return tabs_; }

    // Places the tabs and every page, shown or not, for the present size.
    void LayOutPages();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* tabs_;
    QFrame* frame_;
    QStackedWidget* pages_;
};

} // namespace zelton::editor
