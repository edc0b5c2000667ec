#pragma once

// The pharmacy's records: prescriptions with their drug lines, prescription templates, the ward
// drug-order collections, adverse-drug-reaction reports and the dashboard's top drugs. The
// prescription records keep their maps whole until the prescription screens build them field by
// field; what the drug joins need is typed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_record.h"
#include "core/base/record.h"
#include "core/erp/drug.h"

namespace his {

// One prescribed drug line.
struct PrescriptionDetails : JsonRecordBase {
    static constexpr const char* kRecordName = "PrescriptionDetails";
    std::string id;                      // "" when the line has none
    std::optional<std::int64_t> odooId;  // the ERP product of the drug
    // The drug: read from the line's "drug" map, replaced by the pharmacy's join. Shared, since
    // many lines name the same product.
    std::shared_ptr<const Drug> drug;

    static PrescriptionDetails fromJson(const Json& json);
    // The kept map with "drug" in its place: the drug's map, or null.
    Json toJson() const override;
};

// A record with drug lines under "details".
struct PrescriptionLinesRecord : JsonRecordBase {
    // Nothing when the map has no list (not an empty list).
    std::optional<std::vector<PrescriptionDetails>> details;
    // The kept map with "details" in its place: each line's map, or null.
    Json toJson() const override;

protected:
    void readDetails(const Json& json, const char* record);
};

// A prescription of a patient by one practitioner for a visit or an admission.
struct Prescription : PrescriptionLinesRecord {
    static constexpr const char* kRecordName = "Prescription";
    static Prescription fromJson(const Json& json);
};

// A practitioner's saved prescription template.
struct PrescriptionPackage : PrescriptionLinesRecord {
    static constexpr const char* kRecordName = "PrescriptionPackage";
    static PrescriptionPackage fromJson(const Json& json);
};

// One row of the dashboard's most prescribed drugs.
struct PharmacyDashboardMostPrescribedDrug : BaseBody {
    HIS_RECORD_ROOT(PharmacyDashboardMostPrescribedDrug)
    std::optional<std::string> drugId;
    std::optional<Json> drugCount;  // a number as sent
    std::shared_ptr<const Drug> drug;  // set by the pharmacy repository; written under "drug"
};

// Records kept whole until the pharmacy screens build them field by field.
HIS_JSON_STAND_IN(SideEffect)
HIS_JSON_STAND_IN(PharmacyOrderCollection)
HIS_JSON_STAND_IN(PharmacyOrderCollectionResponse)

} // namespace his
