#pragma once

// The state of the emergency quick registration: the form's values, the patient chosen in the
// search field or just registered, the temporary national ID and the two steps (registration,
// then the booking that puts the patient into the queue).

#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/app/form/form_values.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

struct CreateBodyPatient;

class EmergencyRegisterState : public QObject {
    Q_OBJECT
public:
    explicit EmergencyRegisterState(QObject* parent = nullptr);

    const std::optional<Patient>& chosenPatient() const { return chosenPatient_; }
    const FormValues& values() const { return values_; }
    bool isRegistered() const { return isRegistered_; }
    bool isIdGenerated() const { return isIdGenerated_; }
    // A registration request is on its way.
    bool isSaving() const { return isSaving_; }
    // The registration waits in the failed-request queue; it is not sent again from here.
    bool isQueued() const { return isQueued_; }
    // The form holds a national ID.
    bool hasNationalityId() const;
    // What the form starts from: the chosen patient's map overlaid with the values.
    FormValues startValues() const;

    // The form's current values replace the kept ones.
    void setValues(FormValues values);
    // Checks the national ID and the gender (an error popup for the first missing one), then
    // registers the patient; a registered patient opens the booking step. A failure shows the
    // server's message, or that the request was kept for a resend.
    QCoro::Task<void> save();
    // A temporary national ID from the server into the form; nothing changes without one.
    QCoro::Task<void> generateNationalityId();
    // An already registered patient: no registration, the booking step at once.
    void selectPatient(Patient patient);

    // The translation key of the first missing required value, none when both are there.
    static std::optional<QString> missingInput(const FormValues& values);
    // The registration of the form's values.
    static CreateBodyPatient registrationBody(const FormValues& values);

signals:
    void changed();

private:
    std::optional<Patient> chosenPatient_;
    FormValues values_;
    bool isRegistered_ = false;
    bool isIdGenerated_ = false;
    bool isSaving_ = false;
    bool isQueued_ = false;
    LoadSlot register_{this};
    LoadSlot generate_{this};
};

} // namespace his
