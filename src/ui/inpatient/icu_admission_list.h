#pragma once

// The intensive-care unit's admitted stays ("/icu-admission-list") in one card, newest admission
// first, sixteen to a page. A double click opens the stay's details in a tab "ICU (name)"; the
// row menu moves the stay to another bed, asks a doctor change, transfers the patient on or
// discharges the stay. A refresh mark on the path searches again.

#include <memory>

#include <QCoroTask>
#include <QWidget>

#include "core/inpatient/icu_patient_list_provider.h"
#include "core/inpatient/inpatient_records.h"

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

class ICUAdmissionList : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/icu-admission-list";

    explicit ICUAdmissionList(QWidget* parent = nullptr);
    ~ICUAdmissionList() override;

    ICUPatientListProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }

    // The row actions.
    QCoro::Task<void> showTransferBedDialog(Admission admission);
    QCoro::Task<void> showAssignPractitionerDialog(Admission admission);
    QCoro::Task<void> showTransferWardDialog(Admission admission);
    QCoro::Task<void> showDischargeDialog(Admission admission);

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void showRows();

    ICUPatientListProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
