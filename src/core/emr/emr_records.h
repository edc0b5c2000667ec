#pragma once

// Records of the clinical record that the encounter repository builds or reads.

#include <optional>
#include <string>

#include "core/base/json_record.h"

namespace his {

// One allergy of a patient, as the patient summary shows it.
struct Allergy {
    HIS_RECORD_ROOT(Allergy)
    std::optional<std::string> name;
    std::optional<std::string> reaction;
    std::optional<std::string> category;
    std::optional<std::string> criticality;
    std::optional<std::string> comment;
};

// The diagnoses and the vital signs of one flat composition map, kept whole until the clinical
// record reads them by its node-path settings.
HIS_JSON_STAND_IN(LcDiagnose)
HIS_JSON_STAND_IN(LcOpenEhrVitalSign)

} // namespace his
