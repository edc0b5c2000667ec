#include "ui/billing/emd_patient_list.h"

#include "core/app/table/table_meta.h"
#include "ui/common/rebuild_host.h"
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

EMdPatientList::~EMdPatientList() {
    // The grid's fetch reaches the holder's repository: the grid goes first.
    delete page_.gridHost;
    page_.gridHost = nullptr;
}

} // namespace his

#include "moc_emd_patient_list.cpp"
