#pragma once

// The blood-bank dashboard's state ("/blood-bank-dashboard"): the order counts by status, the
// chart of one component by blood group, the stock table of every component by the eight groups
// and the five newest orders. The five loads start at once when the holder is made, each filling
// its own part; a failed one leaves its part as it was. Only the chart's component changes later.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/blood_bank_dashboard_records.h"
#include "core/blood_bank/blood_order.h"
#include "core/net/load_slot.h"
#include "core/templates/template_bodies.h"

namespace his {

class DivavEduvDashboardProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kRecentOrders = 5;
    static constexpr std::int64_t kPeriodSeconds = 2592000;  // 30 days
    static constexpr const char* kFirstComponent = "WHOLE";

    enum class Part { enums, recentOrders, stock, orderCounts, chart };
    enum class PartState { loading, ready, failed };

    // The period ends at the clock's now; with load false nothing is sent.
    explicit DivavEduvDashboardProvider(QObject* parent = nullptr, bool load = true);

    const std::vector<BloodOrder>& recentOrders() const { return recentOrders_; }
    const std::vector<BloodStockConvertToTable>& stockRows() const { return stockRows_; }
    const std::vector<DashCount>& orderCounts() const { return orderCounts_; }
    const std::vector<ChartData>& chartPoints() const { return chartPoints_; }
    const Enums& enums() const { return enums_; }
    const StartEndDateBody& period() const { return period_; }
    // The component the chart's points belong to.
    const std::string& chartComponent() const { return chartComponent_; }
    // The component the dropdown shows: the one being loaded, else the chart's.
    const std::string& selectedComponent() const { return pending_ ? *pending_ : chartComponent_; }
    // The chart's option list, the server's component codes.
    std::vector<QString> componentOptions() const;
    PartState state(Part part) const { return states_[std::size_t(part)]; }

    QCoro::Task<void> getEnums();
    QCoro::Task<void> getBloodOrder();
    QCoro::Task<void> getBloodStockCount();
    QCoro::Task<void> searchBloodOrderDash();
    // Loads the chart of the component; only the newest request fills it, and a failed one keeps
    // the chart (and its component) shown before.
    QCoro::Task<void> searchBloodCompCount(std::string componentType);

    // The recent orders' search: no condition, the newest five.
    static BaseFilter recentOrdersFilter();

signals:
    void changed();

private:
    void finish(Part part, bool ok);

    std::vector<BloodOrder> recentOrders_;
    std::vector<BloodStockConvertToTable> stockRows_;
    std::vector<DashCount> orderCounts_;
    std::vector<ChartData> chartPoints_;
    Enums enums_;
    StartEndDateBody period_;
    std::string chartComponent_ = kFirstComponent;
    std::optional<std::string> pending_;
    std::array<PartState, 5> states_{};
    LoadSlot enumsLoad_{this};
    LoadSlot ordersLoad_{this};
    LoadSlot stockLoad_{this};
    LoadSlot countsLoad_{this};
    LoadSlot chartLoad_{this};
};

} // namespace his
