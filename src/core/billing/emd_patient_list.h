#pragma once

// The state of the insured patient list ("/emd-patient-list"): the chosen period and the
// description of the grid of the insurance claim lines created in it, 16 rows a page, with the
// amounts summed, each line's status, and its audit history in the row menu. Every description
// carries a filter of its own, so a new period's grid keeps nothing of the old one's terms.

#include <memory>
#include <string>

#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"

namespace his {

class EmdRepo;
struct AppTableMeta;

class EmdPatientListState : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstRange = 100;
    static constexpr int kRowsPerPage = 16;
    static constexpr int kRowHeight = 34;
    static constexpr const char* kAuditPath = "emd/emdDiagnosis-audit/entity/audit";

    // Both ends of the period are now; `emdRepo` the insurance repository (EmdRepoImpl unless
    // given).
    explicit EmdPatientListState(EmdRepo* emdRepo = nullptr, QObject* parent = nullptr);

    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    // "yyyy-MM-dd 00:00:00 - yyyy-MM-dd 23:59:59" over the period's whole days.
    const std::string& filterValue() const { return filterValue_; }
    // A new filter: one "dateCreated" "BET" term over the period, 100 rows of page 0, the newest
    // first.
    BaseFilter initialFilter() const;
    // A new grid description over a new initialFilter.
    std::shared_ptr<AppTableMeta> gridMeta() const;

    // A chosen period.
    void onChangeDateValue(const DateTime& start, const DateTime& end);

signals:
    void changed();

private:
    EmdRepo& emdRepo_;
    DateTime startDate_;
    DateTime endDate_;
    std::string filterValue_;
};

} // namespace his
