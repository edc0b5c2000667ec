#pragma once

#include <map>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/lab/specimen.h"

namespace his {

// The laboratory's specimen work list: one page of the specimens created in a date range, its
// search filter, and who performed each step of each listed specimen. Created, it loads today's
// first page.
class LaboratoryProvider : public QObject {
    Q_OBJECT
public:
    // Specimen id → step type (such as "$collected") → the practitioner's record.
    using ProcessMap = std::map<std::string, std::map<std::string, Json>>;

    static constexpr int kPageSize = 16;

    explicit LaboratoryProvider(QObject* parent = nullptr);

    const std::vector<Specimen>& specimens() const { return specimens_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    int count() const { return kPageSize; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    bool isLoading() const { return isLoading_; }
    int listVersion() const { return listVersion_; }
    const BaseFilter& filter() const { return filter_; }
    const ProcessMap& processMap() const { return processMap_; }

    // Starts loading the current page; isLoading stays set until it has been handled.
    void fetch();
    // Loads the current page of the date range, then who performed its steps. A failed search
    // keeps the previous page. Only the newest load may fill the list.
    QCoro::Task<void> fetchProcess();
    // Rebuilds the process map of the listed specimens with one entity-map request; nothing is
    // asked when no step names a user.
    QCoro::Task<void> processSpecimen();

    // Shows the given specimens (a scan's finds) in place of the page: page 0, their number as the
    // total. Their process map fills when its reply comes, without a further notice.
    void setSpecimen(std::vector<Specimen> specimens);
    // The first listed specimen of that id takes the barcode and the list's version rises; nothing
    // is fetched. A specimen no longer listed changes nothing.
    void changeBarCode(const std::string& barcode, const Specimen& specimen);
    // The grid's callbacks and the period chooser's.
    void onChangePage(int page);
    // The grid's filter with its column searches; the page stays.
    void onChangeFilter(const BaseFilter& filter);
    void onChangeDate(const DateTime& start, const DateTime& end);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    // The date-range term, the sort by "dateChanged" descending and the page.
    void prepareFilter();

    std::vector<Specimen> specimens_;
    int page_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    DateTime startDate_;
    DateTime endDate_;
    bool isLoading_ = true;
    int listVersion_ = 0;
    BaseFilter filter_;
    ProcessMap processMap_;
    unsigned listGeneration_ = 0;
    unsigned processGeneration_ = 0;
};

} // namespace his
