#pragma once

// The blood order form: the patient, the ordering doctor and department picked from the
// registers, the diagnosis code, EMR number and volume typed. Opened to create an order, or to
// view or edit a stored one; view shows the six values read only and has no buttons.

#include <functional>
#include <optional>

#include <QString>

#include <QCoroTask>

#include "core/blood_bank/blood_order.h"
#include "core/blood_bank/blood_order_form.h"
#include "core/store/app_enums.h"
#include "ui/blood_bank/blood_bank_form_dialog.h"
#include "ui/common/json_form/form_description.h"

namespace his {

class AppFormField;
class AppFormGenerator;
class AppOutlinedButton;
class AppSolidButton;

// Stores the order the form describes; true once stored.
using SaveBloodOrder = std::function<QCoro::Task<bool>(BloodOrder order)>;

class BloodOrderRegisterDialog : public BloodBankFormDialog {
    Q_OBJECT
public:
    // `departmentName`: the name of the order's department, when the list knows it.
    BloodOrderRegisterDialog(QWidget* parent, DialogType type, std::optional<BloodOrder> order, SaveBloodOrder save,
                             QString departmentName = {});

    BloodOrderDetailsProvider& provider() { return provider_; }
    AppFormGenerator* form() const { return form_; }
    AppFormField* detailsField() const { return details_; }
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* cancelButton() const { return cancel_; }

    // True once the order was stored.
    static QCoro::Task<bool> open(QWidget* parent, DialogType type, std::optional<BloodOrder> order, SaveBloodOrder save,
                                  QString departmentName = {});

protected:
    void showEvent(QShowEvent* event) override;

private:
    FormDescriptions orderFields() const;

    BloodOrderDetailsProvider provider_;
    AppFormGenerator* form_ = nullptr;
    AppFormField* details_ = nullptr;
    AppSolidButton* save_ = nullptr;
    AppOutlinedButton* cancel_ = nullptr;
};

} // namespace his
