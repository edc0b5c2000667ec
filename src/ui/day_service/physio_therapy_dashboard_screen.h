#pragma once

// The physiotherapy dashboard ("/physio-therapy-dashboard"): a day stepper, the two ward tabs,
// three number cards and the grid of the day's patients. Nothing feeds the numbers or the grid
// yet: the cards show sample numbers drawn at each switch of tab, the screen says they are
// samples, and the grid is empty.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <QTabBar>
#include <QWidget>

#include "core/base/date_time.h"
#include "core/day_service/physio_therapy_providers.h"
#include "ui/common/app_widgets.h"

class QLabel;

namespace his {

class AppTable;
class DateChange;
class InfoCard;
struct AppTableMeta;

// A card with a title (a translation key) over a day stepper; each step hands the callback the
// shown day less or plus 24 hours.
class PhysioTherapyDateFilter : public AppCard {
    Q_OBJECT
public:
    PhysioTherapyDateFilter(const char* titleKey, const DateTime& date, std::function<void(const DateTime&)> onChange,
                            QWidget* parent = nullptr);
    void setDate(const DateTime& date);
    DateChange* dateChange() const { return change_; }

private:
    void step(std::int64_t seconds);

    DateTime date_;
    std::function<void(const DateTime&)> onChange_;
    DateChange* change_;
};

// The dashboard's two ward tabs, Rehabilitation and Traditional Medicine; a tap hands the
// callback the tab's index.
class PhysioTherapyTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit PhysioTherapyTabBar(std::function<void(int index)> onTap, QWidget* parent = nullptr);
};

class PhysioTherapyDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 10;
    static constexpr int kGridHeight = 420;

    explicit PhysioTherapyDashboardScreen(QWidget* parent = nullptr);
    ~PhysioTherapyDashboardScreen() override;

    PhysioTherapDashboardProvider& provider() { return provider_; }
    PhysioTherapyDateFilter* dateFilter() const { return dateFilter_; }
    PhysioTherapyTabBar* tabBar() const { return tabs_; }
    InfoCard* card(int index) const { return cards_.at(std::size_t(index)); }
    AppTable* table() const { return table_; }

private:
    std::shared_ptr<AppTableMeta> tableMeta() const;
    QWidget* buildCards(QWidget* parent);
    void render();

    PhysioTherapDashboardProvider provider_;
    PhysioTherapyDateFilter* dateFilter_ = nullptr;
    PhysioTherapyTabBar* tabs_ = nullptr;
    std::array<InfoCard*, 3> cards_{};
    AppTable* table_ = nullptr;
};

} // namespace his
