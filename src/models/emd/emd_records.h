#pragma once

// Insurance records of the order screens that the insurance bodies read, kept whole.

#include <optional>
#include <string>

#include "models/base/kept_record.h"
#include "utils/date_time.h"

namespace his {

// The insurance claim line.
struct EmdDiagnosis : KeptJsonRecord {
    static constexpr const char* kRecordName = "EmdDiagnosis";
    static EmdDiagnosis fromJson(const Json& json);
    std::optional<DateTime> dateCreated;  // local time
    Json value(const char* key) const;    // null when absent
    std::optional<std::string> text(const char* key) const;
    std::optional<double> number(const char* key) const;
};

// One DRG cost row.
struct EmdHicsCost : KeptJsonRecord {
    static constexpr const char* kRecordName = "EmdHicsCost";
    static EmdHicsCost fromJson(const Json& json);
    std::optional<Json> serviceId, amountHi, amountCit, amountTotal;  // numbers
};

// A referral approval.
struct EmdApproval : KeptJsonRecord {
    static constexpr const char* kRecordName = "EmdApproval";
    static EmdApproval fromJson(const Json& json);
    std::optional<std::string> approvalCode;
};

} // namespace his
