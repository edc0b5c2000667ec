#pragma once

// Cross-matching works through the blood orders: the list shows each order's patient, national
// id, blood group, ordering doctor and status (COMPATIBLE green, INCOMPATIBLE red, other codes as
// they are), and the cross-match form edits an order's patient against a unit of the stock. The
// list, update and cancellation are those of the order list; there is no create here, since a
// cross-match works on an order that exists.

#include <memory>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/blood_bank/blood_bank_form_state.h"
#include "core/blood_bank/blood_order.h"
#include "core/blood_bank/blood_order_provider.h"
#include "core/base/value_label_items.h"
#include "core/store/app_enums.h"

namespace his {

struct AppTableMeta;

class BloodCrossMatchProvider : public BloodOrderProvider {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "blood_cross_match";

    explicit BloodCrossMatchProvider(QObject* parent = nullptr) : BloodOrderProvider(parent) {}

    // The six columns over the order page source, ten rows a page from the server; no row actions
    // (the screen adds them).
    std::shared_ptr<AppTableMeta> gridMeta();
};

class BloodCrossMatchDialogProvider : public QObject {
    Q_OBJECT
public:
    // Ids 3 and 0 mean something to the form engine; the two shown texts take none.
    enum Field { patient = 1, bloodBag = 5 };

    BloodCrossMatchDialogProvider(std::optional<BloodOrder> order, DialogType type, QObject* parent = nullptr);

    DialogType type() const { return type_; }
    void setType(DialogType type) { type_ = type; }
    const std::optional<BloodOrder>& order() const { return order_; }
    const BloodBankFormState& state() const { return state_; }

    // What the fields show: the order's patient's full name, the chosen unit, and the patient's
    // national register number and blood group.
    QString patientName() const;
    const QString& bagLabel() const { return bagLabel_; }
    const QString& nationalId() const { return nationalId_; }
    const QString& bloodGroup() const { return bloodGroup_; }

    // The engine's report: the patient and the unit as their records' JSON text ("" when
    // cleared). A chosen patient fills the national id and blood group; a cleared one empties them.
    void onChangePatientValues(const FormFieldValues& values);
    // Patient and unit chosen.
    bool validate() const { return state_.isComplete(); }
    // The loaded order with the chosen patient: every field the form does not hold goes back as
    // it came, the status included.
    BloodOrder build() const;

    // Units in stock whose barcode is like the text (all when it is empty), labelled with the
    // barcode, component and blood group; the value is the unit's JSON text.
    static QCoro::Task<std::vector<AutocompleteItem>> searchBloodBag(QString text);

signals:
    void changed();

private:
    std::optional<BloodOrder> order_;
    DialogType type_;
    BloodBankFormState state_;
    QString bagLabel_;
    QString nationalId_;
    QString bloodGroup_;
};

} // namespace his
