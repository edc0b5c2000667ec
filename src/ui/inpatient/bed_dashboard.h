#pragma once

// The dashboard page of the bed screens: the period chooser, the five bed counters, the four
// bed-use indicators, the weekly and age-group charts and the recently admitted and discharged
// patients. A new ward builds the page, and its holder, again.

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <QWidget>

#include "core/directory/location.h"
#include "core/inpatient/bed_dashboard_provider.h"
#include "core/inpatient/inpatient_records.h"

class QLabel;

namespace his {

class AppSimpleCalendar;
class AppTable;
class BedFigureCard;
class BedOccupancyRateCard;
class HoverCard;
class InfoCard;
class RebuildHost;
struct AppTableMeta;

class BedDashboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCounterWidth = 200;
    static constexpr int kOccupancyHeight = 214;
    static constexpr int kChartHeight = 300;
    static constexpr int kTableHeight = 400;

    BedDashboard(BedListType type, std::optional<Location> ward, QWidget* parent = nullptr);
    ~BedDashboard() override;

    BedDashboardProvider& provider() { return provider_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    // In the order of kBedCounterKeys.
    InfoCard* counter(std::size_t index) const { return counters_.at(index); }
    // In the order of kBedIndicators; none for the occupancy, which has a card of its own.
    HoverCard* indicatorCard(BedIndicator indicator) const { return indicators_.at(static_cast<std::size_t>(indicator)); }
    BedOccupancyRateCard* occupancyCard() const { return occupancy_; }
    QWidget* ageGroupChart() const;
    AppTable* admittedTable() const { return admitted_; }
    AppTable* dischargedTable() const { return discharged_; }

private:
    QWidget* buildPeriodCard(QWidget* parent);
    QWidget* buildCounters(QWidget* parent);
    QWidget* buildIndicators(QWidget* parent);
    QWidget* buildCharts(QWidget* parent);
    QWidget* buildPatientTables(QWidget* parent);
    AppTable* patientTable(const char* titleKey, const char* name, QWidget* row);
    void render();

    BedDashboardProvider provider_;
    AppSimpleCalendar* calendar_ = nullptr;
    std::array<InfoCard*, kBedCounterKeys.size()> counters_{};
    std::array<HoverCard*, kBedIndicators.size()> indicators_{};
    std::array<BedFigureCard*, kBedIndicators.size()> figures_{};
    BedOccupancyRateCard* occupancy_ = nullptr;
    RebuildHost* ageChart_ = nullptr;
    int ageChartRevision_ = 0;
    std::vector<std::pair<QString, double>> shownAges_;
    AppTable* admitted_ = nullptr;
    AppTable* discharged_ = nullptr;
    QWidget* tables_ = nullptr;
};

} // namespace his
