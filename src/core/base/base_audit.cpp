/*
 * Reads and writes audit history, whose rows arrive as lists of three: a record, a time stamp map
 * and an action. readAuditRow() is the strict reader and hands back id, time and action;
 * BaseAudit::fromArray() is looser and accepts a null record or action. Both depend on
 * readMicros() for the time. readAuditFeed() applies fromArray() to the rows of a page, and
 * findDifferences() compares two record states. Input of the wrong shape is reported by throwing
 * RecordReadError.
 */
#include "core/base/base_audit.h"

#include "core/base/checked_math.h"
#include "core/base/schema.h"

namespace his {

namespace audit_detail {

// The "timestamp" of a time stamp map as epoch microseconds; throws RecordReadError.
static std::int64_t readMicros(const Json& meta, const std::string& record) {
    const auto ts = meta.find("timestamp");
    if (ts == meta.end() || !ts->is_number_integer())
        throw RecordReadError(record, "timestamp", "integer", ts == meta.end() ? "nothing" : jsonKindName(*ts));
    // Milliseconds whose microseconds fit in 64 bits; anything else is refused, never wrapped.
    const auto micros = ts->is_number_unsigned() && ts->get<std::uint64_t>() > INT64_MAX
                            ? std::nullopt
                            : checked::mul(ts->get<std::int64_t>(), 1000);
    // The largest timestamp accepted is 9223372036854775, which still fits after the
    // multiplication; 1500 gives 1500000.
    if (!micros) throw RecordReadError(record, "timestamp", "milliseconds in range", ts->dump());
    return *micros;
}

// Only checks that row[0] is an object and leaves reading it to the caller. The out parameters are
// filled along the way: a bad action throws after id and timestamp are set, and a missing or null
// "id" leaves id as the caller passed it.
void readAuditRow(const Json& row, const std::string& record, std::optional<std::string>& id, DateTime& timestamp,
                  std::string& action) {
    if (!row.is_array() || row.size() != 3)
        throw RecordReadError(record, "", "list of three", jsonKindName(row));
    if (!row[0].is_object()) throw RecordReadError(record, "0", "object", jsonKindName(row[0]));
    const Json& meta = row[1];
    if (!meta.is_object()) throw RecordReadError(record, "1", "object", jsonKindName(meta));
    const std::int64_t micros = readMicros(meta, record);
    if (const auto it = meta.find("id"); it != meta.end() && !it->is_null()) {
        if (!it->is_string()) throw RecordReadError(record, "id", "text", jsonKindName(*it));
        id = it->get<std::string>();
    }
    timestamp = DateTime::fromEpochMicros(micros);
    if (!row[2].is_string()) throw RecordReadError(record, "2", "text", jsonKindName(row[2]));
    action = row[2].get<std::string>();
}
// Writes named keys, not the list of three that readAuditRow() takes. The timestamp loses what is
// finer than a millisecond: 1500999 microseconds are written as 1500.
Json writeAuditRow(const char* recordKey, Json record, const std::optional<std::string>& id,
                   const DateTime& timestamp, const std::string& action) {
    Json time = Json::object();
    time["id"] = id ? Json(*id) : Json();
    time["timestamp"] = timestamp.toEpochMicros() / 1000;
    time["convertedTimestamp"] = timestamp.toIsoString();
    Json out = Json::object();
    out[recordKey] = std::move(record);
    out["timeStamp"] = std::move(time);
    out["action"] = action;
    return out;
}
} // namespace audit_detail

AuditTime AuditTime::fromJson(const Json& json) {
    static const std::string record = "AuditTime";
    if (!json.is_object()) throw RecordReadError(record, "", "object", jsonKindName(json));
    AuditTime out;
    if (const auto it = json.find("id"); it != json.end() && !it->is_null()) {
        // This id is an integer, unlike the text id in readAuditRow(). An unsigned value above
        // INT64_MAX would not fit the signed conversion below, so it is refused first.
        if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX))
            throw RecordReadError(record, "id", "integer", jsonKindName(*it));
        out.id = it->get<std::int64_t>();
    }
    const std::int64_t micros = audit_detail::readMicros(json, record);
    // micros came from a multiplication by 1000, so the division restores the exact milliseconds.
    out.timestamp = micros / 1000;
    out.convertedTimestamp = DateTime::fromEpochMicros(micros);
    return out;
}

