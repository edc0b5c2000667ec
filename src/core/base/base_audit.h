#pragma once

// Rows of a record's audit history.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_record.h"
#include "core/base/date_time.h"
#include "core/base/list_response.h"

namespace his {

// The time stamp of one audit entry: the server's revision number and the moment of the change.
struct AuditTime {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> timestamp;  // milliseconds since the epoch
    DateTime convertedTimestamp;            // timestamp in local time

    // {"id", "timestamp"}: "id" a whole number or null, "timestamp" a whole number of
    // milliseconds in range. Throws RecordReadError otherwise.
    static AuditTime fromJson(const Json& json);
    // {"id", "timestamp", "convertedTimestamp" (ISO text of the local time)}.
    Json toJson() const;
};

// One entry of a record's audit history, read from one reply row [data, time stamp, action].
struct BaseAudit {
    static constexpr const char* kRecordName = "BaseAudit";
    std::optional<Json> data;  // the record's fields in this state, a map
    AuditTime timeStamp;
    std::optional<std::string> action;  // "ADD", "MOD", "DEL"

    // Throws RecordReadError when the row is not a list of three with a map or null, a time stamp
    // map and a text or null.
    static BaseAudit fromArray(const Json& row);
    // {"timeStamp", "action", "data"}.
    Json toJson() const;

    // The fields of `current` that differ from `other`: {"old": current's value, "new": other's}
    // per field, a missing field counting as null; nested maps give their own differences (only
    // when there are some). Values, lists and maps compare by value. Fields of `current` first,
    // in its order, then those only `other` has.
    static Json findDifferences(const Json& current, const Json& other);
};

// The entries of an audit reply page ({"data": [row, ...]}), in reply order. A row that does not
// read is left out, counted in `leftOut` and logged; a page that is not a map, or whose "data" is
// neither a list nor null, throws RecordReadError.
std::vector<BaseAudit> readAuditFeed(const Json& page, LeftOutItems& leftOut);
std::vector<BaseAudit> readAuditFeed(const Json& page);

namespace audit_detail {
// Checks the row's shape and reads its second and third elements; throws RecordReadError.
void readAuditRow(const Json& row, const std::string& record, std::optional<std::string>& id, DateTime& timestamp,
                  std::string& action);
// {recordKey: record, "timeStamp": {"id", "timestamp" (milliseconds), "convertedTimestamp" (ISO
// text of the local time)}, "action"}.
Json writeAuditRow(const char* recordKey, Json record, const std::optional<std::string>& id,
                   const DateTime& timestamp, const std::string& action);
} // namespace audit_detail

// One revision of a record R, read from one reply row of three elements: the record's JSON object
// at that revision (read by R::fromJson), {"id", "timestamp" (milliseconds since the epoch)} and
// the action text. A row of another shape fails the read; errors name the record "<R>Audit". In a
// page of rows, a row that does not read is left out as every page leaves out its unread items.
template <class R> struct Audit {
    R record;
    std::optional<std::string> id;
    DateTime timestamp;
    std::string action;

    // The row map of the history tables: the record's map under R::kAuditKey ("slot"), then
    // "timeStamp" and "action".
    Json toJson() const
        requires requires { R::kAuditKey; }
    {
        return audit_detail::writeAuditRow(R::kAuditKey, record.toJson(), id, timestamp, action);
    }

    static Audit fromArray(const Json& row) {
        Audit a;
        audit_detail::readAuditRow(row, std::string(R::kRecordName) + "Audit", a.id, a.timestamp, a.action);
        a.record = R::fromJson(row[0]);
        return a;
    }
};

} // namespace his
