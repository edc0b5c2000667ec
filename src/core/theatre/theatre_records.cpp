/*
 * Binds the theatre records to their JSON keys and derives team members, names, hours and
 * durations from them. For a surgery's team, the six lists are flattened into one tagged list,
 * joined with the practitioner entities, split by role again and written back into the same
 * surgery. A request goes the other way: withTeamOf reduces those members to ids, and the body's
 * schema writes them with a planned end worked out from start and duration. The role names tie
 * these steps together, so they must agree in the role list, Surgery::team and the schemas.
 */
#include "core/theatre/theatre_records.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QString>

#include "core/base/body_schema.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/schema.h"
#include "core/net/crud_helper.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The base keys a surgery neither reads nor writes; "id" and "dateCreated" come back in its order.
constexpr const char* kBaseKeys[] = {"id",         "dateCreated",       "creatorUserId", "dateChanged",
                                     "modifierUserId", "uuid",          "dateVoided",    "invalidatorUserId",
                                     "voidReason", "voided",            "creatorUser",   "modifierUser"};

// The role names getPractitionerNames takes, with the team list each names.
constexpr std::pair<const char*, const char*> kNameRoles[] = {
    {"surgeon", "surgeons"},           {"assistantSurgeon", "assistantSurgeons"},
    {"anesthesiologist", "anesthesiologists"}, {"surgeryNurse", "surgeryNurses"},
    {"anesthesiaNurse", "anesthesiaNurses"},   {"otherPractitioners", "otherPractitioners"}};

// A reason code as its display text: title case per blank-separated word, then translated.
std::string reasonText(const Json& value) {
    // A value that is not a string is turned into its JSON text, so the number 12 becomes "12";
    // get<std::string>() would throw on it.
    const std::string code = value.is_string() ? value.get<std::string>() : value.dump();
    return translate(capitalizeCode(QString::fromStdString(code))).toStdString();
}

// Starts from an array, so an empty team is written as [] and not as null.
Json teamJson(const CreateSurgeryRequestModel::Team& team) {
    Json out = Json::array();
    for (const auto& member : team) out.push_back(member.toJson());
    return out;
}

// Members without any id are dropped, so the result can be shorter than the list and never holds a
// blank id.
CreateSurgeryRequestModel::Team idsOf(const Surgery::Team& team) {
    CreateSurgeryRequestModel::Team out;
    for (const auto& member : team) {
        std::string id = member.memberId();
        if (!id.empty()) out.emplace_back(std::move(id));
    }
    return out;
}

// {"data": every member of the six lists with its role under "type"}, for the entity join.
Json teamEntries(const Surgery& surgery) {
    // The pointer from team() is used unchecked, so every role in kSurgeryTeamRoles must be one
    // that Surgery::team knows. A role added to that list needs its branch there as well.
    Json entries = Json::array();
    for (const char* role : kSurgeryTeamRoles) {
        for (const auto& member : *surgery.team(role)) {
            Json entry = member.toJson();
            // The role travels with the member because all six lists share one flat array;
            // practitionersByRole reads it back to sort the joined entries.
            entry["type"] = role;
            entries.push_back(std::move(entry));
        }
    }
    Json out = Json::object();
    out["data"] = std::move(entries);
    return out;
}

// The joined practitioners by role; entries without one, or whose practitioner does not read,
// are left out.
Surgery::TeamPractitioners practitionersByRole(const Json& joined) {
    Surgery::TeamPractitioners out;
    // operator[] creates an empty list for each role up front. The find() below can then tell a
    // known role from an unknown one, whose entry is dropped, and a role without members still has
    // its key in the result.
    for (const char* role : kSurgeryTeamRoles) out[role];
    const auto data = joined.find("data");
    if (data == joined.end() || !data->is_array()) return out;
    for (const auto& entry : *data) {
        if (!entry.is_object()) continue;
        const auto type = entry.find("type");
        const auto practitioner = entry.find("practitioner");
        if (type == entry.end() || !type->is_string() || practitioner == entry.end() || !practitioner->is_object())
            continue;
        const auto list = out.find(type->get<std::string>());
        if (list == out.end()) continue;
        try {
            list->second.push_back(Practitioner::fromJson(*practitioner));
        } catch (const RecordReadError&) {
        }
    }
    return out;
}

