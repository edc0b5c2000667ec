#pragma once

// The registration-with-appointment screen's state: the patient picked in the search field or
// just registered, the registration panel's starting map and its key, and the days the
// appointment calendar shows.

#include <cstdint>
#include <optional>

#include <QObject>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/patient/patient.h"

namespace his {

class ReceptionQuickAppointmentProvider : public QObject {
    Q_OBJECT
public:
    // The calendar runs from now to this many seconds later (30 days).
    static constexpr std::int64_t kRangeSeconds = 2592000;

    explicit ReceptionQuickAppointmentProvider(QObject* parent = nullptr);

    const std::optional<Patient>& patient() const { return patient_; }
    // The registration panel's starting values: empty at the start and after init, the three
    // list keys alone once cleared.
    const Json& patientMap() const { return patientMap_; }
    // Raised whenever the map is replaced, so the panel is built anew.
    int formRevision() const { return formRevision_; }
    const DateTime& rangeStart() const { return rangeStart_; }
    const DateTime& rangeEnd() const { return rangeEnd_; }

    // A patient picked in the search field, or none when the field or the panel was cleared.
    void setPatient(std::optional<Patient> patient);
    // The panel emptied itself. Its own clear just before it reports a registration is ignored:
    // onPatientCreated follows at once with the new patient.
    void onPanelCleared(bool beforeRegistration);
    void onPatientCreated(const Patient& patient);
    // No patient, an empty map, revision 0 and the range from now again.
    void init();

    // The patient's map with "address" as registry address rows, "contactData" and "familyMembers".
    static Json patientMapOf(const Patient& patient);
    // The map of no patient: "address" an empty list, "contactData" and "familyMembers" null.
    static Json emptyPatientMap();

signals:
    void changed();

private:
    void replacePatient(std::optional<Patient> patient);
    void resetRange();

    std::optional<Patient> patient_;
    Json patientMap_ = Json::object();
    int formRevision_ = 0;
    DateTime rangeStart_, rangeEnd_;
};

} // namespace his
