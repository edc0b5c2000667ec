#pragma once

// What the inpatient details screen hands to the views under it: the admission it shows.

#include <optional>

#include "core/inpatient/inpatient_records.h"

namespace his {

struct InpatientDetailsContext {
    std::optional<Admission> admission;

    // The admission's patient; none without an admission or a patient.
    std::optional<Patient> patient() const { return admission ? admission->patient : std::nullopt; }
};

} // namespace his
