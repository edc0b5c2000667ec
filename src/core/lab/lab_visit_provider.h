#pragma once

// The laboratory's visit list: one page of the visits with laboratory orders created in a period,
// narrowed to the patients a search text finds, and the orders of the listed visits grouped by
// test type. Created, it loads today's first page.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/string_extensions.h"
#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"

namespace his {

class DelayTimer;

// The orders of one visit by test-type name, the names in the order of their first order.
using LabOrderGroups = std::vector<std::pair<std::string, std::vector<LabMainOrder>>>;

class LabVisitProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;
    static constexpr int kSearchDelayMs = 300;

    explicit LabVisitProvider(QObject* parent = nullptr);
    ~LabVisitProvider() override;

    const QString& searchText() const { return searchText_; }
    // A changed text starts the debounced patient search and drops the patients of the last one.
    void setSearchText(const QString& text);

    const std::vector<LabVisit>& visits() const { return visits_; }
    int pageCount() const { return pageCount_; }
    int currentPage() const { return currentPage_; }
    int totalCount() const { return totalCount_; }
    int pageSize() const { return kPageSize; }
    const std::map<std::string, LabOrderGroups>& orderGroups() const { return orderGroups_; }
    // The groups of a listed row (by its id); empty when it has none.
    LabOrderGroups groupsOf(const LabVisit& visit) const;
    const DateTime& periodStart() const { return periodStart_; }
    const DateTime& periodEnd() const { return periodEnd_; }
    bool isLoading() const { return loading_; }
    bool isSearching() const { return searching_; }

    // Reloads the current page for the patients of the standing search, if any.
    void fetch();
    // Loads a page of visits (narrowed to these patients when any are given), then their orders.
    QCoro::Task<void> fetchVisit(std::vector<std::string> patientIds);
    QCoro::Task<void> searchOrders();
    // The debounced search by patient.
    void searchListener(const QString& text);
    void onChangePage(int page);
    void onChangeDate(const DateTime& start, const DateTime& end);

    // The chip colour of one group of orders.
    static Argb getColor(const std::vector<LabMainOrder>& orders);

signals:
    void changed();

private:
    QCoro::Task<void> searchPatients(QString text);
    void notifyListeners() { emit changed(); }

    QString searchText_;
    std::vector<LabVisit> visits_;
    int pageCount_ = 0;
    int currentPage_ = 0;
    int totalCount_ = 0;
    std::map<std::string, LabOrderGroups> orderGroups_;
    DateTime periodStart_;
    DateTime periodEnd_;
    bool loading_ = true;
    bool searching_ = false;
    // The patients the standing search text found; none while no search narrows the list.
    std::optional<std::vector<std::string>> foundPatients_;
    DelayTimer* debounce_;
    LoadSlot visitLoad_{this};
    LoadSlot orderLoad_{this};
    LoadSlot patientLoad_{this};
};

} // namespace his
