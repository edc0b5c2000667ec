#pragma once

// The inputs of the record screen, read from its route's arguments or given by an enclosing
// screen.

#include <optional>
#include <string>

#include "core/app/route_args.h"
#include "core/emr/emr_provider.h"
#include "core/emr/emr_type.h"

namespace his {

struct EmrScreenInputs {
    std::string visitId;
    std::string patientId;
    EMRType emrType = EMRType::outpatient;
    std::optional<std::string> speciality;
    std::optional<bool> emd;  // nothing: not given (a non-insurance record)
    std::optional<std::string> specialityId;
    std::optional<std::string> admissionId;
    std::optional<std::string> parentVisitId;  // the admission's own visit, parent of the stay's visits
    std::optional<std::string> studyId;
    std::string navigationPath;
    bool hideProfileCard = false;
    bool showOrderTable = true;
    std::optional<std::string> emergencyCaseId;

    // From the "/emr-home" route's arguments; a kind no value is named by reads as outpatient.
    static EmrScreenInputs fromRouteArgs(const EmrRouteArgs& args);
    // What a record state made for these inputs starts with.
    EmrRecordArgs recordArgs() const;
};

} // namespace his
