#pragma once

// The state of the blood order form: the order shown (none when creating), the dialog's mode and
// the six values under their fixed ids. The patient, doctor and department fields keep the id of
// the chosen record (the department: the organisation's id, its name shown); an edit starts from
// the loaded order and overlays only these six, so its id, dates, hospital, status, cancel reason
// and the keys the form does not show go back as they came.

#include <optional>

#include <QObject>
#include <QString>

#include "core/blood_bank/blood_bank_form_state.h"
#include "core/blood_bank/blood_order.h"
#include "core/store/app_enums.h"

namespace his {

class BloodOrderDetailsProvider : public QObject {
    Q_OBJECT
public:
    enum Field {
        department = 1,
        doctor = 5,
        diagnosisCode = 8,
        emrNo = 9,
        volume = 10,
        patient = 11,
    };

    // `departmentName`: the stored department's name, when it is known ("" shows the stored text).
    BloodOrderDetailsProvider(std::optional<BloodOrder> order, DialogType type, QString departmentName = {},
                              QObject* parent = nullptr);

    DialogType type() const { return type_; }
    void setType(DialogType type) { type_ = type; }
    const std::optional<BloodOrder>& order() const { return order_; }
    const BloodBankFormState& state() const { return state_; }

    // What the patient, doctor and department fields show at opening: the patient's and the
    // doctor's full names, the department's name (else as stored).
    QString patientName() const;
    QString doctorName() const;
    const QString& departmentName() const { return departmentName_; }

    // The engine's report: a patient, doctor or department as its record's JSON text ("" when
    // cleared), every other field as typed.
    void onChangePatientValues(const FormFieldValues& values);
    // Patient, doctor and department chosen.
    bool validate() const { return state_.isComplete(); }
    // The order the form describes: a new one with "id" "" and the six fields, or the loaded
    // order with them overlaid.
    BloodOrder build() const;

private:
    void initValues();

    std::optional<BloodOrder> order_;
    DialogType type_;
    BloodBankFormState state_;
    QString departmentName_;
};

} // namespace his
