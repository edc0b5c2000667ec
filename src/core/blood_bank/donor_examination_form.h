#pragma once

// The state of the examination dialog: the donor, the examination shown (none for a new one),
// the server's visit types and the form's values under their fixed ids. An edit starts from the
// loaded examination and overlays only what the form shows, so its id, status, links and the keys
// the form does not show go back as they came.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/blood_bank/blood_bank_form_state.h"
#include "core/blood_bank/donor_records.h"
#include "core/net/load_slot.h"

namespace his {

class BloodDonorExaminationDetailsProvider : public QObject {
    Q_OBJECT
public:
    enum Field {
        visitType = 0,
        hemoglobin = 1,
        temperature = 2,
        weight = 3,
        bpMax = 4,
        bpMin = 5,
        quantity = 6,
        units = 7,
        cancelReason = 8,
        doctorSign = 9,
        nurseSign = 10,
        note = 11,
        doctor = 12,
        nurse = 13,
    };

    BloodDonorExaminationDetailsProvider(BloodDonor donor, std::optional<BloodDonorExamination> examination,
                                         QObject* parent = nullptr);

    const BloodDonor& donor() const { return donor_; }
    bool isNew() const { return !examination_; }
    // Cancel_donation is offered for a new examination only.
    bool offersCancel() const { return isNew(); }
    const BloodBankFormState& state() const { return state_; }

    // The server's visit-type codes; empty until they arrive.
    const std::vector<std::string>& visitTypes() const { return visitTypes_; }
    // The dropdown's choice: the stored code's position, "0" for a new examination.
    const QString& visitTypeSelected() const { return visitTypeSelected_; }
    // The names the practitioner fields show at opening.
    QString doctorName() const;
    QString nurseName() const;

    // Loads the visit types; a failed call changes nothing.
    QCoro::Task<void> getEnums();
    // The engine's report: the visit type as its position, a practitioner as its record's JSON
    // text ("" when cleared), every other field as typed.
    void onChangeValues(const FormFieldValues& values);
    bool validate() const { return state_.isComplete(); }
    // The examination the form describes.
    BloodDonorExamination build() const;
    // The same, marked cancelled.
    BloodDonorExamination buildCancelled() const;

signals:
    void changed();

private:
    void initValues();

    BloodDonor donor_;
    std::optional<BloodDonorExamination> examination_;
    BloodBankFormState state_;
    std::vector<std::string> visitTypes_;
    QString visitTypeSelected_ = QStringLiteral("0");
    LoadSlot enums_{this};
};

} // namespace his
