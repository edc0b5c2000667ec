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
    if (queue.typeId() == QMetaType::QString || queue.typeId() == QMetaType::QByteArray)
        return parseJsonOrDiscarded(queue.toString().toStdString());
    if (queue.canConvert<QVariantMap>())
        return parseJsonOrDiscarded(QJsonDocument::fromVariant(queue).toJson(QJsonDocument::Compact).toStdString());
    return Json();
}

} // namespace HIS_LOCAL
} // namespace

std::optional<DayServiceDetail> readDayServiceDetail(const std::optional<QVariant>& queue) {
    using namespace HIS_LOCAL;
    if (!queue || !queue->isValid()) return std::nullopt;
    const Json entry = detailObjectOf(*queue);
    if (!entry.is_object()) return std::nullopt;
    DayServiceDetail detail;
    if (const auto p = entry.find("patient"); p != entry.end() && p->is_object()) {
        detail.patientName = detailTextAt(*p, "fullName");
        if (detail.patientName.empty()) {
            const std::string last = detailTextAt(*p, "lastName");
            const std::string first = detailTextAt(*p, "firstName");
            detail.patientName = last.empty() ? first : first.empty() ? last : last + " " + first;
        }
        detail.nationalId = detailTextAt(*p, "rdNumber");
        detail.age = detailTextAt(*p, "age");
        detail.gender = detailTextAt(*p, "gender");
    }
    detail.title = detailTextAt(entry, "title");
    detail.status = detailTextAt(entry, "status");
    detail.startDate = detailDateAt(entry, "plannedStartDate");
    if (detail.startDate.empty()) detail.startDate = detailDateAt(entry, "startDate");
    detail.endDate = detailDateAt(entry, "endDateTime");
    if (detail.endDate.empty()) detail.endDate = detailDateAt(entry, "plannedEndDate");
    return detail;
}

} // namespace his
