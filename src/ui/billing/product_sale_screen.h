#pragma once

// The product sales ("/sales"): the period chooser with "Create" (a new visit) over the grid of
// the outpatient product lines of the period, each with "Print", which asks the patient-type
// dialog and prints the hearing-aid handover form. A new start of the period builds a new grid.

#include <QWidget>

#include "core/billing/product_sale_state.h"
#include "ui/billing/period_grid_page.h"

namespace his {

class AppSolidButton;

class ProductSaleScreen : public QWidget {
    Q_OBJECT
public:
    // Sixteen rows with the header, the header search and the pager in view.
    static constexpr int kGridMinimumHeight = 700;

    explicit ProductSaleScreen(QWidget* parent = nullptr);
    ~ProductSaleScreen() override;

    ProductSaleState& holder() { return holder_; }
    AppTable* table() const { return page_.table(); }
    AppSimpleCalendar* calendar() const { return page_.calendar; }
    AppSolidButton* createButton() const { return create_; }

private:
    ProductSaleState holder_;
    AppSolidButton* create_ = nullptr;
    PeriodGridPage page_;
};

} // namespace his