// The time is converted to local before formatting; a missing one gives empty text.
std::string hourText(const std::optional<DateTime>& at) {
    if (!at) return {};
    return DateTimeFormatting::toStringFormatted(at->toLocal(), "HH:mm");
}

std::int64_t secondsBetween(const std::optional<DateTime>& start, const std::optional<DateTime>& end) {
    if (!start) return 0;
    const DateTime until = end ? *end : Clock::now();
    return (until.toEpochMicros() - start->toEpochMicros()) / 1'000'000;
}

} // namespace HIS_LOCAL
} // namespace

void OperationTheatre::describe(Schema<OperationTheatre>& s) {
    using T = OperationTheatre;
    s.keepWhole(&T::raw)
        .required("id", &T::id)
        .field("name", &T::name)
        .field("status", &T::status)
        .field("description", &T::description);
}
HIS_RECORD_DEFAULTS(OperationTheatre)

void OtPractitioner::describe(Schema<OtPractitioner>& s) {
    s.field("practitionerId", &OtPractitioner::practitionerId).field("practitioner", &OtPractitioner::practitioner);
}
HIS_RECORD_DEFAULTS(OtPractitioner)

std::string OtPractitioner::memberId() const {
    // An empty practitionerId counts as missing and falls through to the id of the joined
    // practitioner. That second source matters after getPractitioners, which leaves members with a
    // practitioner but no practitionerId. The result is empty when neither is there, which idsOf
    // relies on to skip the member.
    if (practitionerId && !practitionerId->empty()) return *practitionerId;
    if (practitioner && practitioner->id) return *practitioner->id;
    return {};
}

void AnesthesiaNurse::describe(Schema<AnesthesiaNurse>& s) {
    s.field("practitionerId", &AnesthesiaNurse::practitionerId);
}
HIS_BODY_DEFAULTS(AnesthesiaNurse)

void Surgery::describe(Schema<Surgery>& s) {
    using T = Surgery;
    // Must run before the fields are registered: "id" and "dateCreated" are added again below, and
    // a removal after that would take them out.
    for (const char* key : HIS_LOCAL::kBaseKeys) s.remove(key);
    s.required("id", &BaseTableId::id)
        .field("status", &T::status)
        .date("plannedStartDateTime", &T::plannedStartDateTime, DateRead::LocalLenient)
        .date("plannedEndDateTime", &T::plannedEndDateTime, DateRead::LocalLenient)
        .field("patient", &T::patient)
        .field("procedure", &T::procedure)
        .readFrom("procedure", {"service"})
        .field("surgeon", &T::surgeon)
        .field("priority", &T::priority)
        .field("durationMin", &T::durationMin)
        .date("actualStartDateTime", &T::actualStartDateTime, DateRead::LocalLenient)
        .date("actualEndDateTime", &T::actualEndDateTime, DateRead::LocalLenient)
        .field("operationTheatre", &T::operationTheatre)
        .field("assistantSurgeon", &T::assistantSurgeon)
        .field("anesthesiologist", &T::anesthesiologist)
        .field("surgeryNurse", &T::surgeryNurse)
        .field("anesthesiaNurse", &T::anesthesiaNurse)
        .field("surgeons", &T::surgeons)
        .field("assistantSurgeons", &T::assistantSurgeons)
        .field("anesthesiologists", &T::anesthesiologists)
        .field("surgeryNurses", &T::surgeryNurses)
        .field("anesthesiaNurses", &T::anesthesiaNurses)
        .field("otherPractitioners", &T::otherPractitioners)
        .custom(
            "cancellationReason", [](T& r, const Json& v) { r.cancellationReason = HIS_LOCAL::reasonText(v); },
            [](const T& r, Json& out) {
                // Reading keeps just the translated display text, so that text is what gets
                // written here. Don't compare this member with a reason code; cancelling a surgery
                // takes the code as its own argument.
                out = r.cancellationReason;
                return true;
            })
        .field("notes", &T::notes)
        .field("asaClass", &T::asaClass)
        .field("riskClass", &T::riskClass)
        .date("dateCreated", &BaseTableId::dateCreated, DateRead::KeepZoneLenient)
        .field("patientId", &T::patientId)
        .field("serviceId", &T::serviceId)
        .field("mainPractitionerId", &T::mainPractitionerId)
        .field("operationTheatreId", &T::operationTheatreId)
        .field("diagnosisIcd10Id", &T::diagnosisIcd10Id)
        .field("diagnosisIcd9Id", &T::diagnosisIcd9Id)
        .field("isReplanned", &T::isReplanned)
        .date("anesthesiaStartDateTime", &T::anesthesiaStartDateTime, DateRead::LocalLenient)
        .date("anesthesiaEndDateTime", &T::anesthesiaEndDateTime, DateRead::LocalLenient)
        .field("mainPractitioner", &T::mainPractitioner)
        .field("visitId", &T::visitId)
        .field("fromLocationId", &T::fromLocationId)
        .field("fromLocation", &T::fromLocation);
}
HIS_RECORD_DEFAULTS(Surgery)

