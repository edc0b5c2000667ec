#pragma once

// What the inpatient details screen hands down to the views inside it (a record opened there):
// the admission and its patient. Outside that screen no view finds one.

#include <optional>
#include <string>

#include "core/patient/patient.h"

namespace his {

struct InpatientDetailsContext {
    std::string admissionId;
    std::optional<Patient> patient;

    static bool changesDependants(const InpatientDetailsContext& before, const InpatientDetailsContext& after) {
        return before.admissionId != after.admissionId;
    }
};

} // namespace his
