#pragma once

// What the inpatient details screen hands down to the views inside it (a record opened there):
// the admission it shows, with its patient. Outside that screen no view finds one.

#include <optional>
#include <string>

#include "core/inpatient/inpatient_records.h"

namespace his {

struct InpatientDetailsContext {
    std::optional<Admission> admission;

    // The admission's id; empty without one.
    std::string admissionId() const { return admission ? admission->id.value_or(std::string()) : std::string(); }
    // The admission's patient; none without an admission or a patient.
    std::optional<Patient> patient() const { return admission ? admission->patient : std::nullopt; }

    static bool changesDependants(const InpatientDetailsContext& before, const InpatientDetailsContext& after) {
        return before.admissionId() != after.admissionId();
    }
};

} // namespace his
