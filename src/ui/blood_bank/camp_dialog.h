#pragma once

// The camp requisition form: proposed and actual start and end, name, venue and its type, the
// expected donors, the person in charge, the approval status, remarks and details. Opened for a
// new camp, or on a listed camp to view it (every field read only) or to edit it. Save hands the
// camp to the screen's list and closes; the camp is kept only while the screen is open, which the
// form says.

#include <functional>
#include <optional>

#include <QCoroTask>

#include "core/blood_bank/blood_camp.h"
#include "core/store/app_enums.h"
#include "ui/blood_bank/blood_bank_form_dialog.h"
#include "ui/common/json_form/form_description.h"

class QLabel;

namespace his {

class AppFormGenerator;
class AppOutlinedButton;
class AppSolidButton;

class CampDialog : public BloodBankFormDialog {
    Q_OBJECT
public:
    using SaveCamp = BloodCampDetailsProvider::SaveCamp;

    CampDialog(QWidget* parent, SaveCamp onSave, DialogType mode, std::optional<BloodCamp> camp = std::nullopt);

    BloodCampDetailsProvider& provider() { return provider_; }
    AppFormGenerator* form() const { return form_; }
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* clearButton() const { return clear_; }
    QLabel* notice() const { return notice_; }

    // True once a camp was handed to `onSave`.
    static QCoro::Task<bool> open(QWidget* parent, SaveCamp onSave, DialogType mode,
                                  std::optional<BloodCamp> camp = std::nullopt);

private:
    FormDescriptions fields();

    BloodCampDetailsProvider provider_;
    QLabel* notice_ = nullptr;
    AppFormGenerator* form_ = nullptr;
    AppSolidButton* save_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
};

} // namespace his
