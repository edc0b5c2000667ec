#pragma once

// Radiology records: an order for one imaging service, the study that carries it out, a report
// written on a study and the imaging service of the catalogue. An order and its study nest each
// other only as deep as the server sent them, each level owning its own copy.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/record.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/directory/service.h"
#include "core/patient/patient.h"

namespace his {

// One written report (conclusion) on a study. Written with the ten audit keys, without the
// joined users.
struct RadiologyStudyReport : BaseTableVoid {
    HIS_RECORD(RadiologyStudyReport, BaseTableVoid)
    std::optional<std::string> studyId;
    std::optional<std::string> reportText;
    std::optional<std::string> reportedById;
    std::optional<Practitioner> reportedBy;
};

// An imaging service: every service key, then the modality-worklist attributes of the service.
// Written in its own shorter form, the keys the radiology services screen edits.
struct RadiologyService : Service {
    HIS_RECORD(RadiologyService, Service)
    std::unique_ptr<Service> clone() const override;

    std::optional<std::string> modality;
    std::optional<std::string> aeTitle;
    std::optional<std::string> station;
    std::optional<std::string> spStepId;
    std::optional<std::string> spStepDesc;
    std::optional<std::string> reqProcId;
    std::optional<std::string> reqProcDesc;
};

struct RadiologyOrder;

// The study that carries out an order; "status" is "BOOKED", "ON_PROGRESS" or "FINAL".
struct RadiologyStudy : BaseTableVoid {
    HIS_RECORD(RadiologyStudy, BaseTableVoid)
    std::optional<std::string> orderId;
    std::optional<Boxed<RadiologyOrder>> order;
    std::optional<std::string> studyInstanceUid;  // the DICOM Study Instance UID
    std::optional<std::string> studyAccessionUid;
    std::optional<std::string> studyDescription;
    std::optional<std::string> status;
    std::optional<std::string> modality;
    std::optional<std::string> practionerId;  // spelt so on the wire
    std::optional<Practitioner> practitioner;
    std::vector<RadiologyStudyReport> reports;  // empty when absent
    std::optional<std::string> patientId;
    std::optional<Patient> patient;
    std::optional<DateTime> scheduledDate;  // in the zone of the text

    // "yyyy/MM/dd HH:mm" of the creation, a blank, the name of the order's service; either part
    // empty when missing.
    std::string getTitle() const;
};

// A doctor's order for one imaging service; "priority" is a code of the laboratory priorities.
struct RadiologyOrder : BaseTableVoid {
    HIS_RECORD(RadiologyOrder, BaseTableVoid)
    std::optional<std::string> patientId;
    std::optional<std::string> visitId;
    std::optional<std::string> orderDetailId;
    std::optional<std::string> serviceId;
    std::optional<RadiologyService> service;
    std::optional<std::string> studyId;
    std::optional<RadiologyStudy> study;
    std::optional<DateTime> requestedDate;  // local time
    std::optional<std::string> status;
    std::optional<std::string> detail;
    std::optional<std::string> priority;
    std::optional<std::string> reason;
    std::optional<std::string> instruction;
    std::optional<bool> isPregnant;
    std::optional<std::string> pregnancyWeek;
    std::optional<std::string> lastPeriod;
    std::optional<std::string> transportMode;
    std::optional<std::string> sendTo;
    std::optional<std::string> specialityId;
    std::optional<Specialty> speciality;
    std::optional<Patient> patient;
    std::optional<std::string> locationId;
    std::optional<DateTime> scheduledDate;  // local time
};

} // namespace his
