#pragma once

// The appointment request to another hospital of the exchange: a health-care service and one of
// its practitioners searched there, the practitioner's free slots of a day, a note, and the
// booking (the patient looked up there by national id and quick-registered when missing, the
// public appointment, then a batch job on the own server that copies the patient's records).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/appointment/appointment_bodies.h"
#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/fhir/fhir_appointment.h"
#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_people.h"
#include "core/fhir/fhir_records.h"
#include "core/net/load_slot.h"
#include "core/patient/patient_bodies.h"
#include "core/templates/template_bodies.h"

namespace his {

// What the holder needs of its drawer.
class FhirAppointmentRequestView {
public:
    virtual ~FhirAppointmentRequestView() = default;
    // Shows the required-field messages; true when every required field is filled.
    virtual bool validateForm() = 0;
    // Closes the drawer after a booked appointment.
    virtual void closeDrawer() = 0;
};

class FhirAppointmentRequestProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceCollection = "healthcare_service";
    static constexpr const char* kPractitionerCollection = "practitioner";
    // Typed text longer than this is cut before it goes into a search.
    static constexpr int kSearchTextLimit = 100;

    FhirAppointmentRequestProvider(FhirPatient patient, std::string fhirLink, std::optional<FhirHospital> hospital,
                                   QObject* parent = nullptr);

    void setView(FhirAppointmentRequestView* view) { view_ = view; }

    const FhirPatient& patient() const { return patient_; }
    const std::string& fhirLink() const { return fhirLink_; }
    const std::optional<FhirHospital>& hospital() const { return hospital_; }
    // The other hospital's base address (fhirHospitalBase of the link).
    const std::string& base() const { return base_; }
    // False for a link that is neither https nor plain http on this machine: nothing is sent.
    bool reachable() const { return reachable_; }

    const std::optional<FhirHealthCareService>& service() const { return service_; }
    const std::optional<FhirPractitioner>& practitioner() const { return practitioner_; }
    const std::optional<FhirSlot>& chosenSlot() const { return slot_; }
    const DateTime& day() const { return day_; }
    const std::vector<FhirSlot>& daySlots() const { return slots_; }
    bool slotsLoading() const { return slotsLoading_; }
    bool loading() const { return loading_; }
    const QString& note() const { return note_; }

    // The filters of the two searches: the typed text escaped for "$regex" and cut to the limit.
    static Json serviceFilter(const QString& text);
    static Json practitionerFilter(const QString& text, const std::string& serviceId);
    // Suggestions for the typed text of a kind ("healthcare_service" or "practitioner"): label
    // the name, value the record's JSON text; empty when the search failed.
    QCoro::Task<std::vector<AutocompleteItem>> searchResources(QString text, std::string kind);

    // A suggestion taken: its value is read back into the record (an unreadable one changes
    // nothing). Each choice clears the chosen slot; a practitioner reloads the slots.
    void chooseService(const AutocompleteItem& item);
    void chooseService(FhirHealthCareService service);
    void choosePractitioner(const AutocompleteItem& item);
    void choosePractitioner(FhirPractitioner practitioner);
    // Another day: the chosen slot is cleared and the day's slots are loaded.
    void onSelectedDate(const DateTime& day);
    // A tapped chip: an "ACTIVE" slot becomes the chosen one, any other changes nothing.
    void tapSlot(const FhirSlot& slot);
    void setNote(const QString& note);

    // The chosen practitioner's slots of the chosen day; a reply overtaken by a newer reload is
    // dropped, and a chosen slot the reply does not list is cleared. Nothing without a practitioner.
    QCoro::Task<void> getSlots();

    // The patient's id at the other hospital, or none (not found, or the lookup failed).
    QCoro::Task<std::optional<std::string>> checkPatientIsExists();
    // Registers the patient there; none (after the info popup) when that was refused.
    QCoro::Task<std::optional<std::string>> createPatient();
    // "Book_an_appointment": validated form and a chosen slot, then lookup or registration,
    // the appointment, and after it the batch job, the toast and the drawer's closing.
    QCoro::Task<void> createAppointment();

    // The bodies the booking sends, from the holder's state as it stands.
    CreateBodyQuickCreate quickCreateBody() const;
    CreateBodyAppointment appointmentBody(const std::string& patientId,
                                          const std::optional<std::string>& externalHospitalId) const;
    CreateBodyBatchJob batchJobBody() const;
    // The chosen service's first specialty's first coding's code; "" without one.
    std::string specialityId() const;

signals:
    void changed();

private:
    QCoro::Task<void> onCreateAppointment(LoadSlot::Ticket ticket);
    void setLoading(bool on);
    // The chosen slot goes when the list no longer holds it.
    void keepChosenSlotIfListed();

    FhirPatient patient_;
    std::string fhirLink_;
    std::optional<FhirHospital> hospital_;
    std::string base_;
    bool reachable_ = false;
    FhirAppointmentRequestView* view_ = nullptr;
    std::optional<FhirHealthCareService> service_;
    std::optional<FhirPractitioner> practitioner_;
    std::optional<FhirSlot> slot_;
    DateTime day_;
    std::vector<FhirSlot> slots_;
    bool slotsLoading_ = false;
    bool loading_ = false;
    QString note_;
    LoadSlot slotLoad_{this};
    LoadSlot booking_{this};
};

} // namespace his
