#pragma once

// Records of the reception screens that episodes, appointments and practitioners read.

#include <optional>
#include <string>

#include "models/base/kept_record.h"

namespace his {

// The visit record.
struct Visit : KeptJsonRecord {
    static constexpr const char* kRecordName = "Visit";
    std::optional<std::string> id;
    static Visit fromJson(const Json& json);
};

// A practitioner's named service package.
HIS_KEPT_RECORD(PractitionerPackageService)

} // namespace his
