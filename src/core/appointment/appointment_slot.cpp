#include "core/appointment/appointment_slot.h"

#include <exception>

#include <QString>

#include "core/base/date_extensions.h"
#include "core/base/schema.h"
#include "core/directory/practitioner.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A practitioner map that does not read gives no name rather than no line.
std::string practitionerName(const Json& map) {
    const auto found = map.is_object() ? map.find("practitioner") : map.end();
    if (found == map.end() || !found->is_object()) return {};
    try {
        return Practitioner::fromJson(*found).fullName();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace HIS_LOCAL
} // namespace

void AppointmentSlot::describe(Schema<AppointmentSlot>& s) {
    s.keepWhole(&AppointmentSlot::raw).date("startDateTime", &AppointmentSlot::startDateTime);
}
HIS_RECORD_DEFAULTS(AppointmentSlot)

void AppointmentNote::describe(Schema<AppointmentNote>& s) {
    s.keepWhole(&AppointmentNote::raw).field("note", &AppointmentNote::note);
}
HIS_RECORD_DEFAULTS(AppointmentNote)

void QueueEntry::describe(Schema<QueueEntry>& s) {
    using Q = QueueEntry;
    s.keepWhole(&Q::raw)
        .field("id", &Q::id)
        .field("status", &Q::status)
        .field("visitId", &Q::visitId)
        .field("emd", &Q::emd)
        .date("checkInAt", &Q::checkInAt)
        .field("priority", &Q::priority)
        .field("basedOnId", &Q::basedOnId);
}
HIS_RECORD_DEFAULTS(QueueEntry)

std::string QueueEntry::toStringLine() const {
    const char* sep = "#SPACE# ";
    const std::string statusText =
        status ? translate(capitalizeCode(QString::fromStdString(*status))).toStdString() : std::string();
    const std::string day = checkInAt ? DateTimeFormatting::formatPattern(*checkInAt, "MMM dd yyyy") : std::string();
    const std::string number = priority ? std::to_string(*priority) : std::string();
    return lineText(raw, "service.code") + sep + lineText(raw, "service.name") + sep +
           statusText + sep + day + sep + HIS_LOCAL::practitionerName(raw) + sep + number;
}

std::vector<EmrTableRowItem> QueueEntry::toStringLineList(std::optional<std::string>) const {
    return splitEmrTableLine(toStringLine());
}

} // namespace his
