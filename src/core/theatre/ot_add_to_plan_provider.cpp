/*
 * Holds one surgery's plan as text keyed by field id and a team keyed by role, and turns both back
 * into an update request. The constructor fills the text values at once and starts three
 * independent loads, each of which later writes its own members and emits changed(). Edits go into
 * the same maps and leave the surgery object untouched. planBody() reads those maps, and save()
 * sends its result and returns the server's surgery.
 */
#include "core/theatre/ot_add_to_plan_provider.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/orders/code_entries.h"
#include "core/orders/orders_endpoints.h"
#include "core/orders/solr_response.h"
#include "core/store/translator.h"
#include "core/theatre/ot_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A role of the form and the surgery's team list it is filled from and sent as.
struct RoleList {
    // Key of team_; it can differ from the list name, as "surgeon" does from "surgeons".
    const char* role;
    // Key looked up in the map that Surgery::getPractitioners() returns.
    const char* list;
    // Pointer to the request member for this role, which lets one loop in planBody() write all the
    // lists.
    CreateSurgeryRequestModel::Team CreateSurgeryRequestModel::* sent;
};
// fillTeam() and planBody() both walk this table. planBody() reads team_ with at(), which relies
// on fillTeam() having created a key for each entry here.
constexpr RoleList kRoleLists[] = {
    {"surgeon", "surgeons", &CreateSurgeryRequestModel::surgeons},
    {"assistantSurgeons", "assistantSurgeons", &CreateSurgeryRequestModel::assistantSurgeons},
    {"anethetist", "anesthesiologists", &CreateSurgeryRequestModel::anesthesiologists},
    {"surgeryNurses", "surgeryNurses", &CreateSurgeryRequestModel::surgeryNurses},
    {"anesthesiaNurses", "anesthesiaNurses", &CreateSurgeryRequestModel::anesthesiaNurses},
};

// The form engine's date-time text ("yyyy-MM-dd HH:mm:ss.mmm") or ISO text.
std::optional<DateTime> dateTimeOf(std::string text) {
    // Only the separator needs changing: "2024-05-03 08:30:00.000" becomes
    // "2024-05-03T08:30:00.000". The size check keeps shorter text from being indexed out of
    // range.
    if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
    return DateTime::parseIso(text);
}

