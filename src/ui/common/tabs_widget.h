#pragma once

// A strip of tabs over the pages they select. Each page is made the first time its tab is shown
// and then kept alive, with whatever was typed, scrolled or loaded in it, until the TabsWidget
// goes.

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace his {

// Makes a page with the parent it lives in (the tab's holder).
using TabPageFactory = std::function<QWidget*(QWidget* parent)>;

// One tab: its title (a translation key, or a text shown as written) and the maker of its page.
struct TabPage {
    QString title;
    TabPageFactory make;
};

// Holds one page: empty until its first showing, then the page, never made again.
class TabListItem : public QWidget {
    Q_OBJECT
public:
    explicit TabListItem(TabPageFactory make, QWidget* parent = nullptr);

    // Makes the page when it is not made yet.
    void ensurePage();
    // The page, or null before its first showing (or when the factory gave none).
    QWidget* page() const { return page_; }
    bool isMade() const { return made_; }

private:
    TabPageFactory make_;
    QWidget* page_ = nullptr;
    bool made_ = false;
};

class TabsWidget : public QWidget {
    Q_OBJECT
public:
    // The first tab is shown (and its page made) at once; no tabs: an empty strip and no page.
    explicit TabsWidget(std::vector<TabPage> tabs, QWidget* parent = nullptr);

    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QTabBar* tabBar() const { return bar_; }
    TabListItem* item(int index) const;
    // The page of a tab, or null while it has not been shown.
    QWidget* page(int index) const;

signals:
    void currentChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTab(int index);

    QTabBar* bar_;
    QStackedWidget* stack_;
    std::vector<TabListItem*> items_;
};

} // namespace his
