/*
 * Builds the order that admits a request to a bed by calling inward: body() wraps the line from
 * detail(), and detail() takes its extra fields from dataMap(). dataMap() reads its dates through
 * startOf() and losOf(), so a start that cannot be read ends as null dates and an unreadable
 * length of stay as zero days, not as an error. Each call works from the three public members
 * afresh and changes none of them.
 */
#include "core/inpatient/admit_order_builder.h"

#include <limits>
#include <utility>
#include <vector>

#include <QString>

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// A value that is absent or not an object comes back as null, which memberOf() accepts, so a room
// or bed not yet picked needs no check at the call sites.
Json mapOf(const FormValues& values, const char* key) {
    const FormValue* value = values.find(key);
    return value && value->json().is_object() ? value->json() : Json();
}

Json memberOf(const Json& map, const char* key) {
    if (!map.is_object()) return Json();
    const auto it = map.find(key);
    return it == map.end() ? Json() : *it;
}

// An empty text counts as no value, so a blank id becomes nullopt and not an id of "".
std::optional<std::string> textOf(const Json& value) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) return std::nullopt;
    return value.get<std::string>();
}

Json textOrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

Json dateOrNull(const std::optional<DateTime>& at) { return at ? Json(at->toDateString()) : Json(); }

} // namespace HIS_LOCAL
} // namespace

std::optional<DateTime> AdmitOrderBuilder::startOf(const FormValues& details) {
    const FormValue* value = details.find("startDate");
    if (!value) return std::nullopt;
    // The result is later cut to its day, so the zone decides which date is sent; both forms of
    // the value are therefore brought to local time.
    if (value->isDateTime()) return value->dateTime().toLocal();
    const std::optional<std::string> text = HIS_LOCAL::textOf(value->json());
    if (!text) return std::nullopt;
    return DateTime::parseIsoToLocal(*text);
}

std::optional<int> AdmitOrderBuilder::losOf(const FormValues& details) {
    const FormValue* value = details.find("los");
    if (!value || value->isDateTime()) return std::nullopt;
    const Json& json = value->json();
    if (json.is_number_integer()) {
        // Unsigned values are compared as unsigned first, so the signed read below never meets one
        // it cannot hold.
        if (json.is_number_unsigned() && json.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max()))
            return std::nullopt;
        const std::int64_t days = json.get<std::int64_t>();
        if (days < 0 || days > std::numeric_limits<int>::max()) return std::nullopt;
        return int(days);
    }
    // A fractional number such as 2.5 is neither an integer nor a text, so it ends here with
    // nothing.
    const std::optional<std::string> text = HIS_LOCAL::textOf(json);
    if (!text) return std::nullopt;
    const QString digits = QString::fromStdString(*text).trimmed();
    // toInt() would accept a sign, so "+3" and "-3" are turned away here. A text of blanks passes
    // the loop with no characters left and fails in toInt() instead.
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const int days = digits.toInt(&ok);
    if (!ok) return std::nullopt;
    return days;
}

FormValues AdmitOrderBuilder::dataMap() const {
    const Json room = HIS_LOCAL::mapOf(details, "locationService");
    const Json bed = HIS_LOCAL::mapOf(details, "bed");
    const FormValue* notes = details.find("notes");
    const std::optional<DateTime> start = startOf(details);
    std::optional<DateTime> discharge;
    // Three days from 2024-05-10 14:00 add 259,200 seconds and give 2024-05-13. The product is
    // 64-bit because 32 bits overflow from 24,856 days.
    if (start) discharge = start->addSeconds(std::int64_t(losOf(details).value_or(0)) * HIS_LOCAL::kSecondsPerDay);

    // The copy comes first so that the keys set below replace form values of the same name;
    // "startDate" thus loses its time, which is why the start was read from the details
    // beforehand.
    FormValues data = details;
    data.set("locationId", HIS_LOCAL::memberOf(room, "locationId"));
    data.set("bedId", HIS_LOCAL::memberOf(bed, "id"));
    data.set("note", notes ? *notes : FormValue());
    data.set("wardId", HIS_LOCAL::textOrNull(request.organizationId));
    data.set("admissionQueueId", HIS_LOCAL::textOrNull(request.id));
    data.set("specialityId", HIS_LOCAL::memberOf(room, "specialityId"));
    data.set("requestedBy", HIS_LOCAL::textOrNull(requestedBy));
    // The admission is on the start's own day, whatever its hour.
    data.set("admissionDate", HIS_LOCAL::dateOrNull(start));
    data.set("dischargeDate", HIS_LOCAL::dateOrNull(discharge));
    data.set("startDate", HIS_LOCAL::dateOrNull(start));
    return data;
}

// Ids missing from the room are left unset on the line itself, while dataMap() writes the missing
// ones as explicit nulls.
OrderDetailComplete AdmitOrderBuilder::detail() const {
    const Json room = HIS_LOCAL::mapOf(details, "locationService");
    const FormValue* doctor = details.find("practitionerId");
    OrderDetailComplete line;
    line.serviceId = HIS_LOCAL::textOf(HIS_LOCAL::memberOf(room, "serviceId"));
    line.specialityId = HIS_LOCAL::textOf(HIS_LOCAL::memberOf(room, "specialityId"));
    line.practitionerId = doctor ? HIS_LOCAL::textOf(doctor->json()) : std::nullopt;
    line.locationId = HIS_LOCAL::textOf(HIS_LOCAL::memberOf(room, "locationId"));
    line.extraFields = dataMap();
    line.primary = false;
    return line;
}

CreateBodyMultipleOrder AdmitOrderBuilder::body() const {
    std::vector<OrderDetailComplete> lines;
    lines.push_back(detail());
    return CreateBodyMultipleOrder(std::move(lines), request.patientId);
}

} // namespace his
