#pragma once

// The laboratory settings screen ("/lab/labAdmin"): a scrollable tab bar on a white band over a
// stack of the ten catalogue views, changed only through the bar. The content is built anew, to
// its first pages, when the frame marks the screen's path for refresh while it is current; the
// chosen tab is the screen's and survives that.

#include <vector>

#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QWidget>

#include "core/lab/lab_settings_provider.h"

class QStackedWidget;
class QTabBar;

namespace his {

class RebuildHost;

class LabAdminScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/lab/labAdmin";

    explicit LabAdminScreen(QWidget* parent = nullptr);
    ~LabAdminScreen() override;

    const LabSettingsProvider& provider() const { return provider_; }
    int reloadCounter() const { return reload_; }
    int currentTab() const { return tab_; }
    QTabBar* tabBar() const { return tabs_; }
    QStackedWidget* pages() const { return pages_; }
    // The catalogue view at a position (0 to 9), without its card.
    QWidget* view(int position) const;
    // Builds the content anew.
    void reload();

private:
    QWidget* buildContent(QWidget* parent);

    LabSettingsProvider provider_;
    int reload_ = 0;
    int tab_ = 0;
    RebuildHost* host_ = nullptr;
    QPointer<QTabBar> tabs_;
    QPointer<QStackedWidget> pages_;
    std::vector<QPointer<QWidget>> views_;
};

} // namespace his