Surgery::Team* Surgery::team(const std::string& role) {
    // std::as_const selects the const overload, without which this call would recurse forever. The
    // cast back is legal because this object is not const here, and the role names stay in one
    // function.
    return const_cast<Team*>(std::as_const(*this).team(role));
}

// Knows just the plural list names, matched exactly, and returns null for anything else. The
// singular names used for display are translated through kNameRoles first.
const Surgery::Team* Surgery::team(const std::string& role) const {
    if (role == "surgeons") return &surgeons;
    if (role == "assistantSurgeons") return &assistantSurgeons;
    if (role == "anesthesiologists") return &anesthesiologists;
    if (role == "surgeryNurses") return &surgeryNurses;
    if (role == "anesthesiaNurses") return &anesthesiaNurses;
    if (role == "otherPractitioners") return &otherPractitioners;
    return nullptr;
}

// The shared pointer is taken by value so that the coroutine keeps the surgery alive while it
// waits for the join. A null surgery gives a map without keys, while any other result has a key
// for each role.
QCoro::Task<Surgery::TeamPractitioners> Surgery::getPractitioners(std::shared_ptr<Surgery> surgery) {
    if (!surgery) co_return TeamPractitioners();
    Json joined;
    try {
        joined = co_await CrudHelper::getEntityMap(HIS_LOCAL::teamEntries(*surgery));
    } catch (const std::exception&) {
        joined = Json::object();
    }
    TeamPractitioners found = HIS_LOCAL::practitionersByRole(joined);
    for (const auto& [role, practitioners] : found) {
        // The list is rebuilt from the joined practitioners alone, so practitionerId stays unset
        // on each member and memberId() answers from the practitioner.
        Team members;
        members.reserve(practitioners.size());
        for (const auto& practitioner : practitioners) {
            OtPractitioner member;
            member.practitioner = practitioner;
            members.push_back(std::move(member));
        }
        *surgery->team(role) = std::move(members);
    }
    co_return found;
}

// Takes the names on the left of kNameRoles: "surgeon" finds the surgeons list, while "surgeons"
// matches nothing and gives empty text.
std::string Surgery::getPractitionerNames(const std::string& role) const {
    const Team* list = nullptr;
    for (const auto& [name, listRole] : HIS_LOCAL::kNameRoles)
        if (role == name) list = team(listRole);
    if (!list) return {};
    std::string names;
    for (const auto& member : *list) {
        // A member known only by its id adds neither a name nor a separator, so names appear once
        // the practitioners are filled in.
        if (!member.practitioner) continue;
        if (!names.empty()) names += ", ";
        names += member.practitioner->fullName();
    }
    return names;
}

// Gives for example "08:00 - 09:30". The separator stays when a time is missing, so a surgery
// without an end shows "08:00 - ".
std::string Surgery::getStartEndHour() const {
    return HIS_LOCAL::hourText(plannedStartDateTime) + " - " + HIS_LOCAL::hourText(plannedEndDateTime);
}

