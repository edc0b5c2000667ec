/*
 * Builds one page with a period chooser and a grid whose rows come from holder_. The shared page
 * builder receives the grid as a factory, which reads gridMeta() anew for every grid it makes.
 */
#include "ui/billing/emd_patient_list.h"

#include "core/app/table/table_meta.h"
#include "ui/common/table/app_table.h"

namespace his {

EMdPatientList::EMdPatientList(QWidget* parent, EmdRepo* emdRepo) : QWidget(parent), holder_(emdRepo) {
    setObjectName(QStringLiteral("emdPatientList"));
    page_ = buildPeriodGridPage(this, holder_, QStringLiteral("emdPatientList"), kGridMinimumHeight,
                                [this](QWidget* parent) -> QWidget* {
                                    auto* grid = new AppTable(holder_.gridMeta(), {}, parent);
                                    grid->setObjectName(QStringLiteral("emdPatientListGrid"));
                                    return grid;
                                });
}

// Members die before the QWidget base deletes child widgets, so a grid left to the base would
// outlive holder_.
EMdPatientList::~EMdPatientList() {
    // The grid's callbacks reach the holder: the grid goes first.
    page_.dropGrid();
}

} // namespace his

#include "moc_emd_patient_list.cpp"
