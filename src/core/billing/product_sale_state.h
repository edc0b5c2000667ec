#pragma once

// The state of the product sales ("/sales"): the chosen period and the description of the grid of
// the outpatient product lines created in it, newest first, 16 to a page, each with its "Print"
// button. The grid is named by the period's start written out in full: a new start makes a new
// grid with a new filter, a period that keeps its start keeps the grid and its filter.

#include <functional>
#include <memory>
#include <string>

#include "core/base/base_filter.h"
#include "core/billing/billing_period.h"

namespace his {

struct AppTableMeta;
struct OrderDetails;

class ProductSaleState : public BillingPeriod {
    Q_OBJECT
public:
    static constexpr int kFirstRange = 100;
    static constexpr int kRowsPerPage = 16;
    static constexpr int kRowHeight = 34;

    // Both ends of the period are now.
    explicit ProductSaleState(QObject* parent = nullptr);

    // The period's start as ISO-8601 text.
    std::string gridKey() const override;

    // A new filter, terms in this order: "serviceBaseType" "EQ" "OUTPATIENT", "productType" "EQ"
    // "product" (obj "appointmentService"), "dateCreated" "BET" over the period; 100 rows of page 0,
    // the newest first.
    BaseFilter initialFilter() const;
    // A new grid description over a new initialFilter; every row's "Print" calls `print`.
    std::shared_ptr<AppTableMeta> gridMeta(std::function<void(const OrderDetails&)> print) const;
};

} // namespace his
