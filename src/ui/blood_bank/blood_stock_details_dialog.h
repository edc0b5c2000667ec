#pragma once

// The unit dialog: the shipping fields, then the unit's own (barcode, component type, ABO/Rh and
// Kell groups from the server's lists, collection code, serial number, volume, hood code, who and
// where it was produced, production and expiry dates, storage temperature). Opened to add a unit
// or to edit one; view has no buttons and every field is read only. Save waits for the opener's
// store and keeps the dialog open with what was typed when it fails.

#include <functional>
#include <optional>

#include <QCoroTask>

#include "core/blood_bank/blood_stock.h"
#include "core/blood_bank/blood_stock_details_provider.h"
#include "core/store/app_enums.h"
#include "ui/blood_bank/blood_bank_form_dialog.h"
#include "ui/common/json_form/form_description.h"

namespace his {

class AppFormGenerator;
class AppSolidButton;

// Stores the unit the form describes; true once stored.
using SaveStockUnit = std::function<QCoro::Task<bool>(BloodStock unit)>;

class BloodStockDetailsDialog : public BloodBankFormDialog {
    Q_OBJECT
public:
    BloodStockDetailsDialog(QWidget* parent, DialogType mode, std::optional<BloodStock> unit, SaveStockUnit save);

    BloodStockDetailsProvider& provider() { return provider_; }
    AppFormGenerator* shippingForm() const { return shippingForm_; }
    AppFormGenerator* stockForm() const { return stockForm_; }
    AppSolidButton* saveButton() const { return save_; }

    // True once the unit was stored.
    static QCoro::Task<bool> open(QWidget* parent, DialogType mode, std::optional<BloodStock> unit, SaveStockUnit save);

private:
    FormDescriptions stockFields();
    FormDescriptions shippingFields();
    void optionsArrived();

    BloodStockDetailsProvider provider_;
    FormDescriptionPtr componentType_;
    FormDescriptionPtr bloodGroup_;
    FormDescriptionPtr kellGroup_;
    FormDescriptionPtr manufactured_;
    FormDescriptionPtr expiry_;
    AppFormGenerator* shippingForm_ = nullptr;
    AppFormGenerator* stockForm_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

} // namespace his
