#pragma once

// A donor's details, read only: the patient's personal information and clinical details in two
// forms of three fields a row. A donor without a patient shows empty fields.

#include <QCoroTask>

#include "core/blood_bank/donor_records.h"
// The dialog frame's inline body() needs the layout class whole.
#include <QVBoxLayout>

#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppFormGenerator;

class DonorDetailsDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    DonorDetailsDialog(QWidget* parent, const BloodDonor& donor);

    AppFormGenerator* personalForm() const { return personal_; }
    AppFormGenerator* clinicalForm() const { return clinical_; }

    static QCoro::Task<void> open(QWidget* parent, const BloodDonor& donor);

protected:
    // The body takes its content in once the styles are applied.
    void showEvent(QShowEvent* event) override;

private:
    AppFormGenerator* personal_ = nullptr;
    AppFormGenerator* clinical_ = nullptr;
};

} // namespace his
