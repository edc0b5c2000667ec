#pragma once

// The cross-match form over one blood order: the patient picked from the register, the unit
// picked from the stock (units in stock), and the patient's national id and blood group shown
// read only. View shows the four values and has no Save.

#include <functional>
#include <optional>

#include <QCoroTask>

#include "core/blood_bank/blood_cross_match.h"
#include "core/blood_bank/blood_order.h"
#include "core/store/app_enums.h"
#include "ui/blood_bank/blood_bank_form_dialog.h"
#include "ui/blood_bank/blood_order_register_dialog.h"
#include "ui/common/json_form/form_description.h"

namespace his {

class AppFormField;
class AppFormGenerator;
class AppSolidButton;

class BloodCrossMatchDialog : public BloodBankFormDialog {
    Q_OBJECT
public:
    BloodCrossMatchDialog(QWidget* parent, DialogType type, std::optional<BloodOrder> order, SaveBloodOrder save);

    BloodCrossMatchDialogProvider& provider() { return provider_; }
    AppFormGenerator* form() const { return form_; }
    AppSolidButton* saveButton() const { return save_; }

    // True once the order was stored.
    static QCoro::Task<bool> open(QWidget* parent, DialogType type, std::optional<BloodOrder> order, SaveBloodOrder save);

protected:
    void showEvent(QShowEvent* event) override;

private:
    FormDescriptions fields();
    void render();

    BloodCrossMatchDialogProvider provider_;
    AppFormGenerator* form_ = nullptr;
    AppFormField* details_ = nullptr;
    AppSolidButton* save_ = nullptr;
    FormDescriptionPtr patient_;
    FormDescriptionPtr bag_;
    FormDescriptionPtr nationalId_;
    FormDescriptionPtr bloodGroup_;
};

} // namespace his
