#pragma once

// The prescription list ("/pharmacy-prescriptions"): the period chooser over the grid of the
// prescriptions created in it, 16 a page. A new period builds a new grid, which loads from its
// first page. A double click opens the prescription's details; a row's "Print" prints its forms.

#include <QWidget>

#include "core/pharmacy/pharmacy_prescriptions_state.h"
#include "ui/billing/period_grid_page.h"

namespace his {

class PharmacyPrescriptionsScreen : public QWidget {
    Q_OBJECT
public:
    // Sixteen rows with the header, the header search and the pager in view.
    static constexpr int kGridMinimumHeight = 700;

    explicit PharmacyPrescriptionsScreen(QWidget* parent = nullptr);
    ~PharmacyPrescriptionsScreen() override;

    PharmacyPrescriptionsState& holder() { return holder_; }
    AppTable* table() const { return page_.table(); }
    AppSimpleCalendar* calendar() const { return page_.calendar; }

private:
    QWidget* buildGrid(QWidget* parent);

    PharmacyPrescriptionsState holder_;
    PeriodGridPage page_;
};

} // namespace his