std::int64_t Surgery::getAnesthesiaDuration() const {
    return HIS_LOCAL::secondsBetween(anesthesiaStartDateTime, anesthesiaEndDateTime);
}

// Uses the recorded times, not the planned ones; durationMin plays no part.
std::int64_t Surgery::getSurgeryDuration() const {
    return HIS_LOCAL::secondsBetween(actualStartDateTime, actualEndDateTime);
}

void OtEnums::describe(Schema<OtEnums>& s) {
    using T = OtEnums;
    s.field("anesthesiaType", &T::anesthesiaType)
        .field("surgeryPriority", &T::surgeryPriority)
        .field("cancellationReason", &T::cancellationReason)
        .field("operationTheatreStatus", &T::operationTheatreStatus)
        .field("datePeriod", &T::datePeriod)
        .field("surgeryStatus", &T::surgeryStatus);
}
HIS_RECORD_DEFAULTS(OtEnums)

void OtDashboardTotal::describe(Schema<OtDashboardTotal>& s) {
    using T = OtDashboardTotal;
    // The total is read from its own key and not summed from the other four counts.
    s.field("total", &T::total)
        .field("queued", &T::queued)
        .field("scheduled", &T::scheduled)
        .field("inProgress", &T::inProgress)
        .field("completed", &T::completed);
}
HIS_RECORD_DEFAULTS(OtDashboardTotal)

void OtDashboardPeriod::describe(Schema<OtDashboardPeriod>& s) {
    s.field("count", &OtDashboardPeriod::count)
        .date("periodStart", &OtDashboardPeriod::periodStart, DateRead::LocalLenient);
}
HIS_RECORD_DEFAULTS(OtDashboardPeriod)

void OtDashboardPeriodList::describe(Schema<OtDashboardPeriodList>& s) {
    // The entries sit under "data" in an object, not in a bare array; the procedure and
    // practitioner lists below have the same shape.
    s.field("data", &OtDashboardPeriodList::data);
}
HIS_RECORD_DEFAULTS(OtDashboardPeriodList)

void OtDashboardProcedure::describe(Schema<OtDashboardProcedure>& s) {
    using T = OtDashboardProcedure;
    s.field("name", &T::name).field("id", &T::id).field("count", &T::count).field("icd9Code", &T::icd9Code);
}
HIS_RECORD_DEFAULTS(OtDashboardProcedure)

void OtDashboardProcedureList::describe(Schema<OtDashboardProcedureList>& s) {
    s.field("data", &OtDashboardProcedureList::data);
}
HIS_RECORD_DEFAULTS(OtDashboardProcedureList)

void OperationTheatreSchedule::describe(Schema<OperationTheatreSchedule>& s) {
    s.field("theatre", &OperationTheatreSchedule::theatre).field("surgery", &OperationTheatreSchedule::surgery);
}
HIS_RECORD_DEFAULTS(OperationTheatreSchedule)

void OtDashboardPractitioner::describe(Schema<OtDashboardPractitioner>& s) {
    s.field("practitioner", &OtDashboardPractitioner::practitioner)
        .field("operationTheatreSchedule", &OtDashboardPractitioner::operationTheatreSchedule);
}
HIS_RECORD_DEFAULTS(OtDashboardPractitioner)

void OtDashboardPractitionerList::describe(Schema<OtDashboardPractitionerList>& s) {
    s.field("data", &OtDashboardPractitionerList::data);
}
HIS_RECORD_DEFAULTS(OtDashboardPractitionerList)

void OtWithSurgery::describe(Schema<OtWithSurgery>& s) {
    s.field("ot", &OtWithSurgery::ot).field("surgery", &OtWithSurgery::surgery).field("fullInfo", &OtWithSurgery::fullInfo);
}
HIS_RECORD_DEFAULTS(OtWithSurgery)

