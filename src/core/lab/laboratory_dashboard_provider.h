#pragma once

// The laboratory dashboard's day: the specimen counts by type and by priority and the order
// counts by service, each with its pie points. A step of the day asks the three counts again,
// one after another; a newer step drops what the older one still gets.

#include <optional>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/base/value_label_items.h"
#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"

namespace his {

class LaboratoryDashboardProvider : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kSecondsPerDay = 86400;

    // Starts the counts of today at once.
    explicit LaboratoryDashboardProvider(QObject* parent = nullptr);

    // The day shown; the clock is read the first time it is asked for.
    const DateTime& currentDate() const;
    bool isLoading() const { return isLoading_; }
    const ListResponse<LabDashboardType>& typeCounts() const { return typeCounts_; }
    const ListResponse<LabDashboardPriority>& priorityCounts() const { return priorityCounts_; }
    const ListResponse<LabDashboardService>& serviceCounts() const { return serviceCounts_; }
    // One point per row: x and y the count (0 when absent), the label as text.
    const std::vector<ChartData>& typeChart() const { return typeChart_; }
    const std::vector<ChartData>& priorityChart() const { return priorityChart_; }
    const std::vector<ChartData>& serviceChart() const { return serviceChart_; }

    // Exactly one day on or back, then the day's counts.
    void addDate();
    void subtractDate();
    // The type, priority and service counts of the day shown, one after another.
    QCoro::Task<void> onChangeDate();

    // {"date": "yyyy-MM-dd"} of the day.
    static Json requestBody(const DateTime& day);

signals:
    void changed();

private:
    QCoro::Task<void> getDashboardTypeStats(LoadSlot::Ticket ticket, DateTime day);
    QCoro::Task<void> getDashboardTypePriority(LoadSlot::Ticket ticket, DateTime day);
    QCoro::Task<void> getDashboardTypeService(LoadSlot::Ticket ticket, DateTime day);
    void answered();

    mutable std::optional<DateTime> currentDate_;
    bool isLoading_ = true;
    ListResponse<LabDashboardType> typeCounts_;
    ListResponse<LabDashboardPriority> priorityCounts_;
    ListResponse<LabDashboardService> serviceCounts_;
    std::vector<ChartData> typeChart_;
    std::vector<ChartData> priorityChart_;
    std::vector<ChartData> serviceChart_;
    LoadSlot load_{this};
};

} // namespace his
