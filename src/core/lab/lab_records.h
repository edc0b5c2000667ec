#pragma once

// The small laboratory records read from the laboratory area's replies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/base/date_time.h"
#include "core/base/json_record.h"
#include "core/lab/lab_references.h"
#include "core/lab/specimen.h"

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

// One laboratory order line: one ordered test of a visit, with its specimen and the service
// ordered. Kept whole: the writer gives the server's map back as it came.
struct LabMainOrder : BaseTableVoid {
    HIS_RECORD(LabMainOrder, BaseTableVoid)
    Json raw = Json::object();
    std::optional<std::string> visitId;
    std::optional<std::string> patientId;
    std::optional<std::string> locationId;
    std::optional<std::string> organizationId;
    std::optional<std::string> paymentStatus;
    std::optional<std::string> barcode;      // empty until the laboratory makes one
    std::optional<std::string> barcodeDate;  // as sent, not read as a date
    std::optional<std::string> note;
    std::optional<std::string> specimenId;
    std::optional<Specimen> specimen;
    std::optional<LabService> service;
    std::optional<Tube> department;
    std::optional<Tube> ward;
    std::optional<bool> isPregnant;
    std::optional<std::string> pregnancyWeek;
    std::optional<std::string> lastPeriod;
    std::optional<std::string> transportMode;
    std::optional<std::string> sendTo;
    std::optional<Patient> patient;
    std::optional<bool> urgent;
    std::optional<DateTime> scheduledDate;  // local time; text that does not parse leaves it empty
};

// The laboratory's catalogue records. Their audit dates stay in the zone the text gives, and each
// keeps the server's map whole for the tables and the suggestions that carry it.

// A tube kind or a measurement unit; also the reply of adding and changing a maker.
struct LabTestTube : BaseTableId {
    HIS_RECORD(LabTestTube, BaseTableId)
    Json raw = Json::object();
    std::optional<std::string> name;
};

// A test type or a sample kind.
struct LabTestType : BaseTableId {
    HIS_RECORD(LabTestType, BaseTableId)
    Json raw = Json::object();
    std::optional<std::string> nameMn;
    std::optional<std::string> nameEn;
};

// An analyser with its maker.
struct LabTestEquipment : BaseTableId {
    HIS_RECORD(LabTestEquipment, BaseTableId)
    Json raw = Json::object();
    std::optional<std::string> name;
    std::optional<std::string> makerId;
    std::optional<Tube> make;
};

// An equipment maker with its equipment; no list when the map has none.
struct LabTestMaker : BaseTableId {
    HIS_RECORD(LabTestMaker, BaseTableId)
    Json raw = Json::object();
    std::optional<std::string> name;
    std::optional<std::vector<LabTestEquipment>> equipments;
};

// Laboratory records kept whole until the laboratory screens build them field by field.
HIS_JSON_STAND_IN(LabVisit)
HIS_JSON_STAND_IN(LabAnalyze)
HIS_JSON_STAND_IN(LabAnalyzeReference)
HIS_JSON_STAND_IN(LabResultValue)    // also the body of a new result value
HIS_JSON_STAND_IN(LabBacteria)
HIS_JSON_STAND_IN(LabDashboardService)
HIS_JSON_STAND_IN(LabDashboardPriority)
HIS_JSON_STAND_IN(LabDashboardType)

} // namespace his
