#pragma once

// The insured patient list ("/emd-patient-list"): the period chooser over the grid of the
// insurance claim lines created in the period, with their amounts summed, their status and their
// audit history in the row menu. A new period builds a new grid, which loads from its first page.

#include <string>

#include <QWidget>

#include "core/billing/emd_patient_list.h"

namespace his {

class AppSimpleCalendar;
class AppTable;
class EmdRepo;
class RebuildHost;

class EMdPatientList : public QWidget {
    Q_OBJECT
public:
    // Sixteen rows with the header, the header search, the summary and the pager in view.
    static constexpr int kGridMinimumHeight = 720;

    // `emdRepo` the insurance repository (EmdRepoImpl unless given).
    explicit EMdPatientList(QWidget* parent = nullptr, EmdRepo* emdRepo = nullptr);
    ~EMdPatientList() override;

    EmdPatientListState& holder() { return holder_; }
    AppTable* table() const;
    AppSimpleCalendar* calendar() const { return calendar_; }

private:
    QWidget* buildGrid(QWidget* parent);
    void render();

    EmdPatientListState holder_;
    // The period value of the grid shown; another one builds a new grid.
    std::string gridKey_;
    int revision_ = 0;
    AppSimpleCalendar* calendar_ = nullptr;
    RebuildHost* host_ = nullptr;
};

} // namespace his