std::optional<DateTime> CreateSurgeryRequestModel::plannedEndDateTime() const {
    // A start of 09:00 with 45 minutes ends at 09:45. Without a duration the end equals the start,
    // and without a start there is no end.
    if (!plannedStartDateTime) return std::nullopt;
    return plannedStartDateTime->addSeconds(std::int64_t{durationMin.value_or(0)} * 60);
}

// Fills the six team lists and leaves every other field as constructed, so the caller adds the
// time or status it wants to send. A new team list has to be copied here too, or updates built
// from this model would go out without its members.
CreateSurgeryRequestModel CreateSurgeryRequestModel::withTeamOf(const Surgery& surgery) {
    CreateSurgeryRequestModel model;
    model.surgeons = HIS_LOCAL::idsOf(surgery.surgeons);
    model.assistantSurgeons = HIS_LOCAL::idsOf(surgery.assistantSurgeons);
    model.anesthesiologists = HIS_LOCAL::idsOf(surgery.anesthesiologists);
    model.surgeryNurses = HIS_LOCAL::idsOf(surgery.surgeryNurses);
    model.anesthesiaNurses = HIS_LOCAL::idsOf(surgery.anesthesiaNurses);
    model.otherPractitioners = HIS_LOCAL::idsOf(surgery.otherPractitioners);
    return model;
}

// Accepts one to six ASCII digits: "090" gives 90, while "-5", "4.5" and " 45" give nothing. The
// length limit keeps the value at 999999 or below, so std::stoi cannot overflow. The empty check
// is needed because all_of is true for empty text.
std::optional<int> CreateSurgeryRequestModel::durationFrom(const std::string& text) {
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (text.empty() || text.size() > 6 || !digits) return std::nullopt;
    return std::stoi(text);
}

void CreateSurgeryRequestModel::describe(Schema<CreateSurgeryRequestModel>& s) {
    using B = CreateSurgeryRequestModel;
    // The planned end is computed when the body is written, so it follows any change of start or
    // duration and cannot be set separately.
    s.date("plannedStartDateTime", &B::plannedStartDateTime)
        .derived("plannedEndDateTime", [](const B& b) { return writeDateTime(b.plannedEndDateTime()); })
        .field("priority", &B::priority)
        .field("notes", &B::notes)
        .field("asaClass", &B::asaClass);
    // These two keys are bound to no member, so nothing set on the model reaches them.
    body::nullKey(s, "riskClass");
    body::nullKey(s, "anesthesiaType");
    s.field("diagnosisIcd9Id", &B::diagnosisIcd9Id)
        .field("diagnosisIcd10Id", &B::diagnosisIcd10Id)
        .field("patientId", &B::patientId)
        .field("serviceId", &B::serviceId)
        .field("operationTheatreId", &B::operationTheatreId)
        .date("actualStartDateTime", &B::actualStartDateTime)
        .date("actualEndDateTime", &B::actualEndDateTime)
        .derived("surgeons", [](const B& b) { return HIS_LOCAL::teamJson(b.surgeons); })
        .derived("assistantSurgeons", [](const B& b) { return HIS_LOCAL::teamJson(b.assistantSurgeons); })
        .derived("anesthesiologists", [](const B& b) { return HIS_LOCAL::teamJson(b.anesthesiologists); })
        .derived("surgeryNurses", [](const B& b) { return HIS_LOCAL::teamJson(b.surgeryNurses); })
        .derived("anesthesiaNurses", [](const B& b) { return HIS_LOCAL::teamJson(b.anesthesiaNurses); })
        .derived("otherPractitioners", [](const B& b) { return HIS_LOCAL::teamJson(b.otherPractitioners); })
        .field("durationMin", &B::durationMin)
        .field("mainPractitionerId", &B::mainPractitionerId)
        .field("status", &B::status)
        .date("anesthesiaStartDateTime", &B::anesthesiaStartDateTime)
        .date("anesthesiaEndDateTime", &B::anesthesiaEndDateTime)
        .field("orderNote", &B::orderNote)
        .field("fromLocationId", &B::fromLocationId);
}
HIS_BODY_DEFAULTS(CreateSurgeryRequestModel)

} // namespace his
