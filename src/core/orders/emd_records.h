#pragma once

// Insurance records of the order screens that the insurance bodies read, kept whole.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/json_record.h"
#include "core/base/date_time.h"

namespace his {

// The insurance claim line.
struct EmdDiagnosis : JsonRecordBase {
    static constexpr const char* kRecordName = "EmdDiagnosis";
    static EmdDiagnosis fromJson(const Json& json);
    std::optional<DateTime> dateCreated;  // local time
    Json value(const char* key) const;    // null when absent
    std::optional<std::string> text(const char* key) const;
    std::optional<double> number(const char* key) const;
};

// One DRG cost row.
struct EmdHicsCost : JsonRecordBase {
    static constexpr const char* kRecordName = "EmdHicsCost";
    static EmdHicsCost fromJson(const Json& json);
    std::optional<Json> serviceId, amountHi, amountCit, amountTotal;  // numbers
};

// A referral approval.
struct EmdApproval : JsonRecordBase {
    static constexpr const char* kRecordName = "EmdApproval";
    static EmdApproval fromJson(const Json& json);
    std::optional<std::string> approvalCode;
};

// An organization on the citizen's social-insurance record.
struct EmdOrgItem : BaseBody {
    HIS_RECORD(EmdOrgItem, BaseBody)
    std::optional<std::string> orgId, orgName, province, provinceId, regnum, siId;
};

// One discounted drug of the insurance service's list.
struct EmdDrugTablet : JsonRecordBase {
    HIS_TABLE(EmdDrugTablet, void)
    static EmdDrugTablet fromJson(const Json& json);
    std::optional<std::int64_t> tbltId;
    std::optional<std::string> tbltNameMon, tbltNameInter, tbltTypeName;
    std::optional<std::int64_t> packGroup;
    std::optional<std::int64_t> isDiscount;
    std::optional<bool> tbltIsDiscount;
};

} // namespace his
