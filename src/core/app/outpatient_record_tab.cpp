/*
 * Decides what opening an outpatient row leads to, without opening anything itself. The row is
 * read as a JSON map: a missing visit ends the decision, an online visit comes next, and other
 * rows get a tab title, an address and perhaps a colour. The two readers treat absence
 * differently: one writes the word "null", the other answers no.
 */
#include "core/app/outpatient_record_tab.h"

#include "core/base/json_text.h"
#include "core/base/map_extensions.h"
#include "core/net/endpoint.h"
#include "core/store/color_tables.h"
#include "core/store/env.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The value under the dotted path in text form; "null" when it is missing.
std::string textAt(const Json& map, std::string_view path) {
    const Json* value = MapExtensions::getObjectDataUsingStr(map, path);
    return value ? textForm(*value) : std::string("null");
}

// A key holding JSON null counts as absent, while 0 or an empty text counts as held.
bool holds(const Json& map, const char* key) {
    const Json* value = MapExtensions::getObjectDataUsingStr(map, key);
    return value && !value->is_null();
}

std::string recordPath(const Json& map, const std::string& patientId) {
    return withQuery("/emr-home", {{"visitId", textAt(map, "visitId")},
                                   {"emrType", "opd"},
                                   {"patientId", patientId},
                                   {"appointmentId", "null"},
                                   {"queueId", "null"},
                                   {"speciality", textAt(map, "speciality.name")},
                                   {"emd", textAt(map, "emd")},
                                   {"specialityId", textAt(map, "specialityId")}});
}

} // namespace HIS_LOCAL
} // namespace

OutpatientRecordOpening outpatientRecordOpening(const std::optional<Json>& row, const std::string& patientId) {
    OutpatientRecordOpening out;
    // No row, or one that is not an object, becomes an empty map, so the visit test below answers
    // noVisit for it too.
    const Json map = row && row->is_object() ? *row : Json::object();
    if (!HIS_LOCAL::holds(map, "visitId")) return out;
    const auto online = map.find("isOnline");
    // Only a JSON true counts: the text "true" or the number 1 goes on to the record tab.
    if (online != map.end() && online->is_boolean() && online->get<bool>()) {
        out.kind = OutpatientRecordOpening::Kind::videoMeeting;
        return out;
    }
    out.kind = OutpatientRecordOpening::Kind::recordTab;
    out.title = "EMR (" + HIS_LOCAL::textAt(map, "patient.nameSm") + ")";
    out.path = HIS_LOCAL::recordPath(map, patientId);
    const Json* status = MapExtensions::getObjectDataUsingStr(map, "status");
    if (status && status->is_string())
        out.color = colorOfLowered(appointmentStatusColor(), QString::fromStdString(status->get<std::string>()));
    return out;
}

QUrl videoMeetingAddress() {
    if (!Env::isLoaded()) return {};
    // Strict parsing leaves a malformed address as an invalid QUrl instead of letting Qt repair
    // it.
    return QUrl(QString::fromStdString(Env::value("VIDEO_MEETING_URL")), QUrl::StrictMode);
}

} // namespace his
