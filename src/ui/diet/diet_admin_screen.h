#pragma once

// The diet settings screen ("/diet/dietSettings"): a tab bar over three cards, each holding one
// catalogue table (food items, food categories, feeding types), changed only through the bar.

#include <array>

#include <QPointer>
#include <QWidget>

#include "core/diet/diet_settings_state.h"

class QStackedWidget;
class QTabBar;

namespace his {

class DietAdminScreen : public QWidget {
    Q_OBJECT
public:
    explicit DietAdminScreen(QWidget* parent = nullptr);

    const DietSettingsProvider& provider() const { return provider_; }
    QTabBar* tabBar() const { return tabs_; }
    QStackedWidget* pages() const { return pages_; }
    // The table at a position (0 food, 1 categories, 2 feeding types), without its card.
    QWidget* view(int position) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    DietSettingsProvider provider_;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::array<QPointer<QWidget>, 3> views_;
};

} // namespace his
