#pragma once

// One allergy of a patient: carried on an admission and shown by the patient card. The encounter
// repository builds the entries from the patient's allergy template results; no reply carries
// them, so there is no reader.

#include <optional>
#include <string>

#include "core/base/record.h"

namespace his {

struct Allergy {
    HIS_WRITTEN(Allergy, void)
    std::optional<std::string> name;
    std::optional<std::string> reaction;
    std::optional<std::string> category;
    std::optional<std::string> criticality;
    std::optional<std::string> comment;
};

} // namespace his
