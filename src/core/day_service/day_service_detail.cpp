/*
 * Turns a loosely typed queue entry into the plain texts of a detail page. detailObjectOf brings
 * text or a map to one JSON form, and readDayServiceDetail picks the fields from it. An entry that
 * is no object gives no detail at all, while an object that lacks fields gives a partly empty one.
 */
#include "core/day_service/day_service_detail.h"

#include <QJsonDocument>

#include "core/base/date_extensions.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A text or a number at `key`; "" for anything else.
std::string detailTextAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // Whole numbers take this path, so an age stored as 42 reads the same as one stored as "42";
    // other numbers keep their JSON spelling.
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    if (it->is_number()) return it->dump();
    return {};
}

std::string detailDateAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return {};
    return DateTimeFormatting::toStringFormatted(*it, std::string_view("yyyy-MM-dd HH:mm"));
}

Json detailObjectOf(const QVariant& queue) {
    // Text is taken to be JSON already. A map is first written out as JSON, so both kinds go
    // through the same parser.
    if (queue.typeId() == QMetaType::QString || queue.typeId() == QMetaType::QByteArray)
        return parseJsonOrDiscarded(queue.toString().toStdString());
    if (queue.canConvert<QVariantMap>())
        return parseJsonOrDiscarded(QJsonDocument::fromVariant(queue).toJson(QJsonDocument::Compact).toStdString());
    return Json();
}

} // namespace HIS_LOCAL
} // namespace

std::optional<DayServiceDetail> readDayServiceDetail(const std::optional<QVariant>& queue) {
    if (!queue || !queue->isValid()) return std::nullopt;
    const Json entry = HIS_LOCAL::detailObjectOf(*queue);
    if (!entry.is_object()) return std::nullopt;
    DayServiceDetail detail;
    // Without a patient object the four patient fields stay empty, but title, status and dates are
    // still read.
    if (const auto p = entry.find("patient"); p != entry.end() && p->is_object()) {
        detail.patientName = HIS_LOCAL::detailTextAt(*p, "fullName");
        if (detail.patientName.empty()) {
            const std::string last = HIS_LOCAL::detailTextAt(*p, "lastName");
            const std::string first = HIS_LOCAL::detailTextAt(*p, "firstName");
            // Used only when fullName gives nothing. The last name goes first: "A" and "B" give "A
            // B", and if one is missing the other stands alone without a stray space.
            detail.patientName = last.empty() ? first : first.empty() ? last : last + " " + first;
        }
        detail.nationalId = HIS_LOCAL::detailTextAt(*p, "rdNumber");
        detail.age = HIS_LOCAL::detailTextAt(*p, "age");
        detail.gender = HIS_LOCAL::detailTextAt(*p, "gender");
    }
    detail.title = HIS_LOCAL::detailTextAt(entry, "title");
    detail.status = HIS_LOCAL::detailTextAt(entry, "status");
    // For the start the planned date is preferred and startDate fills in; the end goes the other
    // way, endDateTime before plannedEndDate.
    detail.startDate = HIS_LOCAL::detailDateAt(entry, "plannedStartDate");
    if (detail.startDate.empty()) detail.startDate = HIS_LOCAL::detailDateAt(entry, "startDate");
    detail.endDate = HIS_LOCAL::detailDateAt(entry, "endDateTime");
    if (detail.endDate.empty()) detail.endDate = HIS_LOCAL::detailDateAt(entry, "plannedEndDate");
    return detail;
}

} // namespace his
