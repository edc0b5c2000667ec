#pragma once

// A transfusion adverse reaction: the patient, the reporting doctor, the bed and its department,
// the procedure, the transfusion day, the severity and the observations taken before, after and
// during the transfusion. Its map is the row the reaction list reads and the body of its create
// and update calls.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/record.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"

namespace his {

// The vital signs of one time column. All ten keys are always written, absent values as null.
struct ObservationDetail {
    HIS_RECORD_ROOT(ObservationDetail)
    std::optional<std::string> observationTime;  // a code of the server's EBloodAdverseObservationTime list
    std::optional<std::int64_t> pulse;
    std::optional<std::int64_t> respiratoryRate;
    std::optional<std::int64_t> bodyTemperature;
    std::optional<std::int64_t> rigor;
    std::optional<std::int64_t> chills;
    std::optional<std::int64_t> myalgia;
    std::optional<std::int64_t> urticaria;
    std::optional<std::int64_t> otherObservation;
    std::optional<std::int64_t> bloodPressure;
};

// The map writes 23 keys in a fixed order, absent values as null: the ten audit keys, the
// reaction's own nine, then the nested patient, location, bed and practitioner. The references
// are read from an integer or a text and written as an integer when they are digits; the nested
// bed is kept as it was read.
struct BloodAdverse : BaseTableVoid {
    HIS_RECORD(BloodAdverse, BaseTableVoid)
    std::optional<std::string> patientId;
    std::optional<DateTime> transfusionDate;
    std::optional<std::string> status;  // a code of the server's bloodAdverse list (the severity)
    std::optional<std::string> practitionerId;
    std::optional<std::string> organizationId;
    std::optional<std::string> locationId;
    std::optional<std::string> bedId;
    std::optional<std::string> procedurName;
    std::vector<ObservationDetail> detail;  // empty when absent
    std::optional<Patient> patient;
    std::optional<Location> location;
    std::optional<Json> bed;
    std::optional<Practitioner> practitioner;
};

} // namespace his
