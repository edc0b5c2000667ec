#pragma once

// Rows of a record's audit history.

#include <optional>
#include <string>

#include "core/base/json_record.h"
#include "core/base/date_time.h"

namespace his {

// One entry of a record's audit history, read from one reply row [data, time stamp, action].
struct BaseAudit {
    static constexpr const char* kRecordName = "BaseAudit";
    std::optional<Json> data;       // the changed data, a map
    Json timestamp = Json::object();
    std::optional<std::string> action;
    // Throws RecordReadError when the row is not a list.
    static BaseAudit fromArray(const Json& row);
};

namespace audit_detail {
// Checks the row's shape and reads its second and third elements; throws RecordReadError.
void readAuditRow(const Json& row, const std::string& record, std::optional<std::string>& id, DateTime& timestamp,
                  std::string& action);
} // namespace audit_detail

// One revision of a record R, read from one reply row of three elements: the record's JSON object
// at that revision (read by R::fromJson), {"id", "timestamp" (milliseconds since the epoch)} and
// the action text. A row of another shape fails the read; errors name the record "<R>Audit".
template <class R> struct Audit {
    R record;
    std::optional<std::string> id;
    DateTime timestamp;
    std::string action;

    static Audit fromArray(const Json& row) {
        Audit a;
        audit_detail::readAuditRow(row, std::string(R::kRecordName) + "Audit", a.id, a.timestamp, a.action);
        a.record = R::fromJson(row[0]);
        return a;
    }
};

} // namespace his
