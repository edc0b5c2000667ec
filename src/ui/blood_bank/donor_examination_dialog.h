#pragma once

// The donor examination form: the donor's patient read only, then the examination (visit type,
// haemoglobin, temperature, weight, pressures, the quantity to draw and its unit, the cancel
// reason, doctor and nurse, signatures, note). Save hands the examination to `onSave`; a new
// examination also offers Cancel_donation, which hands it over marked cancelled to `onCancel`.

#include <functional>
#include <optional>

#include <QCoroTask>
#include <QPointer>

#include "core/blood_bank/donor_examination_form.h"
#include "core/blood_bank/donor_records.h"
#include "ui/blood_bank/blood_bank_form_dialog.h"
#include "ui/common/json_form/form_description.h"

namespace his {

class AppFormGenerator;
class AppSolidButton;

// Stores the examination; true once it was stored.
using SaveExamination = std::function<QCoro::Task<bool>(BloodDonorExamination examination)>;

class DonorExaminationDialog : public BloodBankFormDialog {
    Q_OBJECT
public:
    DonorExaminationDialog(QWidget* parent, BloodDonor donor, std::optional<BloodDonorExamination> examination,
                           SaveExamination onSave, SaveExamination onCancel = {});

    BloodDonorExaminationDetailsProvider& provider() { return provider_; }
    AppFormGenerator* patientForm() const { return patientForm_; }
    AppFormGenerator* examinationForm() const { return examinationForm_; }
    AppSolidButton* saveButton() const { return save_; }
    AppSolidButton* cancelDonationButton() const { return cancel_; }

    // True once the examination was stored.
    static QCoro::Task<bool> open(QWidget* parent, BloodDonor donor, std::optional<BloodDonorExamination> examination,
                                  SaveExamination onSave, SaveExamination onCancel = {});

protected:
    void showEvent(QShowEvent* event) override;

private:
    void optionsArrived();

    BloodDonorExaminationDetailsProvider provider_;
    FormDescriptions examinationFields_;
    FormDescriptionPtr visitType_;
    AppFormGenerator* patientForm_ = nullptr;
    AppFormGenerator* examinationForm_ = nullptr;
    AppSolidButton* save_ = nullptr;
    AppSolidButton* cancel_ = nullptr;
};

} // namespace his
