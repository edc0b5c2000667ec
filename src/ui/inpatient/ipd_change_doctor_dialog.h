#pragma once

// A request to hand the patient of a stay to another attending doctor: the current doctor, the
// transfer day and the reason. The doctor who takes over is named by the receiving side.

#include "core/inpatient/ipd_patient_details_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppDatePicker;
class AppFormField;
class AppSolidButton;

class IPDChangeDoctorDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    IPDChangeDoctorDialog(QWidget* parent, Admission admission);

    IPDDoctorProvider& provider() { return provider_; }
    AppDatePicker* datePicker() const { return date_; }
    AppFormField* reasonField() const { return reason_; }
    AppSolidButton* sendButton() const { return send_; }

private:
    IPDDoctorProvider provider_;
    AppDatePicker* date_ = nullptr;
    AppFormField* reason_ = nullptr;
    AppSolidButton* send_ = nullptr;
};

} // namespace his
