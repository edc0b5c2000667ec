#pragma once

// The request dialog ("Create_blood_request" in every mode): the "For_reserve" switch, the
// patient form (hidden for the reserve), the order and the two hospitals. A line under the forms
// names Component type, Country and the undelivered volume's unit as not stored, since the
// request cannot carry them yet. Save waits for the server: the dialog closes once the request is stored and
// `onDone` runs; a refusal keeps the dialog and what was typed.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QCoroTask>

#include "core/blood_bank/blood_request.h"
#include "core/blood_bank/blood_request_details_provider.h"
#include "core/store/app_enums.h"
#include "ui/blood_bank/blood_bank_form_dialog.h"
#include "ui/common/json_form/form_description.h"

namespace his {

class AppFormGenerator;
class AppSolidButton;
class AppSwitch;

class BloodRequestDialog : public BloodBankFormDialog {
    Q_OBJECT
public:
    BloodRequestDialog(QWidget* parent, DialogType mode, std::optional<BloodRequest> request, std::function<void()> onDone);

    BloodRequestDetailsProvider& provider() { return provider_; }
    AppSwitch* reserveSwitch() const { return reserveSwitch_; }
    AppFormGenerator* patientForm() const { return patientForm_; }
    AppFormGenerator* reserveForm() const { return reserveForm_; }
    AppFormGenerator* requestForm() const { return requestForm_; }
    AppSolidButton* saveButton() const { return save_; }

    // True once the request was stored.
    static QCoro::Task<bool> open(QWidget* parent, DialogType mode, std::optional<BloodRequest> request,
                                  std::function<void()> onDone);

private:
    FormDescriptions patientFields();
    FormDescriptions reserveFields();
    FormDescriptions requestFields();
    void render();

    BloodRequestDetailsProvider provider_;
    bool enabled_ = true;
    bool shownReserve_ = false;
    FormDescriptionPtr gender_;
    FormDescriptionPtr registerNumber_;
    FormDescriptionPtr bloodGroup_;
    FormDescriptionPtr birthDate_;
    FormDescriptionPtr age_;
    FormDescriptionPtr requiredOn_;
    std::vector<std::pair<int, FormDescriptionPtr>> checkboxes_;
    FormDescriptionPtr componentType_;
    FormDescriptionPtr reserveBloodGroup_;
    AppSwitch* reserveSwitch_ = nullptr;
    AppFormGenerator* patientForm_ = nullptr;
    AppFormGenerator* reserveForm_ = nullptr;
    AppFormGenerator* requestForm_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

} // namespace his
