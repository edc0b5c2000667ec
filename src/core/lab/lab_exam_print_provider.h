#pragma once

// The result print list's state: one page of the laboratory visits created in a period, with the
// grid's filter. Created, it loads today's first page. Only the newest load fills the list; a
// failed load shows an error toast.

#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"

namespace his {

class LabExamPrintProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    explicit LabExamPrintProvider(QObject* parent = nullptr);

    const std::vector<LabVisit>& visits() const { return visits_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    const DateTime& periodStart() const { return periodStart_; }
    const DateTime& periodEnd() const { return periodEnd_; }
    const BaseFilter& visitFilter() const { return visitFilter_; }
    bool isLoading() const { return loading_; }

    // Loads the current page of the period: the period term, the sort by "dateChanged"
    // descending and the range of 16 from the current page are set on the filter first.
    QCoro::Task<void> fetchVisit();
    // Each keeps the page number and loads.
    void onChangeDate(const DateTime& start, const DateTime& end);
    void onChangePage(int page);
    // The grid's filter (with its header-search terms) becomes the visit filter.
    void onChangeFilter(const BaseFilter& filter);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }

    std::vector<LabVisit> visits_;
    int page_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    DateTime periodStart_;
    DateTime periodEnd_;
    BaseFilter visitFilter_;
    bool loading_ = false;
    LoadSlot visitLoad_{this};
};

} // namespace his
