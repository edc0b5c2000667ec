#pragma once

// The pharmacy's records: prescriptions with their drug lines, prescription templates, the ward
// drug-order collections, adverse-drug-reaction reports and the dashboard's top drugs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/json_record.h"
#include "core/base/record.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/directory/service.h"
#include "core/erp/drug.h"
#include "core/patient/patient.h"

namespace his {

// One prescribed drug line. Its base keys are read leniently ("id" is "" when absent, dates in
// the zone of their text); of the joined users only the creator is kept, for the drug label, and
// neither is written. The writer adds "frequencyMapped", the frequency's label at write time.
struct PrescriptionDetails : BaseTableVoid {
    HIS_RECORD(PrescriptionDetails, BaseTableVoid)
    std::optional<std::string> prescriptionId;
    std::optional<std::int64_t> odooId;  // the ERP product of the drug
    // The drug: read from the line's "drug" map, replaced by the pharmacy's join. Shared, since
    // many lines name the same product.
    std::shared_ptr<const Drug> drug;
    std::optional<Json> dose;       // as written, with its unit
    std::optional<Json> dailyDose;  // as written
    std::optional<std::string> frequency;  // a code of the frequency table
    std::optional<std::string> duration;   // the text form of what the key holds; "null" when absent
    std::optional<std::string> routeOfAdministration;  // without the "Drug_" prefix
    std::optional<std::string> specialInstruction;
    std::optional<DateTime> requestedDate;  // in the zone of the text
    std::optional<std::string> stopType;
    std::optional<DateTime> stopDate;       // in the zone of the text
    std::optional<std::string> priority;
    std::optional<std::string> prnTermOfUse;
    std::optional<std::string> infuseOver;
    std::optional<std::string> infuseRate;
    std::optional<std::string> infuseVolume;
    std::optional<std::string> status;
    std::optional<double> quantity;
    std::optional<double> dispencedCount;  // spelt so on the wire
    std::optional<std::string> patientId;
    std::optional<std::string> serviceId;
    // The server's drug group of the line: kept so an edited prescription gets its groups back,
    // never written.
    std::optional<std::int64_t> groupNumber;

    // The frequency's label in the frequency table; empty for a code it does not know.
    std::string frequencyMapped() const;
};

// A prescription of a patient by one practitioner for a visit or an admission; "prescriptionType"
// is a code of the prescription types. "details" is written null when the map had no list.
struct Prescription : BaseTableVoid {
    HIS_RECORD(Prescription, BaseTableVoid)
    std::optional<std::string> patientId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> status;
    std::optional<std::string> compositionId;
    std::optional<Patient> patient;
    std::optional<Practitioner> practitioner;
    // Nothing when the map has no list (not an empty list).
    std::optional<std::vector<PrescriptionDetails>> details;
    std::optional<std::string> prescriptionType;
    std::optional<std::string> visitId;
    std::optional<std::string> admissionId;
};

// A practitioner's saved prescription template; its writer gives no dates.
struct PrescriptionPackage : BaseTableVoid {
    HIS_RECORD(PrescriptionPackage, BaseTableVoid)
    std::optional<std::string> practitionerId;  // the owner
    std::optional<Practitioner> practitioner;
    std::optional<std::vector<PrescriptionDetails>> details;
    std::optional<std::string> name;
    std::optional<std::string> description;
};

// One row of the dashboard's most prescribed drugs.
struct PharmacyDashboardMostPrescribedDrug : BaseBody {
    HIS_RECORD_ROOT(PharmacyDashboardMostPrescribedDrug)
    std::optional<std::string> drugId;
    std::optional<Json> drugCount;  // a number as sent
    std::shared_ptr<const Drug> drug;  // set by the pharmacy repository; written under "drug"
};

// An adverse drug reaction report. Its own dates are read leniently and kept in the zone of
// their text.
struct SideEffect : BaseTableVoid {
    HIS_RECORD(SideEffect, BaseTableVoid)
    std::optional<std::string> patientId;
    std::optional<double> weight;  // kilograms, a JSON number (72 or 72.5)
    std::optional<double> height;  // centimetres, likewise
    std::optional<std::int64_t> previousSideEffectDrugId;
    std::optional<std::int64_t> drugId;
    std::optional<std::string> drugType;
    std::optional<DateTime> startDate;
    std::optional<DateTime> endDate;
    std::optional<std::string> diagnosesId;
    std::optional<std::string> singleDose;
    std::optional<std::string> dailyDose;
    std::optional<DateTime> sideEffectStartDate;
    std::optional<std::string> sideEffectLevel;
    std::optional<std::string> sideEffectSymptom;
    std::optional<std::string> action;
    std::optional<std::string> changes;
    std::optional<std::string> endSideEffect;
    std::optional<std::string> practitionerId;
};

// One drug line of a ward's order collection; its base keys without the joined users. The
// received quantity and person keep their misspelt keys ("recievedQuantity", "recievedBy").
struct PharmacyOrderCollectionDetail : BaseTableVoid {
    HIS_RECORD(PharmacyOrderCollectionDetail, BaseTableVoid)
    std::optional<std::string> locationOrderCollectionId;
    std::optional<Json> odooDrugId;         // the ERP product, a number as sent
    std::optional<Json> requestedQuantity;  // a number as sent
    std::optional<Json> recievedQuantity;   // a number as sent
    std::optional<std::string> recievedBy;
    std::optional<std::string> status;
    std::optional<std::string> patientId;
    std::optional<Service> service;  // the drug as a catalogue service
};

// A ward's drug-order collection as the server keeps it. The target warehouse travels as
// "targetLocationid" (lower-case id); the period's dates are read leniently (unreadable text is
// no date) and stay in the zone of their text. The server sets "status" (REQUESTED, CONFIRMED,
// PREPARED, DELIVERED).
struct PharmacyOrderCollection : BaseTableVoid {
    HIS_RECORD(PharmacyOrderCollection, BaseTableVoid)
    std::optional<std::string> sourceLocationId;
    std::optional<std::string> targetLocationid;
    std::optional<std::string> locationId;  // the ward
    std::optional<DateTime> startDate;
    std::optional<DateTime> endDate;
    std::optional<std::string> approvedBy;
    std::optional<std::string> status;
    std::vector<PharmacyOrderCollectionDetail> details;  // empty when the map has none
    std::optional<Location> location;
    std::optional<Practitioner> approvedByPractitioner;
    std::optional<std::int64_t> mainPickingId;
    std::optional<std::int64_t> transitPickingId;
    std::vector<PrescriptionDetails> prescriptionDetails;  // one drug label each
};

// The preview of a ward's prescribed drugs for a period: the prescription lines found, each
// with its patient (a line without "patientId" fails the reply), and the summed quantity per
// drug's service id, as reals in the reply's order.
struct PharmacyOrderCollectionResponse : BaseBody {
    HIS_RECORD_ROOT(PharmacyOrderCollectionResponse)
    using Sums = std::vector<std::pair<std::string, double>>;
    std::vector<PrescriptionDetails> detail;  // empty when the map has none
    std::optional<Sums> quantitySumByDrug;    // nothing when the map has none

    // The sum under the service id; nothing when the map holds none.
    std::optional<double> sumFor(const std::string& serviceId) const;
    // Every sum added up; 0 without a map.
    double totalQuantity() const;
};

} // namespace his