// Only a JSON object counts. Text that parses as something else, such as 12, gives nullopt just
// like unparsable text, and the callers then use the text as reported.
std::optional<Json> jsonOf(const QString& text) {
    const Json parsed = parseJsonOrDiscarded(text.toStdString());
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// A JSON object is read as a Doc and shown through the given member function. Plain text, or an
// object whose conversion throws a std::exception, is returned unchanged, so the reported value is
// not lost.
template <class Doc> std::string codeText(const QString& reported, std::string (Doc::*display)() const) {
    if (const std::optional<Json> json = jsonOf(reported)) {
        try {
            return (Doc::fromJson(*json).*display)();
        } catch (const std::exception&) {
        }
    }
    return reported.toStdString();
}

// {"id":"T1"} gives T1. An object whose id is absent or not a string is kept as its whole text.
std::string idText(const QString& reported) {
    if (const std::optional<Json> json = jsonOf(reported))
        if (const auto id = json->find("id"); id != json->end() && id->is_string()) return id->get<std::string>();
    return reported.toStdString();
}

// planValues_ stores an unset field as an empty string; this turns it back into nullopt for the
// request's optional members.
std::optional<std::string> nonEmpty(const std::map<int, std::string>& values, int id) {
    const auto found = values.find(id);
    if (found == values.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

} // namespace HIS_LOCAL
} // namespace

// A null surgery becomes a blank one, so the other methods dereference surgery_ unchecked.
// initSurgeryValue() must run before planBody() can be called, because that reads date, time and
// duration with at().
OtAddToPlanProvider::OtAddToPlanProvider(SurgeryPtr surgery, DialogType mode, QObject* parent)
    : QObject(parent), surgery_(surgery ? std::move(surgery) : std::make_shared<Surgery>()), mode_(mode) {
    initSurgeryValue();
    // Not awaited: each notifies when its answer is in.
    (void)initTeam();
    (void)getEnums();
    (void)getBodySite();
}

void OtAddToPlanProvider::initSurgeryValue() {
    const Surgery& s = *surgery_;
    // The date and time fields share this one text; without a planned start both begin at the
    // current moment.
    const std::string start = s.plannedStartDateTime.value_or(Clock::now()).toPlainString();
    // The theatre id of the surgery wins; the embedded theatre record is consulted only when that
    // id is missing or empty.
    std::string theatreId = s.operationTheatreId.value_or("");
    if (theatreId.empty() && s.operationTheatre) theatreId = s.operationTheatre->id;
    // Each Field id gets a key here, with an empty string where the surgery has no value. The
    // service falls back to the procedure's id when no service id is set.
    planValues_ = {
        {priority, s.priority.value_or("")},
        {icd9, s.diagnosisIcd9Id.value_or("")},
        {service, s.serviceId.value_or(s.procedure && s.procedure->id ? *s.procedure->id : std::string())},
        {icd10, s.diagnosisIcd10Id.value_or("")},
        {theatre, theatreId},
        {date, start},
        {time, start},
        {duration, s.durationMin ? std::to_string(*s.durationMin) : std::string()},
    };
}

QCoro::Task<void> OtAddToPlanProvider::initTeam() {
    // The provider may be destroyed while the request is pending. The guarded pointer is then
    // null, so it has to be checked after co_await before a member is touched.
    QPointer<OtAddToPlanProvider> self(this);
    const Surgery::TeamPractitioners found = co_await Surgery::getPractitioners(surgery_);
    if (!self) co_return;
    fillTeam(found);
}

void OtAddToPlanProvider::fillTeam(const Surgery::TeamPractitioners& found) {
    for (const auto& roleList : HIS_LOCAL::kRoleLists) {
        // Called for its side effect: the key must exist, since addMoreItem() adds nothing to a
        // role it cannot find.
        team_[roleList.role];
        const auto listed = found.find(roleList.list);
        if (listed == found.end() || listed->second.empty()) {
            addMoreItem(roleList.role);
            continue;
        }
        // A practitioner whose id is already in the role is dropped by addMoreItem(), so a
        // repeated entry gives one row.
        for (const Practitioner& practitioner : listed->second) addMoreItem(roleList.role, practitioner);
    }
    // Set only after the loop, because addMoreItem() emits changed() on the way and planBody()
    // trusts team_ as soon as this is true.
    teamLoaded_ = true;
    emit changed();
}

QCoro::Task<void> OtAddToPlanProvider::getEnums() {
    QPointer<OtAddToPlanProvider> self(this);
    ResponseHelper<OtEnums> reply = co_await OtRepoImpl::getOtEnums();
    // Without a usable reply priorities_ stays empty, and prioritySelection() then answers nullopt
    // rather than -1.
    if (!self || !reply.isSuccess || !reply.result) co_return;
    priorities_ = reply.result->surgeryPriority;
    emit changed();
}

QCoro::Task<void> OtAddToPlanProvider::getBodySite() {
    QPointer<OtAddToPlanProvider> self(this);
    ResponseHelper<SnomedResponse> reply = co_await PmsApi::getBodySite();
    if (!self || !reply.isSuccess || !reply.result || reply.result->contains.empty()) co_return;
    bodySites_.clear();
    // A site without a display text still takes a place, as an empty string.
    for (const SnomedItem& site : reply.result->contains)
        bodySites_.push_back(QString::fromStdString(site.display.value_or("")));
    emit changed();
}

// Has the same length and order as priorities_. onChangeSurgeonValues() turns a label back into
// its code by position, so no code may be skipped.
std::vector<QString> OtAddToPlanProvider::priorityLabels() const {
    std::vector<QString> labels;
    for (const std::string& code : priorities_) labels.push_back(translate(code));
    return labels;
}

// Reads the surgery's own priority, not the edited plan value. With codes A, B, C a priority of B
// gives 1, and one outside the list gives -1.
std::optional<int> OtAddToPlanProvider::prioritySelection() const {
    if (!surgery_->priority || priorities_.empty()) return std::nullopt;
    const auto found = std::find(priorities_.begin(), priorities_.end(), *surgery_->priority);
    return found == priorities_.end() ? -1 : static_cast<int>(found - priorities_.begin());
}

// Uses find() because operator[] would create a role merely by being asked for it.
const OtAddToPlanProvider::Members* OtAddToPlanProvider::members(const std::string& role) const {
    const auto found = team_.find(role);
    return found == team_.end() ? nullptr : &found->second;
}

OtAddToPlanProvider::Members* OtAddToPlanProvider::membersOf(const std::string& role) {
    const auto found = team_.find(role);
    return found == team_.end() ? nullptr : &found->second;
}

void OtAddToPlanProvider::addMoreItem(const std::string& role, const std::optional<Practitioner>& initial) {
    if (Members* list = membersOf(role)) {
        Member member;
        if (initial) member = {initial->id.value_or(""), initial->fullName()};
        // An empty row has the empty id, so this one test stops both a repeated practitioner and a
        // second empty row.
        const bool present = std::any_of(list->begin(), list->end(), [&](const Member& m) { return m.id == member.id; });
        if (!present) list->push_back(std::move(member));
    }
    emit changed();
}

void OtAddToPlanProvider::removeMember(const std::string& role, int index) {
    Members* list = membersOf(role);
    // An unknown role or an index outside the list changes nothing and emits nothing.
    if (!list || index < 0 || index >= static_cast<int>(list->size())) return;
    list->erase(list->begin() + index);
    emit changed();
}

// The scan runs from the last row to the first so that an erase does not shift rows still to be
// checked. With rows A, B, C, choosing A in row 2 gives A, B, A, and erasing row 0 leaves B, A.
// The chosen row can thus move up, so its old index may no longer hold afterwards.
void OtAddToPlanProvider::onChangeMember(const std::string& role, int index, const std::string& id,
                                         const std::string& name) {
    Members* list = membersOf(role);
    if (!list || index < 0 || index >= static_cast<int>(list->size())) return;
    (*list)[static_cast<size_t>(index)] = {id, id.empty() ? std::string() : name};
    // One entry per practitioner, and at most one empty row: the row chosen in stays.
    for (int i = static_cast<int>(list->size()) - 1; i >= 0; --i)
        if (i != index && (*list)[static_cast<size_t>(i)].id == id) list->erase(list->begin() + i);
    emit changed();
}

void OtAddToPlanProvider::onChangeSurgeonValues(const std::map<int, QString>& values) {
    const std::vector<QString> labels = priorityLabels();
    for (const auto& [id, text] : values) {
        switch (id) {
        case priority: {
            // The form reports the shown label, and the label at position 1 is stored as
            // priorities_[1]. Text matching no label, as before the codes have loaded, is stored
            // as it is.
            const auto found = std::find(labels.begin(), labels.end(), text);
            planValues_[id] = found == labels.end() ? text.toStdString()
                                                    : priorities_[static_cast<size_t>(found - labels.begin())];
            break;
        }
        case icd9: planValues_[id] = HIS_LOCAL::codeText<Icd9>(text, &Icd9::getIcd9WithCode); break;
        case icd10: planValues_[id] = HIS_LOCAL::codeText<ICD10>(text, &ICD10::getIcd10WithCode); break;
        case service:
        case theatre: planValues_[id] = HIS_LOCAL::idText(text); break;
        // Date, time and duration stay as raw text until planBody() parses them.
        default: planValues_[id] = text.toStdString(); break;
        }
    }
    emit changed();
}

CreateSurgeryRequestModel OtAddToPlanProvider::planBody() const {
    // Starts from the surgery's team, so a save made before the team has loaded does not send
    // empty lists.
    CreateSurgeryRequestModel body = CreateSurgeryRequestModel::withTeamOf(*surgery_);
    const std::optional<DateTime> day = HIS_LOCAL::dateTimeOf(planValues_.at(date));
    const std::optional<DateTime> at = HIS_LOCAL::dateTimeOf(planValues_.at(time));
    // The day comes from one field and the clock time from the other, cut to the minute:
    // 2024-05-03 00:00 and 2024-01-01 08:30 give 2024-05-03 08:30. If either text does not parse,
    // the start is not set here.
    if (day && at) body.plannedStartDateTime = DateTime::local(day->year(), day->month(), day->day(), at->hour(), at->minute());
    body.priority = HIS_LOCAL::nonEmpty(planValues_, priority);
    body.durationMin = CreateSurgeryRequestModel::durationFrom(planValues_.at(duration));
    body.diagnosisIcd9Id = HIS_LOCAL::nonEmpty(planValues_, icd9);
    body.diagnosisIcd10Id = HIS_LOCAL::nonEmpty(planValues_, icd10);
    body.serviceId = HIS_LOCAL::nonEmpty(planValues_, service);
    body.operationTheatreId = HIS_LOCAL::nonEmpty(planValues_, theatre);
    if (teamLoaded_) {
        for (const auto& roleList : HIS_LOCAL::kRoleLists) {
            CreateSurgeryRequestModel::Team& sent = body.*roleList.sent;
            // The body already holds the surgery's list, so it is emptied before the edited rows
            // go in. A role with only empty rows is sent as an empty list.
            sent.clear();
            for (const Member& member : team_.at(roleList.role))
                if (!member.id.empty()) sent.emplace_back(member.id);
        }
    }
    body.orderNote = orderNote_.toStdString();
    return body;
}

QCoro::Task<std::optional<Surgery>> OtAddToPlanProvider::save() {
    // Built before the first suspension and kept in the coroutine's frame, so edits made while the
    // request runs do not alter what is sent.
    const CreateSurgeryRequestModel body = planBody();
    QPointer<OtAddToPlanProvider> self(this);
    ResponseHelper<Surgery> reply = co_await OtRepoImpl::updateSurgery(surgery_->id.value_or(""), body);
    if (!self) co_return std::nullopt;
    if (!reply.isSuccess) {
        co_await Ports::popup().error(replyMessageOr(reply, QString()));
        co_return std::nullopt;
    }
    // surgery_ is not replaced by the reply; the caller receives the saved record. A successful
    // reply without a result also gives nullopt.
    co_return reply.result;
}

} // namespace his

#include "moc_ot_add_to_plan_provider.cpp"
