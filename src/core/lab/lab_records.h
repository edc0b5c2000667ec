#pragma once

// The small laboratory records read from the laboratory area's replies.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/base/date_time.h"
#include "core/base/json_record.h"

namespace his {

// One result of one analysis for a patient: a row of the result matrix. Only the base "id".
struct LabResultSimple : BaseTableId {
    HIS_RECORD(LabResultSimple, BaseTableId)
    std::optional<std::string> code;
    std::optional<std::string> typeId;
    std::optional<std::string> type;
    std::optional<std::string> nameMn;
    std::optional<std::string> nameEn;
    std::optional<std::string> reference;
    std::optional<std::string> result;
    std::optional<std::string> flag;
    std::optional<std::string> unit;
    std::optional<bool> istest;
    std::optional<bool> hasparameter;
    std::optional<std::string> parent;
    std::optional<std::string> paid;
    std::optional<std::string> danger;
    std::optional<std::string> specimen;
    std::optional<std::string> deviceName;
    std::optional<std::string> collectedTechnician;
    std::optional<DateTime> colledtedDate;
    std::optional<std::string> performedTechnician;
    std::optional<DateTime> performedDate;
    std::optional<std::string> confirmedDoctor;
    std::optional<DateTime> confirmedDate;
    std::optional<std::string> rtype;
    std::optional<Json> low;   // integer or decimal as sent
    std::optional<Json> high;  // integer or decimal as sent
    std::optional<std::string> barcode;
    std::optional<std::string> specimenId;
};

// A predefined result value of an analysis.
struct LabResult : BaseTableVoid {
    HIS_RECORD(LabResult, BaseTableVoid)
    std::optional<std::string> analyzeId;
    std::optional<std::string> value;
};

// A bacteria class, or a bacterium with its class in `type`.
struct LabBacteriaList : BaseTableVoid {
    HIS_RECORD(LabBacteriaList, BaseTableVoid)
    std::optional<std::string> type;
    std::optional<std::string> code;
    std::optional<std::string> name;
    std::optional<std::int64_t> seq;
};

struct LabAntibiotics : BaseTableVoid {
    HIS_RECORD(LabAntibiotics, BaseTableVoid)
    std::optional<std::string> classId;
    std::optional<std::string> code;
    std::optional<std::string> name;
    std::optional<std::int64_t> seq;
    std::optional<std::string> low;
    std::optional<std::string> high;
    std::optional<std::string> volume;
    std::optional<std::string> remarks;
};

// One antibiotic susceptibility result of an isolate.
struct LabBacResults {
    HIS_RECORD_ROOT(LabBacResults)
    std::optional<std::string> id;
    std::optional<std::string> resultAmount;
    std::optional<std::string> resultSIR;
};

// One result value typed for a result line.
struct LabResults {
    HIS_RECORD_ROOT(LabResults)
    std::optional<std::string> id;
    std::optional<std::string> result;
};

// Laboratory records kept whole until the laboratory screens build them field by field.
HIS_JSON_STAND_IN(SpecimenDetail)
HIS_JSON_STAND_IN(SpecimenDetails)
HIS_JSON_STAND_IN(LabVisit)
HIS_JSON_STAND_IN(LabMainOrder)
HIS_JSON_STAND_IN(LabAnalyze)
HIS_JSON_STAND_IN(LabAnalyzeReference)
HIS_JSON_STAND_IN(LabTestTube)       // tubes, units and makers: {id, name}
HIS_JSON_STAND_IN(LabTestType)       // analysis types and samples: {id, nameMn, nameEn}
HIS_JSON_STAND_IN(LabTestEquipment)
HIS_JSON_STAND_IN(LabTestMaker)
HIS_JSON_STAND_IN(LabResultValue)    // also the body of a new result value
HIS_JSON_STAND_IN(LabBacteria)
HIS_JSON_STAND_IN(LabDashboardService)
HIS_JSON_STAND_IN(LabDashboardPriority)
HIS_JSON_STAND_IN(LabDashboardType)

} // namespace his
