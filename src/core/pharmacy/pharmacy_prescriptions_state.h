#pragma once

// The prescription list ("/pharmacy-prescriptions"): the chosen period and the description of the
// grid of the prescriptions created in it, 16 a page in the server's order, whose lines carry
// their ERP drugs. The grid is keyed by the period's "BET" text: each description carries a
// filter of its own, so a new period's grid starts from its first page with the new term.
// It reads only.

#include <memory>

#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "core/billing/billing_period.h"

namespace his {

struct Prescription;

class PharmacyPrescriptionsState : public BillingPeriod {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 16;
    static constexpr int kRowHeight = 34;

    explicit PharmacyPrescriptionsState(QObject* parent = nullptr);

    // A new filter: the one term "dateCreated" "BET" over the period, no sort.
    BaseFilter initialFilter() const;
    // A new grid description over a new initialFilter, fetching through the prescription search.
    std::shared_ptr<AppTableMeta> gridMeta() const;
};

// The details dialog's grid of a prescription's lines: every line at once, 16 a page on the
// pager, the number of lines as the total.
std::shared_ptr<AppTableMeta> prescriptionLinesMeta(const Prescription& prescription);
TableRows prescriptionLineRows(const Prescription& prescription);

} // namespace his
