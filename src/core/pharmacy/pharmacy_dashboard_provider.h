#pragma once

// The pharmacy dashboard ("/pharmacy-dashboard"): the ward choice, the ERP's number of products,
// the lots by how soon they expire, the reorder rules 16 a page, the most prescribed drugs and the
// sample drug chart. Every load starts once, when the holder is made, none waiting for another;
// each stores its own part and notifies. A failed part is marked failed and left empty (counts
// 0); the other parts go on. Nothing reloads by itself; only a page change of the reorder rules
// asks again.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/odoo_filter.h"
#include "core/base/value_label_items.h"
#include "core/erp/odoo_records.h"
#include "core/net/load_slot.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

// The expiry cards, each counting the lots whose expiration date falls in its window.
enum class ExpiryWindow { expired, underAMonth, underTwoMonths, underThreeMonths };

// The ERP search that counts the lots of a window, `now` the moment it starts: expired is before
// now; the others from now plus 0, 30, 60 days up to (not including) now plus 30, 60, 90 days.
// Dates go as the ERP keeps them, "yyyy-MM-dd HH:mm:ss" in UTC; one record is asked for, the
// count comes from "length".
BaseOdooFilter lotExpiryFilter(ExpiryWindow window, const DateTime& now);

class PharmacyDashboardProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kOrderPointsPerPage = 16;
    // The expiry cards count "stock.lot" records by "expiration_date". Until the ERP side confirms
    // that lot model, this one switch leaves the cards (and their searches) out.
    static constexpr bool kCountsLotExpiry = true;

    // The parts of the page that load.
    enum class Part { wards, totalDrugs, expiry, orderPoints, mostPrescribed };
    enum class PartState { loading, ready, failed };

    // Starts every load.
    explicit PharmacyDashboardProvider(QObject* parent = nullptr);

    // "All" first, then the wards in the server's order.
    const std::vector<DropdownItem>& wards() const { return wards_; }
    const QString& selectedWard() const { return selectedWard_; }
    std::int64_t totalDrugCount() const { return totalDrugCount_; }
    std::int64_t expiryCount(ExpiryWindow window) const { return expiryCounts_[std::size_t(window)]; }
    const std::vector<StockWarehouseOrderPoint>& orderPoints() const { return orderPoints_; }
    int orderPointTotalCount() const { return orderPointTotalCount_; }
    int orderPointPageCount() const { return orderPointPageCount_; }
    int orderPointPage() const { return orderPointPage_; }
    const std::vector<PharmacyDashboardMostPrescribedDrug>& mostPrescribedDrugs() const { return mostPrescribed_; }
    const std::vector<ChartData>& chartData() const { return chartData_; }
    PartState state(Part part) const { return states_[std::size_t(part)]; }

    // The ward shown by the choice; it filters nothing.
    void onChangeWard(std::optional<QString> ward);
    // Loads that page of the reorder rules; the latest page asked for wins.
    void onChangeOrderPointPage(int page);

    QCoro::Task<void> searchWard();
    QCoro::Task<void> getTotalDrugCount();
    QCoro::Task<void> getCounts(ExpiryWindow window);
    QCoro::Task<void> searchStockOrderPoint();
    QCoro::Task<void> getMostPrescribedDrugs();

signals:
    void changed();

private:
    void finish(Part part, bool ok);

    std::vector<DropdownItem> wards_;
    QString selectedWard_ = QStringLiteral("all");
    std::int64_t totalDrugCount_ = 0;
    std::array<std::int64_t, 4> expiryCounts_{};
    std::vector<StockWarehouseOrderPoint> orderPoints_;
    int orderPointTotalCount_ = 0;
    int orderPointPageCount_ = 0;
    int orderPointPage_ = 0;
    std::vector<PharmacyDashboardMostPrescribedDrug> mostPrescribed_;
    std::vector<ChartData> chartData_;
    std::array<PartState, 5> states_{};
    int expiryDone_ = 0;
    bool expiryFailed_ = false;
    LoadSlot wardLoad_{this};
    LoadSlot totalLoad_{this};
    std::array<LoadSlot, 4> expiryLoads_{LoadSlot(this), LoadSlot(this), LoadSlot(this), LoadSlot(this)};
    LoadSlot orderPointLoad_{this};
    LoadSlot mostPrescribedLoad_{this};
};

} // namespace his
