#pragma once

// The reception desk's list of visits of a chosen period, 16 to a page, newest first. After each
// page the rows are enriched in place with their insurance claim lines and their ERP sale orders;
// a page replaced meanwhile takes nothing of an earlier page's enrichment.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/net/load_slot.h"
#include "core/reception/visit.h"

namespace his {

// Where a visit opens: its detail at "/visitDetail?visitId=<id>", titled with the patient's
// full name ("" without a patient).
struct ReceptionVisitTab {
    std::string title;
    std::string path;
};
ReceptionVisitTab receptionVisitTab(const Visit& visit);

class ReceptionProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 16;

    // Loads today's first page at once.
    explicit ReceptionProvider(QObject* parent = nullptr);

    const std::vector<Visit>& visits() const { return visits_; }
    int totalPage() const { return totalPage_; }
    int page() const { return page_; }
    int totalCount() const { return totalCount_; }
    int count() const { return kCount; }
    const BaseFilter& searchBody() const { return searchBody_; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    const std::string& dateFilter() const { return dateFilter_; }
    // The page's search or one of its enrichments is under way.
    bool isLoading() const { return searching_ || claimsLoading_ || ordersLoading_; }
    bool isSearching() const { return searching_; }

    // The period chooser: the page stays.
    void onChangeDate(const DateTime& start, const DateTime& end);
    void onChangePage(int page);
    // The grid's header search: kept, back to the first page.
    void setSearchBody(const BaseFilter& filter);

    // Empties the rows, then asks for the page of the period; a failed search leaves them empty.
    QCoro::Task<void> searchVisit();
    // The claim lines of the rows' visits ("id" "eq" the ids); each goes to the first row of its id.
    QCoro::Task<void> searchEmdDiagnoses();
    // The sale orders named by the rows' order references; each goes to the first row naming it.
    QCoro::Task<void> searchSaleOrder();

    // Opens the visit's detail; a visit without an order reference cannot be opened.
    void onNavigate(const Visit& visit);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }

    std::vector<Visit> visits_;
    int totalPage_ = 0;
    int page_ = 0;
    int totalCount_ = 0;
    BaseFilter searchBody_;
    DateTime startDate_;
    DateTime endDate_;
    std::string dateFilter_;
    bool searching_ = false;
    bool claimsLoading_ = false;
    bool ordersLoading_ = false;
    LoadSlot visitSlot_{this};
    LoadSlot claimSlot_{this};
    LoadSlot orderSlot_{this};
};

} // namespace his
