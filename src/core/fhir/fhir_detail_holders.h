#pragma once

// The holders of the detail views of copied records: an encounter with the service requests that
// point at it, an appointment with its responses, and the strip of the eight vital signs measured
// in an encounter. Each asks the hospital server's record store (page 0, 10 documents, with the
// user's authorization); a reply for a record no longer shown changes nothing.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/fhir/emr_fhir_tab_provider.h"
#include "core/fhir/fhir_appointment.h"
#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_records.h"
#include "core/fhir/fhir_service_request.h"
#include "core/net/load_slot.h"

namespace his {

// The documents of one collection whose reference key names the shown record.
class FhirLinkedPageProvider : public QObject {
    Q_OBJECT
public:
    struct Link {
        const char* collection;
        const char* referenceKey;
        const char* referencePrefix;  // "Encounter/"
    };
    static constexpr int kCount = 10;

    // {referenceKey: referencePrefix + id}.
    static Json queryOf(const Link& link, const std::string& id);

    const Link& link() const { return link_; }
    const std::optional<std::string>& recordId() const { return recordId_; }
    // True from the start until the first query has ended.
    bool loading() const { return loading_; }
    // Whether a page arrived for the shown record (also one without documents).
    bool hasPage() const { return hasPage_; }

    // Asks for the shown record's documents; a record without id asks nothing.
    QCoro::Task<void> init();

signals:
    void changed();

protected:
    FhirLinkedPageProvider(Link link, std::optional<std::string> recordId, QObject* parent);
    // Another id: what was read is dropped, a reply still on its way will change nothing, and
    // true is answered (the caller fetches again). The same id: false, nothing changes.
    bool retarget(const std::optional<std::string>& recordId);
    // The page's documents, read by the view's record type.
    virtual void readPage(const FhirQueryResponse& page) = 0;
    virtual void clearPage() = 0;

private:
    Link link_;
    std::optional<std::string> recordId_;
    bool loading_ = true;
    bool hasPage_ = false;
    LoadSlot fetch_{this};
};

class FhirEncounterDetailsProvider : public FhirLinkedPageProvider {
    Q_OBJECT
public:
    static constexpr Link kLink{"service_request", "encounter.reference", "Encounter/"};

    explicit FhirEncounterDetailsProvider(FhirEncounter encounter, QObject* parent = nullptr);

    const FhirEncounter& encounter() const { return encounter_; }
    // Same id: false and nothing changes; another id: the record is taken, its requests cleared.
    bool setRecord(FhirEncounter encounter);
    // The page's documents that read as service requests, in page order; a document that does
    // not is left out with a line saying why.
    const std::vector<FhirServiceRequest>& serviceRequests() const { return serviceRequests_; }

protected:
    void readPage(const FhirQueryResponse& page) override;
    void clearPage() override { serviceRequests_.clear(); }

private:
    FhirEncounter encounter_;
    std::vector<FhirServiceRequest> serviceRequests_;
};

class FhirAppointmentDetailsProvider : public FhirLinkedPageProvider {
    Q_OBJECT
public:
    static constexpr Link kLink{"appointment_response", "appointment.reference", "Appointment/"};

    explicit FhirAppointmentDetailsProvider(FhirAppointment appointment, QObject* parent = nullptr);

    const FhirAppointment& appointment() const { return appointment_; }
    bool setRecord(FhirAppointment appointment);
    // The page's documents as table rows ({"data": document}), in page order.
    const std::vector<LcMapData>& responses() const { return responses_; }

protected:
    void readPage(const FhirQueryResponse& page) override;
    void clearPage() override { responses_.clear(); }

private:
    FhirAppointment appointment_;
    std::vector<LcMapData> responses_;
};

// The eight vital signs of one encounter: one collection each, asked together; the strip is
// told once, after the last answer.
class FhirPatientVitalSignProvider : public QObject {
    Q_OBJECT
public:
    struct Sign {
        const char* collection;
        const char* labelKey;
    };
    // In the order shown.
    static constexpr std::array<Sign, 8> kSigns{{
        {.collection = "blood_pressure", .labelKey = "BP"},
        {.collection = "heart_rate", .labelKey = "Pulse"},
        {.collection = "body_temperature", .labelKey = "Temp"},
        {.collection = "body_height", .labelKey = "Height"},
        {.collection = "body_weight", .labelKey = "Weight"},
        {.collection = "bmi", .labelKey = "BMI"},
        {.collection = "respiratory_rate", .labelKey = "RR"},
        {.collection = "oxygen_saturation", .labelKey = "SpO₂"},
    }};

    FhirPatientVitalSignProvider(std::optional<std::string> encounterId, std::optional<FhirReference> subject,
                                 QObject* parent = nullptr);

    const std::optional<std::string>& encounterId() const { return encounterId_; }
    // Collection → the documents found; a collection whose query failed or found none is absent.
    const std::map<std::string, std::vector<Json>>& measured() const { return measured_; }
    // The value text of one sign from its latest document; "" when none was found.
    std::string getValue(const std::string& collection) const;
    // The patient of the history: the text between the first and the second "/" of the
    // subject's reference; none without a subject, without "/" or with an empty id.
    std::optional<std::string> patientId() const;

    // Same id: false and nothing changes; another: the values are cleared and true is answered.
    bool setEncounter(std::optional<std::string> encounterId, std::optional<FhirReference> subject);
    // The eight queries at once, awaited together; nothing without an encounter id.
    QCoro::Task<void> init();

    // The document measured last: the latest "effectiveDateTime", else "issued"; documents
    // with neither count only when no document has one, and then the first is taken. Null for
    // an empty list.
    static const Json* latestDocument(const std::vector<Json>& documents);
    // "120/80 mmHg" for blood pressure, "70.5 kg" for the others; a part missing from the
    // document stands as the empty text.
    static std::string valueText(const std::string& collection, const Json& document);

signals:
    void changed();

private:
    QCoro::Task<void> search(LoadSlot::Ticket ticket, std::string collection);

    std::optional<std::string> encounterId_;
    std::optional<FhirReference> subject_;
    std::map<std::string, std::vector<Json>> measured_;
    LoadSlot fetch_{this};
};

} // namespace his
