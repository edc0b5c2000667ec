#pragma once

// The state of the appointment request confirmation drawer: a "PENDING" request's doctor,
// specialty, service, slot and notes as the doctor changes them, the lines of what changed, and
// the confirmation that saves the changes and then books the request.

#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_bodies.h"
#include "core/net/load_slot.h"

namespace his {

// What the state needs of its drawer.
class RequestConfirmationView {
public:
    virtual ~RequestConfirmationView() = default;
    // The list of changes to agree to: true for "Yes"; false for "No" or a popup closed.
    virtual QCoro::Task<bool> confirmChanges(QStringList lines) = 0;
    // The request was booked: the drawer closes with true.
    virtual void confirmed() = 0;
};

class RequestConfirmationState : public QObject {
    Q_OBJECT
public:
    RequestConfirmationState(Appointment request, RequestConfirmationView& view, QObject* parent = nullptr);

    const Appointment& request() const { return request_; }
    const QString& notes() const { return notes_; }
    const std::optional<Service>& service() const { return service_; }
    const std::optional<std::string>& specialityId() const { return specialityId_; }
    const std::optional<Specialty>& specialty() const { return specialty_; }
    const std::optional<Practitioner>& practitioner() const { return practitioner_; }
    const std::optional<AppointmentSlot>& slot() const { return slot_; }
    bool emd() const { return emd_; }
    bool insured() const { return insured_; }
    // Only a "PENDING" request is confirmed.
    bool confirmable() const;
    bool busy() const { return busy_; }

    // A specialty suggestion's JSON text.
    void onChangeSpecialty(const QString& value);
    // A practitioner suggestion's JSON text; a service he does not offer is cleared.
    void onChangePractitioner(const QString& value);
    // A service id among the chosen practitioner's services; empty or none clears it.
    void onChangeService(const std::optional<QString>& value);
    void onSelectedSlot(const AppointmentSlot& slot);
    void setNotes(QString notes) { notes_ = std::move(notes); }
    void setEmd(bool emd);
    void setInsured(bool insured);

    // The patient has a register number, the service may be given under the state insurance and
    // the patient is insured.
    bool showEmdCheckBox() const;

    // "Label: old -> new" per changed item: doctor, specialty, service, time, notes; "—" for a
    // missing value.
    QStringList getChangedFields() const;
    // The specialty is not saved: whether anything the update carries has changed.
    bool hasSavedChanges() const;
    UpdateBodyAppointment updateBody() const;

    // Saves the changes (after the doctor agreed to them) and books the request.
    QCoro::Task<void> confirm();

signals:
    void changed();

private:
    QCoro::Task<bool> updateAppointment();
    QString initialNotes() const;

    Appointment request_;
    RequestConfirmationView& view_;
    QString notes_;
    std::optional<Service> service_;
    std::optional<std::string> specialityId_;
    std::optional<Specialty> specialty_;
    std::optional<Practitioner> practitioner_;
    std::optional<AppointmentSlot> slot_;
    bool emd_ = false;
    bool insured_ = false;
    bool busy_ = false;
    LoadSlot confirmation_{this};
};

} // namespace his
