#pragma once

// The rows of the dialysis screens' tables. The server keeps no dialysis records yet: the list
// rows are never built, and the examination's rows are the screen's own samples, only written.

#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/record.h"

namespace his {

// A row of the dialysis appointment list.
struct DialysisAppointmentModel : BaseBody {
    HIS_RECORD_ROOT(DialysisAppointmentModel)
    std::optional<std::string> id;
    std::optional<DateTime> date;
    std::optional<std::string> name;
    std::optional<std::string> patientId;
    std::optional<std::string> age;
    std::optional<std::string> gender;
    std::optional<std::string> dialysisType;
    std::optional<std::string> sessionType;
};

// A row of the dialysis patient table.
struct DialysisPatientModel : BaseBody {
    HIS_RECORD_ROOT(DialysisPatientModel)
    std::optional<std::string> id;
    std::optional<std::string> nationalID;
    std::optional<std::string> lastName;
    std::optional<std::string> firstName;
    std::optional<std::string> dateOfBirth;
    std::optional<std::string> age;
    std::optional<std::string> gender;
    std::optional<std::string> healthID;
    std::optional<std::string> diagnosis;
    std::optional<std::string> doctorName;
    std::optional<std::string> service;
    std::optional<std::string> episodeOfCareStatus;
    std::optional<DateTime> endDate;
    std::optional<DateTime> startDate;
};

// A row of the dialysis session table.
struct DialysisSessionModel : BaseBody {
    HIS_RECORD_ROOT(DialysisSessionModel)
    std::optional<std::string> id;
    std::optional<DateTime> date;
    std::optional<std::string> patientID;
    std::optional<std::string> lastName;
    std::optional<std::string> firstName;
    std::optional<std::string> age;
    std::optional<std::string> gender;
    std::optional<std::string> department;
    std::optional<std::string> dialysisType;
    std::optional<std::string> notes;
};

// A row of the examination's patient records: the audit keys, then "date" (ISO text), "name",
// "record" and "createdBy".
struct PatientRecordsTableModel : BaseTableVoid {
    HIS_WRITTEN(PatientRecordsTableModel, BaseTableVoid)
    std::optional<DateTime> date;
    std::optional<std::string> name;
    std::optional<std::string> record;
    std::optional<std::string> createdBy;
};

// A row of the examination's daily checklist: the audit keys, then "date" (ISO text), "name",
// "parameters" and "recordedBy".
struct DialysisChecklistTableModel : BaseTableVoid {
    HIS_WRITTEN(DialysisChecklistTableModel, BaseTableVoid)
    std::optional<DateTime> date;
    std::optional<std::string> name;
    std::optional<std::string> parameters;
    std::optional<std::string> recordedBy;
};

} // namespace his
