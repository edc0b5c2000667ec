#pragma once

// The state of the request dialog: the request shown (none when creating), the reserve switch and
// the three forms' values under their fixed ids: the patient form (the patient, the date needed
// and the transfusion history), the reserve form (the order) and the two hospitals. With the
// switch on the patient form is hidden, neither checked nor sent, and the order names its doctor
// and blood group; with it off the patient's blood group is sent and the logged-in practitioner
// orders. Pickers hold the chosen record's id; dropdowns hold codes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/json.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/blood_bank_form_state.h"
#include "core/blood_bank/blood_request.h"
#include "core/net/load_slot.h"
#include "core/store/app_enums.h"

namespace his {

class BloodRequestDetailsProvider : public QObject {
    Q_OBJECT
public:
    enum PatientField {
        patient = 1,
        requiredOn = 2,
        patientBloodGroup = 6,  // no field: the chosen patient's group
        diagnosisCode = 11,
        emrNo = 12,
        country = 13,
        bloodTransfusion = 14,
        reaction = 15,
        antiBody = 16,
    };
    enum ReserveField {
        orderedDoctor = 1,
        componentType = 4,
        orderedVolume = 5,
        unit = 6,
        undeliveredVolume = 7,
        undeliveredVolumeUnit = 8,
        reserveBloodGroup = 9,
    };
    enum RequestField { requestFrom = 1, requestTo = 2 };

    // What the read-only patient fields show.
    struct PatientInfo {
        QString name;
        QString gender;
        QString registerNumber;
        QString bloodGroup;
        QString birthDate;  // "yyyy-MM-dd"
        QString age;
    };

    using Problem = BloodBankFormProblem;

    // `loggedPractitioner`: the signed-in practitioner's record, who orders a patient's request.
    BloodRequestDetailsProvider(DialogType mode, std::optional<BloodRequest> request,
                                std::optional<Json> loggedPractitioner, QObject* parent = nullptr);

    DialogType type() const { return mode_; }
    const std::optional<BloodRequest>& request() const { return request_; }
    bool forReserve() const { return forReserve_; }
    const PatientInfo& patientInfo() const { return patientInfo_; }
    const BloodBankFormState& patientValues() const { return patient_; }
    const BloodBankFormState& reserveValues() const { return reserve_; }
    const BloodBankFormState& requestValues() const { return hospitals_; }
    // The names the hospital pickers show at opening.
    QString requestFromName() const;
    QString requestToName() const;
    // The doctor a stored reserve request names; "" otherwise.
    QString orderedDoctorName() const;

    // The codes a reserve dropdown offers (componentType, reserveBloodGroup); empty until the
    // enum reply is in.
    const std::vector<std::string>& codes(ReserveField dropdown) const;
    QString selected(ReserveField dropdown) const;

    QCoro::Task<void> getEnums();
    void onChangeOrderForReserve(bool on);
    // The engine's reports: a picker as its record's JSON text ("" when cleared), a dropdown as
    // its position, a checkbox as "true" or "false", every other field as typed.
    void onChangePatientValues(const FormFieldValues& values);
    void onChangeReserveValues(const FormFieldValues& values);
    void onChangeRequestValues(const FormFieldValues& values);

    Problem validate() const;
    // The body the form describes; none while validate finds a problem.
    std::optional<CreateBodyBloodRequest> body() const;
    // Sends the body: a new request, or the edited one under its id. True once stored.
    QCoro::Task<bool> save();

signals:
    void changed();

private:
    void initValues();
    void takePatient(const QString& recordJson);
    const std::vector<std::string>* codesOf(int reserveId) const;

    DialogType mode_;
    std::optional<BloodRequest> request_;
    std::optional<Json> loggedPractitioner_;
    bool forReserve_ = false;
    PatientInfo patientInfo_;
    BloodBankFormState patient_;
    BloodBankFormState reserve_;
    BloodBankFormState hospitals_;
    std::vector<std::string> componentTypes_;
    std::vector<std::string> bloodGroups_;
    LoadSlot enums_{this};
    LoadSlot save_{this};
};

} // namespace his
