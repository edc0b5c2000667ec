#pragma once

// The result confirmation screen's state: one page of the laboratory visits of a period (the
// tiles), the period's analysis lines by visit and by name (the patient × analysis matrix), the
// matrix's narrowing search, its sort and the cells marked for a retest or for confirmation.
// Created, it loads today's first page.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/lab/lab_records.h"
#include "core/lab/specimen.h"
#include "core/net/load_slot.h"

namespace his {

class DelayTimer;

// The matrix maps of one answer of the period's lines.
struct ConfirmationMatrixMaps {
    // The lines by lab visit id ("" for a missing id).
    std::map<std::string, std::vector<SpecimenDetail>> detailsByVisit;
    // One line per analysis name (the last of that name), the names in first-seen order.
    std::vector<std::pair<std::string, SpecimenDetail>> detailByName;
    std::map<std::string, int> countByName;

    // A later entry of the same visit id replaces the earlier one; every line counts.
    static ConfirmationMatrixMaps build(std::vector<SpecimenDetails> answer);
};

class LaboratoryConfirmationProvider : public QObject {
    Q_OBJECT
public:
    using VisitList = std::shared_ptr<std::vector<LabVisit>>;

    static constexpr int kPageSize = 16;
    static constexpr int kSearchDelayMs = 500;
    // The status names the matrix marks by.
    static constexpr const char* kConfirmedName = "баталгаажсан";
    static constexpr const char* kRetestName = "давтан шинжилгээ";

    explicit LaboratoryConfirmationProvider(QObject* parent = nullptr);
    ~LaboratoryConfirmationProvider() override;

    // The same list until the first search; from then on the matrix has a list of its own, the
    // visits its search text matches, after every reload too.
    const VisitList& visits() const { return visits_; }
    const VisitList& shownVisits() const { return shownVisits_; }
    const DateTime& periodStart() const { return periodStart_; }
    const DateTime& periodEnd() const { return periodEnd_; }
    const BaseFilter& visitFilter() const { return visitFilter_; }
    bool viewByMatrix() const { return viewByMatrix_; }
    const std::set<std::string>& chosenTypeIds() const { return chosenTypeIds_; }
    const std::map<std::string, std::vector<SpecimenDetail>>& detailsByVisit() const { return maps_.detailsByVisit; }
    const std::vector<std::pair<std::string, SpecimenDetail>>& detailByName() const { return maps_.detailByName; }
    const std::map<std::string, int>& countByName() const { return maps_.countByName; }
    int countOf(const std::string& name) const;
    const std::set<std::string>& retestKeys() const { return retestKeys_; }
    const std::set<std::string>& confirmKeys() const { return confirmKeys_; }
    const std::optional<std::string>& sortName() const { return sortName_; }
    bool sortAscending() const { return sortAscending_; }
    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }
    int totalCount() const { return totalCount_; }

    // Loads the current page of the period's visits (and, with the matrix on, the lines).
    QCoro::Task<void> fetchVisit();
    // Loads the period's lines of the chosen types and rebuilds the matrix maps.
    QCoro::Task<void> getVisitDetails();
    // The debounced matrix search.
    void search(const QString& text);
    void onChooseType(const std::vector<LabTestType>& types);
    // A new period starts at its first page.
    void onChangeDate(const DateTime& start, const DateTime& end);
    void onChangePage(int page);
    QCoro::Task<void> toggleViewByMatrix(std::optional<bool> value);

    // The cell's line: the visit's first line of that name; null when there is none.
    const SpecimenDetail* getSpecimenDetail(const std::string& visitId, const std::string& name) const;
    static std::string cellKey(const std::string& visitId, const SpecimenDetail& line);
    void sortByDetail(const std::string& name);
    void toggleAll();
    void toggleAllByVisitId(const std::string& visitId);
    void toggleConfirmed(const std::string& key);
    void toggleReTest(const std::string& key);
    void onTapDetail(const std::string& visitId, const SpecimenDetail* line);

    // Whether the visit's patient matches a search text (full name, register number or code,
    // any case); a visit without a patient never matches.
    static bool matches(const LabVisit& visit, const QString& text);
    // The matrix order of two results of one name: <0, 0 or >0.
    static int compareResults(const SpecimenDetail* a, const SpecimenDetail* b, bool ascending);

signals:
    void changed();

private:
    void runSearch();
    // The visits whose patient matches the text, in their order.
    VisitList matching(const QString& text) const;
    void notifyListeners() { emit changed(); }

    VisitList visits_;
    VisitList shownVisits_;
    DateTime periodStart_;
    DateTime periodEnd_;
    BaseFilter visitFilter_;
    QString searchText_;
    bool searched_ = false;  // a search has run: its text stands for every reload
    DelayTimer* searchTimer_;
    bool viewByMatrix_ = false;
    std::set<std::string> chosenTypeIds_;
    ConfirmationMatrixMaps maps_;
    std::set<std::string> retestKeys_;
    std::set<std::string> confirmKeys_;
    std::optional<std::string> sortName_;
    bool sortAscending_ = true;
    int currentPage_ = 0;
    int pageCount_ = 0;
    int totalCount_ = 0;
    LoadSlot visitLoad_{this};
    LoadSlot detailLoad_{this};
};

} // namespace his
