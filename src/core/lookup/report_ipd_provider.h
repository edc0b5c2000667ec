#pragma once

// The inpatient report of a period: the admissions whose admission day falls in the period,
// optionally of one ward, 16 to a page, newest first, searched from the grid's header; each
// visit's newest insurance claim line is looked up afterwards.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"
#include "core/orders/emd_records.h"

namespace his {

class ReportIpdProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    // Today as the period; starts the first load.
    explicit ReportIpdProvider(QObject* parent = nullptr);

    int page() const { return page_; }
    int totalCount() const { return totalCount_; }
    int pageCount() const;
    bool loading() const { return loading_; }
    const std::vector<Admission>& rows() const { return rows_; }
    const DateTime& start() const { return start_; }
    const DateTime& end() const { return end_; }
    const std::optional<std::string>& wardId() const { return wardId_; }
    // The last search body: the header's terms with the period, the ward, the sort and the page.
    const BaseFilter& filter() const { return filter_; }
    // Visit id → its newest claim line.
    const std::map<std::string, EmdDiagnosis>& claims() const { return claims_; }
    const EmdDiagnosis* claimOf(const Admission& admission) const;

    // A reload of the current page; a newer reload drops this one's replies. Never throws.
    QCoro::Task<void> fetch();
    void onChangePage(int page);
    // A new period starts at page 0; the header's terms stay.
    void onChangeDate(DateTime start, DateTime end);
    // None clears the ward; back to page 0.
    void onChooseWard(std::optional<std::string> id);
    // The grid's header search becomes the search body; back to page 0.
    void onChangeFilter(BaseFilter filter);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    void startFetch();
    void prepareFilter();
    QCoro::Task<void> searchAdmission(LoadSlot::Ticket ticket);
    QCoro::Task<void> searchEmdDiagnoses(LoadSlot::Ticket ticket);

    int page_ = 0;
    int totalCount_ = 0;
    bool loading_ = false;
    std::vector<Admission> rows_;
    DateTime start_;
    DateTime end_;
    std::optional<std::string> wardId_;
    BaseFilter filter_;
    std::map<std::string, EmdDiagnosis> claims_;
    LoadSlot run_{this};
};

} // namespace his
