#pragma once

// The insured patient list ("/emd-patient-list"): the period chooser over the grid of the
// insurance claim lines created in the period, with their amounts summed, their status and their
// audit history in the row menu. A new period builds a new grid, which loads from its first page.

#include <QWidget>

#include "core/billing/emd_patient_list.h"
#include "ui/billing/period_grid_page.h"

namespace his {

class EmdRepo;

class EMdPatientList : public QWidget {
    Q_OBJECT
public:
    // Sixteen rows with the header, the header search, the summary and the pager in view.
    static constexpr int kGridMinimumHeight = 720;

    // `emdRepo` the insurance repository (EmdRepoImpl unless given).
    explicit EMdPatientList(QWidget* parent = nullptr, EmdRepo* emdRepo = nullptr);
    ~EMdPatientList() override;

    EmdPatientListState& holder() { return holder_; }
    AppTable* table() const { return page_.table(); }
    AppSimpleCalendar* calendar() const { return page_.calendar; }

private:
    EmdPatientListState holder_;
    PeriodGridPage page_;
};

} // namespace his
