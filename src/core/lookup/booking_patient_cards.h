#pragma once

// The states of the patient cards at the end of every booking drawer: the patient tile with its
// red flags, the duplicate-appointment warning and the two state-insurance cards. Each loads
// when it is first given its input and again only when that input changes.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

class DelayTimer;
struct EmdPatientDetails;

class BookingPatientTileState : public QObject {
    Q_OBJECT
public:
    // How long after the profile reports the patient saved the tile takes it.
    static constexpr int kSavedPatientDelayMs = 500;

    explicit BookingPatientTileState(std::function<void(const Patient&)> onChangePatient = {},
                                     QObject* parent = nullptr);
    ~BookingPatientTileState() override;

    // The patient to show; another patient id than before loads its red flags.
    void setPatient(const Patient& patient);

    const Patient& localPatient() const { return localPatient_; }
    const std::vector<std::string>& redFlags() const { return redFlags_; }
    const Json& redFlagValues() const { return redFlagValues_; }
    bool isQuickPatient() const { return localPatient_.verified == std::optional<bool>(false); }

    QCoro::Task<void> getPatientRedFlags();
    // A patient of a quick registration: the profile in edit mode; the saved patient is taken
    // after kSavedPatientDelayMs and handed to onChangePatient. Any other patient: nothing.
    QCoro::Task<void> onTap();
    // The red-flag form for the patient; a save loads the red flags again.
    QCoro::Task<void> showTemplateDialog();

signals:
    void changed();

private:
    void takeSavedPatient(Patient patient);

    std::function<void(const Patient&)> onChangePatient_;
    Patient localPatient_;
    std::optional<std::string> loadedFor_;
    bool shown_ = false;
    std::vector<std::string> redFlags_;
    Json redFlagValues_ = Json::object();
    std::optional<Patient> savedPatient_;
    DelayTimer* savedDelay_;
    LoadSlot flags_{this};
};

class DuplicatedAppointmentState : public QObject {
    Q_OBJECT
public:
    explicit DuplicatedAppointmentState(QObject* parent = nullptr);

    // Another patient id or slot than before asks again; nothing is asked while either is absent.
    void setInput(std::optional<std::string> patientId, std::optional<AppointmentSlot> slot);
    const std::optional<Appointment>& duplicate() const { return duplicate_; }
    // "<Duplicated_appointment_found>: <service>, <practitioner>"; "" without a duplicate.
    QString warningText() const;

signals:
    void changed();

private:
    QCoro::Task<void> load(std::string patientId, AppointmentSlot slot);

    bool shown_ = false;
    std::optional<std::string> patientId_;
    std::optional<AppointmentSlot> slot_;
    std::optional<Appointment> duplicate_;
    LoadSlot search_{this};
};

class EmdInfoState : public QObject {
    Q_OBJECT
public:
    explicit EmdInfoState(QObject* parent = nullptr);

    // Another national id than before loads the patient's insurance record.
    void setPatient(std::optional<Patient> patient);
    const std::optional<Patient>& patient() const { return patient_; }
    // Drawn only for a patient with a national id.
    bool shown() const;
    const std::optional<QString>& info() const { return info_; }
    bool isLoading() const { return loading_; }
    bool noOpenService() const { return noOpenService_; }

    // The care service the record holds open: (no open service, text).
    static std::pair<bool, QString> careServiceOf(const std::optional<EmdPatientDetails>& details);

signals:
    void changed();

private:
    QCoro::Task<void> load(std::string nationalityId);

    bool loaded_ = false;
    std::optional<Patient> patient_;
    std::optional<std::string> nationalityId_;
    std::optional<QString> info_;
    bool loading_ = false;
    bool noOpenService_ = true;
    LoadSlot details_{this};
};

class InsuranceInfoState : public QObject {
    Q_OBJECT
public:
    explicit InsuranceInfoState(std::function<void(bool)> onResult = {}, QObject* parent = nullptr);

    // Another national id than before asks whether the citizen is insured; none asks nothing.
    void setNationalityId(std::optional<std::string> nationalityId);
    bool hasInsurance() const { return hasInsurance_; }

signals:
    void changed();

private:
    QCoro::Task<void> load(std::string nationalityId);

    std::function<void(bool)> onResult_;
    bool shown_ = false;
    std::optional<std::string> nationalityId_;
    bool hasInsurance_ = false;
    LoadSlot check_{this};
};

} // namespace his
