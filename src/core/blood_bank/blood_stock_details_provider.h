#pragma once

// The state of the unit dialog: the unit edited (none when creating), the server's component,
// blood and Kell group codes and the two forms' values under their fixed ids (the stock fields and
// the shipping fields). Dropdowns hold codes: a new unit starts on each list's first code, an edit
// on the unit's own. An edit starts from the loaded unit, so its status, origin and links go back
// as they came; a new unit is IN_STOCK.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/blood_bank/blood_bank_form_state.h"
#include "core/blood_bank/blood_stock.h"
#include "core/net/load_slot.h"
#include "core/store/app_enums.h"

namespace his {

class BloodStockDetailsProvider : public QObject {
    Q_OBJECT
public:
    // The stock fields. No field takes id 3 or 0, which the form engine gives meanings of its own.
    enum Field {
        componentType = 1,
        bloodGroup = 2,
        takeBloodCode = 4,
        serialNo = 5,
        volume = 6,
        hoodCode = 7,
        producedBy = 8,
        productionFacility = 9,
        manufactured = 10,
        expiry = 11,
        barcode = 13,
        kellGroup = 14,
        storageTemperature = 15,
    };
    // The shipping fields.
    enum ShippingField { shippingTemperature = 1, shipmentDate = 2 };

    using Problem = BloodBankFormProblem;

    BloodStockDetailsProvider(DialogType mode, std::optional<BloodStock> unit, QObject* parent = nullptr);

    DialogType type() const { return mode_; }
    void setType(DialogType mode) { mode_ = mode; }
    const std::optional<BloodStock>& unit() const { return unit_; }
    const BloodBankFormState& stock() const { return stock_; }
    const BloodBankFormState& shipping() const { return shipping_; }

    // The codes a dropdown offers (componentType, bloodGroup, kellGroup); empty until the enum
    // reply is in.
    const std::vector<std::string>& codes(Field dropdown) const;
    // The position the dropdown opens on: the held code's, "-1" when it is not in the list.
    QString selected(Field dropdown) const;

    // Loads the option lists; a failed call leaves the dropdowns without options.
    QCoro::Task<void> getEnums();
    // The engine's reports: a dropdown as its position, dates as the engine's text, every other
    // field as typed.
    void onChangeForm(const FormFieldValues& values);
    void onChangeShippingForm(const FormFieldValues& values);
    Problem validate() const;
    // The unit the form describes.
    BloodStock build() const;

signals:
    void changed();

private:
    void initValues();
    const std::vector<std::string>* codesOf(int id) const;

    DialogType mode_;
    std::optional<BloodStock> unit_;
    BloodBankFormState stock_;
    BloodBankFormState shipping_;
    std::vector<std::string> componentTypes_;
    std::vector<std::string> bloodGroups_;
    std::vector<std::string> kellGroups_;
    LoadSlot enums_{this};
};

} // namespace his
