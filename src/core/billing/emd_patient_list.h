#pragma once

// The state of the insured patient list ("/emd-patient-list"): the chosen period and the
// description of the grid of the insurance claim lines created in it, 16 rows a page, with the
// amounts summed, each line's status, and its audit history in the row menu. Every description
// carries a filter of its own, so a new period's grid keeps nothing of the old one's terms.

#include <memory>

#include "core/base/base_filter.h"
#include "core/billing/billing_period.h"

namespace his {

class EmdRepo;
struct AppTableMeta;

class EmdPatientListState : public BillingPeriod {
    Q_OBJECT
public:
    static constexpr int kFirstRange = 100;
    static constexpr int kRowsPerPage = 16;
    static constexpr int kRowHeight = 34;
    static constexpr const char* kAuditPath = "emd/emdDiagnosis-audit/entity/audit";

    // Both ends of the period are now; `emdRepo` the insurance repository (EmdRepoImpl unless
    // given).
    explicit EmdPatientListState(EmdRepo* emdRepo = nullptr, QObject* parent = nullptr);

    // A new filter: one "dateCreated" "BET" term over the period, 100 rows of page 0, the newest
    // first.
    BaseFilter initialFilter() const;
    // A new grid description over a new initialFilter.
    std::shared_ptr<AppTableMeta> gridMeta() const;

private:
    EmdRepo& emdRepo_;
};

} // namespace his
