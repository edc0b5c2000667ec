#pragma once

#include <QCoroTask>

#include <memory>

#include <QPointer>
#include <QWidget>

#include "core/app/tab_controller.h"

class QHBoxLayout;
class QLabel;

namespace his {

class DelayTimer;

class MainLayout;
class ShellView;
class Sidebar;
class ToastWidget;

// One chip of the strip: title, elapsed time, refresh and close.
class TabChip : public QWidget {
    Q_OBJECT
public:
    TabChip(const TabModel& tab, int index, bool current, bool closable, QWidget* parent = nullptr);
    QString elapsedText() const;

signals:
    void selected(int index);
    void closeRequested(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int index_;
    bool current_;
    std::optional<std::uint32_t> fill_;
    std::int64_t elapsed_ = 0;
    bool timed_ = false;
    QLabel* elapsedLabel_ = nullptr;
    DelayTimer* timer_ = nullptr;
};

// The open tabs, the shortcuts, the online/offline banner and the shell's content area.
class TabNavigation : public QWidget {
    Q_OBJECT
public:
    explicit TabNavigation(ShellView* shell, QWidget* parent = nullptr);
    ~TabNavigation() override;

    // The state every other part reaches the open tabs through (null while no frame is shown).
    static TabNavigation* current();

    TabController& tabs() { return *tabs_; }
    void addTab(TabModel tab) { tabs_->addTab(std::move(tab)); }
    void removeTab(int index) { tabs_->removeTab(index); }
    void updateStartDate(const std::string& path, std::optional<DateTime> start, std::optional<std::uint32_t> color) {
        tabs_->updateStartDate(path, start, color);
    }
    bool isOffline() const { return offline_; }
    MainLayout* mainLayout() const { return layout_; }
    // The chip's close: a tab that would leave work under way asks first.
    QCoro::Task<void> closeTab(int index);
    // Closes the tab at once (no close warning) and ends the screens no tab shows any more.
    void closeTabNow(int index);

private:
    void rebuildStrip();
    // The screens of the branches no tab shows end with their last tab (their polls and
    // requests with them); the branch on screen stays.
    void releaseUntabbedBranches();
    void setOffline(bool offline);
    // The banner's text and the close-all button's tooltip in the interface language.
    void retranslate();

    std::unique_ptr<TabController> tabs_;
    QPointer<ShellView> shell_;
    QWidget* area_ = nullptr;
    MainLayout* layout_ = nullptr;
    QWidget* strip_;
    QHBoxLayout* stripRow_;
    QLabel* banner_;
    QWidget* closeAll_ = nullptr;
    bool offline_ = false;
};

// The signed-in frame: the toast column, the sidebar and the tab navigation around the shell.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(ShellView* shell, QWidget* parent = nullptr);
    ~HomeScreen() override;
    TabNavigation* navigation() const { return navigation_; }
    Sidebar* sideBar() const { return sideBar_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Sidebar* sideBar_ = nullptr;
    TabNavigation* navigation_ = nullptr;
    QPointer<ToastWidget> toast_;
};

} // namespace his
