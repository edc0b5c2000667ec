#pragma once

// The records every physiotherapy screen shares. The physiotherapy screens work on the
// workstation only: nothing here is loaded from the hospital server or sent to it.
//
// - PhysioTherapy: one physiotherapy episode row, read from and written to JSON.
// - PhysioTherapyModelDemoModel: a plan (patient, ward type, practitioner, dates, length and the
//   services with their day counts), handed from screen to screen; the appointment planner takes
//   it as its route argument (physioPlanArgument / physioPlanFrom).
// - TherapyDemoModel and Therapies: the appointments the planner places on one day.
// - PhysioDashboardCount and LocalPatient: the dashboard's numbers and the row of its grid.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QMetaType>
#include <QVariant>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/record.h"
#include "core/directory/practitioner.h"
#include "core/directory/service.h"
#include "core/patient/patient.h"

namespace his {

// The ward types a plan or an episode names in its `type`.
namespace physio_ward {
inline constexpr const char* kRehabilitation = "REHABILITATION";
inline constexpr const char* kPalliativeCare = "PALLIATIVE_CARE";
inline constexpr const char* kLongTermCare = "LONG_TERM_CARE";
inline constexpr const char* kTraditionalMedicine = "TRADITIONAL_MEDICINE";
} // namespace physio_ward

// One physiotherapy episode of a patient. A blank one (id 0, nothing else) is the template row
// of the patient list.
struct PhysioTherapy : BaseBody {
    static constexpr const char* kRecordName = "PhysioTherapy";

    std::int64_t id = 0;
    std::optional<Patient> patient;
    std::optional<Practitioner> doctor;
    std::optional<std::string> status;
    std::optional<std::string> type;  // the ward type
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> current;

    // "id" must be an integer and "patient" an object (RecordReadError otherwise); "doctor"
    // absent or null reads as an empty practitioner; "total" and "current" are the integer their
    // text form spells ("12" or 12), 0 when absent or anything else ("abc", "12.5").
    static PhysioTherapy fromJson(const Json& json);
    // "patient", "doctor", "appointment" (always null: no episode carries one yet), "status",
    // "type", "total", "current", "id".
    Json toJson() const override;
};

// One service of a plan and on how many days it is given.
struct PhysioTherapyServiceModel {
    Service service;
    std::int64_t dayCount = 0;
};

// A physiotherapy plan.
struct PhysioTherapyModelDemoModel {
    std::optional<Patient> patient;
    std::string wardType;
    std::optional<Practitioner> practitioner;
    DateTime startDate;
    std::optional<DateTime> endDate;
    std::int64_t length = 0;  // days
    std::vector<PhysioTherapyServiceModel> services;
};

// The plan the patient list makes for one row's patient: REHABILITATION from `now` to seven days
// later, 7 days long, practitioner "9", and the services "1" Physiotherapy on 4 days,
// "2" Occupational Therapy on 1 day and "3" Speech Therapy on 7 days.
PhysioTherapyModelDemoModel samplePlan(std::optional<Patient> patient, const DateTime& now);

// The plan as the planner's route argument, and back; nothing for a value that holds no plan.
QVariant physioPlanArgument(const PhysioTherapyModelDemoModel& plan);
std::optional<PhysioTherapyModelDemoModel> physioPlanFrom(const QVariant& value);

// One appointment the planner placed: the service at a time, or by a queue text.
struct TherapyDemoModel {
    Service service;
    std::optional<DateTime> time;
    std::optional<std::string> queue;
};

// One day of a plan; at most one entry per service.
struct Therapies {
    std::vector<TherapyDemoModel> entries;
};

// The physiotherapy dashboard's three numbers.
// A figure no source gives is none (the screen shows "—"); nothing fills them yet.
struct PhysioDashboardCount {
    std::optional<std::int64_t> enrolledTotal;
    std::optional<std::int64_t> newPatients;
    std::optional<std::int64_t> discharged;
};

// A row of the dashboard's grid of the day's patients: only what its columns read.
struct LocalPatient : BaseBody {
    std::optional<Patient> patient;
    std::optional<DateTime> appointmentTime;
    std::optional<std::string> status;

    // {"patient", "appointment": {"dateTime"}, "status"}.
    Json toJson() const override;
};

} // namespace his

Q_DECLARE_METATYPE(his::PhysioTherapyModelDemoModel)
