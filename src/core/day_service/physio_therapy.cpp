/*
 * Reads and writes therapy entries as JSON, builds the sample plan and carries a plan through a
 * QVariant. Reading is strict about the id and the patient, which throw RecordReadError when
 * absent or of the wrong kind, and lenient about the two counts, which fall back to 0. Writing
 * puts null where an optional value is missing instead of leaving out its key. The directions do
 * not mirror each other: toJson() writes a null "appointment" that fromJson() does not read.
 */
#include "core/day_service/physio_therapy.h"

#include <charconv>
#include <utility>

#include "core/base/json_text.h"
#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::int64_t kWeekSeconds = 7 * 24 * 60 * 60;

// The whole text as a decimal integer (an optional "-"); 0 for anything else.
std::int64_t integerText(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12a" parses as 12 with stop
    // short of the end and has to be refused here. A leading "+" or blank and a number beyond 64
    // bits set the error instead.
    if (error != std::errc() || stop != end || text.empty()) return 0;
    return value;
}

std::int64_t countOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end()) return 0;
    return integerText(textForm(*it));
}

Json textOrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

Json numberOrNull(const std::optional<std::int64_t>& number) { return number ? Json(*number) : Json(); }

Service planService(const char* id, const char* name) { return Service(std::string(id), std::string(name)); }

} // namespace HIS_LOCAL
} // namespace

PhysioTherapy PhysioTherapy::fromJson(const Json& json) {
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "object", jsonKindName(json));
    PhysioTherapy out;
    const auto id = json.find("id");
    // Absence is reported apart from a wrong kind, so the error tells a missing id from one that
    // is, say, null or text.
    if (id == json.end()) throw RecordReadError(kRecordName, "id", "integer", "absent");
    if (!id->is_number_integer()) throw RecordReadError(kRecordName, "id", "integer", jsonKindName(*id));
    out.id = id->get<std::int64_t>();
    const auto patient = json.find("patient");
    if (patient == json.end()) throw RecordReadError(kRecordName, "patient", "object", "absent");
    if (!patient->is_object()) throw RecordReadError(kRecordName, "patient", "object", jsonKindName(*patient));
    out.patient = Patient::fromJson(*patient);
    const auto doctor = json.find("doctor");
    // A missing or null doctor is read from an empty object, so out.doctor is set either way. A
    // value of another kind is left to Practitioner::fromJson().
    out.doctor = (doctor == json.end() || doctor->is_null()) ? Practitioner::fromJson(Json::object())
                                                             : Practitioner::fromJson(*doctor);
    // Absent and null both leave the status unset; a value that is there but is not text rejects
    // the whole entry. The type below follows the same rule.
    if (const auto status = json.find("status"); status != json.end() && !status->is_null()) {
        if (!status->is_string()) throw RecordReadError(kRecordName, "status", "text", jsonKindName(*status));
        out.status = status->get<std::string>();
    }
    if (const auto type = json.find("type"); type != json.end() && !type->is_null()) {
        if (!type->is_string()) throw RecordReadError(kRecordName, "type", "text", jsonKindName(*type));
        out.type = type->get<std::string>();
    }
    // Both counts are always set after reading, 0 included, so numberOrNull() writes null only for
    // entries that were built another way.
    out.total = HIS_LOCAL::countOf(json, "total");
    out.current = HIS_LOCAL::countOf(json, "current");
    return out;
}

Json PhysioTherapy::toJson() const {
    Json out = Json::object();
    out["patient"] = patient ? patient->toJson() : Json();
    out["doctor"] = doctor ? doctor->toJson() : Json();
    out["appointment"] = Json();
    out["status"] = HIS_LOCAL::textOrNull(status);
    out["type"] = HIS_LOCAL::textOrNull(type);
    out["total"] = HIS_LOCAL::numberOrNull(total);
    out["current"] = HIS_LOCAL::numberOrNull(current);
    out["id"] = id;
    return out;
}

PhysioTherapyModelDemoModel samplePlan(std::optional<Patient> patient, const DateTime& now) {
    PhysioTherapyModelDemoModel plan;
    plan.patient = std::move(patient);
    plan.wardType = physio_ward::kRehabilitation;
    Practitioner practitioner;
    practitioner.id = "9";
    practitioner.fullNAME = "Practitioner";
    plan.practitioner = std::move(practitioner);
    plan.startDate = now;
    plan.endDate = now.addSeconds(HIS_LOCAL::kWeekSeconds);
    // Has to agree with kWeekSeconds: a start on 1 March at 09:00 ends on 8 March at 09:00, 7 days
    // later.
    plan.length = 7;
    plan.services = {
        {HIS_LOCAL::planService("1", "Physiotherapy"), 4},
        {HIS_LOCAL::planService("2", "Occupational Therapy"), 1},
        {HIS_LOCAL::planService("3", "Speech Therapy"), 7},
    };
    return plan;
}

QVariant physioPlanArgument(const PhysioTherapyModelDemoModel& plan) { return QVariant::fromValue(plan); }

std::optional<PhysioTherapyModelDemoModel> physioPlanFrom(const QVariant& value) {
    // The type must match exactly. value() alone would return a default-built plan for a foreign
    // type, which a caller could not tell from a real one.
    if (value.metaType() != QMetaType::fromType<PhysioTherapyModelDemoModel>()) return std::nullopt;
    return value.value<PhysioTherapyModelDemoModel>();
}

Json LocalPatient::toJson() const {
    Json out = Json::object();
    out["patient"] = patient ? patient->toJson() : Json();
    Json appointment = Json::object();
    // The appointment object is written even without a time, holding a null "dateTime";
    // PhysioTherapy::toJson() writes null for the whole appointment instead.
    appointment["dateTime"] = appointmentTime ? Json(appointmentTime->toIsoString()) : Json();
    out["appointment"] = std::move(appointment);
    out["status"] = HIS_LOCAL::textOrNull(status);
    return out;
}

} // namespace his