Json AuditTime::toJson() const {
    Json out = Json::object();
    out["id"] = id ? Json(*id) : Json();
    out["timestamp"] = timestamp ? Json(*timestamp) : Json();
    out["convertedTimestamp"] = convertedTimestamp.toIsoString();
    return out;
}

// A null record or action leaves data or action unset, but the time stamp in the middle is
// required: AuditTime::fromJson() throws on null.
BaseAudit BaseAudit::fromArray(const Json& row) {
    if (!row.is_array() || row.size() != 3) throw RecordReadError(kRecordName, "", "list of three", jsonKindName(row));
    if (!row[0].is_object() && !row[0].is_null()) throw RecordReadError(kRecordName, "0", "object", jsonKindName(row[0]));
    if (!row[2].is_string() && !row[2].is_null()) throw RecordReadError(kRecordName, "2", "text", jsonKindName(row[2]));
    BaseAudit out;
    out.timeStamp = AuditTime::fromJson(row[1]);
    if (row[0].is_object()) out.data = row[0];
    if (row[2].is_string()) out.action = row[2].get<std::string>();
    return out;
}

Json BaseAudit::toJson() const {
    Json out = Json::object();
    out["timeStamp"] = timeStamp.toJson();
    out["action"] = action ? Json(*action) : Json();
    out["data"] = data ? *data : Json();
    return out;
}

// Values of current go under "old" and those of other under "new"; equal keys are left out and
// nested objects are compared key by key. For {"a":1,"b":{"x":2}} against
// {"a":1,"b":{"x":3},"c":4} the result is {"b":{"x":{"old":2,"new":3}},"c":{"old":null,"new":4}}.
// A side that is not an object counts as having no keys.
Json BaseAudit::findDifferences(const Json& current, const Json& other) {
    static const Json none;
    const auto pair = [](const Json& oldValue, const Json& newValue) {
        Json p = Json::object();
        p["old"] = oldValue;
        p["new"] = newValue;
        return p;
    };
    Json out = Json::object();
    const bool otherIsMap = other.is_object();
    if (current.is_object())
        for (const auto& [key, value] : current.items()) {
            const auto there = otherIsMap ? other.find(key) : other.end();
            if (!otherIsMap || there == other.end()) {
                out[key] = pair(value, none);
            } else if (value == *there) {
                continue;
            } else if (value.is_object() && there->is_object()) {
                Json nested = findDifferences(value, *there);
                if (!nested.empty()) out[key] = std::move(nested);
            } else {
                // Lists are compared as a whole, so one changed element reports both complete
                // lists.
                out[key] = pair(value, *there);
            }
        }
    if (otherIsMap)
        for (const auto& [key, value] : other.items())
            if (!current.is_object() || !current.contains(key)) out[key] = pair(none, value);
    return out;
}

std::vector<BaseAudit> readAuditFeed(const Json& page) {
    LeftOutItems leftOut;
    return readAuditFeed(page, leftOut);
}

std::vector<BaseAudit> readAuditFeed(const Json& page, LeftOutItems& leftOut) {
    if (!page.is_object()) throw RecordReadError("BaseAudit", "", "object", jsonKindName(page));
    const auto rows = page.find("data");
    std::vector<BaseAudit> out;
    // A page without "data", or with null there, is an empty feed; any other value that is not a
    // list throws.
    if (rows == page.end() || rows->is_null()) return out;
    if (!rows->is_array()) throw RecordReadError("BaseAudit", "data", "list", jsonKindName(*rows));
    out.reserve(rows->size());
    std::size_t index = 0;
    // The row is parsed before anything is appended, so a row that throws adds no entry, and index
    // follows the row's position in the page.
    for (const Json& row : *rows)
        list_detail::readItem(index++, leftOut, [&] { out.push_back(BaseAudit::fromArray(row)); });
    return out;
}

} // namespace his
