#pragma once

// The small laboratory records read from the laboratory area's replies.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/base/date_time.h"
#include "core/base/json_record.h"
#include "core/directory/reference_records.h"
#include "core/lab/lab_references.h"
#include "core/lab/specimen.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"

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

// A stored value of an analysis, offered in the result entry's value list; also the body of a new
// one. Its dates are read leniently in the zone of their text; the writer gives the ten audit keys
// (no joined users), then "analyzeId" and "value".
struct LabResultValue : LabResult {
    HIS_RECORD(LabResultValue, LabResult)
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

// One row of the laboratory visit list and of the confirmation and print lists; its id is its
// visit's. The base is read as the base reads it; of it only the first five keys are written.
struct LabVisit : BaseTableVoid {
    HIS_RECORD(LabVisit, BaseTableVoid)
    std::optional<std::string> visitId;
    std::optional<std::string> patientId;
    std::optional<std::string> locationId;
    std::optional<std::string> organizationId;
    std::optional<std::string> specimenId;
    std::optional<Patient> patient;
    std::optional<Tube> department;
    std::optional<Tube> ward;
    std::optional<Specialty> speciality;
    std::optional<Visit> visit;
    std::optional<std::string> statusId;
    std::optional<bool> urgent;
};

// One laboratory order line: one ordered test of a visit, with its specimen and the service
// ordered. Written with "duration" first: the whole seconds from the end of the service's
// duration after "dateCreated" until now (negative while time remains), only when both are known.
struct LabMainOrder : BaseTableVoid {
    HIS_RECORD(LabMainOrder, BaseTableVoid)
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

    // The derived "duration" at Clock::now().
    std::optional<std::int64_t> duration() const;
};

// The laboratory's catalogue records: "id", the two audit dates (read leniently in the zone of
// the text, written back in it) and the two user ids of the base, no "uuid"; every key written.

// A tube kind or a measurement unit; also the reply of adding and changing a maker.
struct LabTestTube : BaseTableId {
    HIS_RECORD(LabTestTube, BaseTableId)
    std::optional<std::string> name;
};

// A test type or a sample kind.
struct LabTestType : BaseTableId {
    HIS_RECORD(LabTestType, BaseTableId)
    std::optional<std::string> nameMn;
    std::optional<std::string> nameEn;

    // The name in the interface language the preferences hold now ("mn": Mongolian, else
    // English); "" when that name is absent, never the other one.
    std::string toString() const;
};

// An analyser with its maker.
struct LabTestEquipment : BaseTableId {
    HIS_RECORD(LabTestEquipment, BaseTableId)
    std::optional<std::string> name;
    std::optional<std::string> makerId;
    std::optional<Tube> make;
};

// An equipment maker with its equipment; no list when the map has none.
struct LabTestMaker : BaseTableId {
    HIS_RECORD(LabTestMaker, BaseTableId)
    std::optional<std::string> name;
    std::optional<std::vector<LabTestEquipment>> equipments;
};

struct LabAnalyze;

// A reference range of an analysis for a sex and an age band, or a pair of panic limits. Of the
// base only "id", which is required.
struct LabAnalyzeReference : BaseTableVoid {
    HIS_RECORD(LabAnalyzeReference, BaseTableVoid)
    std::optional<std::string> analyzeId;
    std::optional<std::string> gender;   // "MALE", "FEMALE", "ALL"
    std::optional<std::string> ageType;  // unit of the age bounds: "H", "D", "M", "Y"
    std::optional<double> low;
    std::optional<double> high;
    std::optional<double> ageLow;
    std::optional<double> ageHigh;
    std::optional<double> panicLowCriteria;
    std::optional<double> panicHighCriteria;
    std::optional<double> deltaLowCriteria;
    std::optional<double> deltaHighCriteria;
    std::optional<Boxed<LabAnalyze>> analyze;
};

// An analysis of the catalogue, or one parameter of one (`parentId`); also a catalogue service,
// read from the same object. Written as the service's keys, then its own, with "methodFull" (the
// translated method) and "mainTypeFull" (the translated title-cased main type) after "unit".
struct LabAnalyze : Service {
    HIS_RECORD(LabAnalyze, Service)
    std::unique_ptr<Service> clone() const override;

    std::optional<std::int64_t> displayNum;
    std::optional<std::string> nameMn;
    std::optional<std::string> nameEn;
    std::optional<std::string> typeId;
    std::optional<std::string> equipmentId;
    std::optional<std::string> tubeId;
    std::optional<std::string> sampleId;
    std::optional<std::string> unitId;
    std::optional<bool> hasChild;
    std::optional<bool> isService;
    std::optional<Json> referenceText;     // as sent; the reference of a "TEXT" analysis
    std::optional<std::string> referenceType;  // "TEXT" or "DETAIL" (the ranges in `refs`)
    std::optional<std::string> loincCode;
    std::optional<std::string> method;  // "R" or "S"
    std::optional<double> usage;        // read through its text form; none when that is no number
    std::optional<std::string> mainType;  // "GENERAL", "MICROBIOLOGY", "PATOLOGY", "DIVAVEDUV"
    std::optional<bool> active;
    std::optional<Sample> type;
    std::optional<Tube> tube;
    std::optional<Sample> sample;
    std::optional<LabTestEquipment> equipment;
    std::optional<Tube> unit;
    std::vector<LabAnalyzeReference> refs;  // empty when absent
    std::optional<std::string> loincCode2;
};

// One antibiotic susceptibility line of a specimen. Read as the base reads it, then its own keys;
// written as its ten own keys only.
struct LabBacteria : BaseTableVoid {
    HIS_RECORD(LabBacteria, BaseTableVoid)
    std::optional<std::string> parentId;
    std::optional<std::string> code;
    std::optional<std::string> antibioticName;
    std::optional<std::string> reference;
    std::optional<std::string> resultAmount;
    std::optional<std::string> resultSIR;
    std::optional<std::string> status;
    std::optional<std::string> low;
    std::optional<std::string> high;
};

// The dashboard's counts of one day: only the base "id", then the label and the count.
struct LabDashboardType : BaseTableId {
    HIS_RECORD(LabDashboardType, BaseTableId)
    std::optional<std::string> type;
    std::optional<std::int64_t> count;
};

struct LabDashboardPriority : BaseTableId {
    HIS_RECORD(LabDashboardPriority, BaseTableId)
    std::optional<std::string> priority;
    std::optional<std::int64_t> count;
};

struct LabDashboardService : BaseTableId {
    HIS_RECORD(LabDashboardService, BaseTableId)
    std::optional<std::string> service;
    std::optional<std::int64_t> count;
};

// One row of the laboratory report; only written. Its base is empty: "id" is "".
struct LabReport : BaseTableVoid {
    HIS_WRITTEN(LabReport, BaseTableVoid)
    LabReport() { id = std::string(); }
    std::string reportId;
    std::string date;
    std::string subsidiaryName;
    std::string contractId;
    std::string referralName;
    std::string typeId;
    std::string typeName;
    std::string medrecName;
    std::int64_t amount = 0;
    std::int64_t total = 0;
    std::int64_t discount = 0;
    std::int64_t toPay = 0;
};

} // namespace his
