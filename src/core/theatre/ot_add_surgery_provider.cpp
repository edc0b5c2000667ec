/*
 * Turns a patient or an existing surgery into form values and surgeon rows, takes in the dialog's
 * edits, and builds and sends the request from them. The constructor starts initValues(), which
 * fills the values before its first wait and appends the surgery's surgeons after it.
 * createSurgeryRequest() gets its body from requestBody(), which gives nothing while missing()
 * finds a gap. teamLoaded_ decides whether the rows or the kept team supply the surgeons.
 */
#include "core/theatre/ot_add_surgery_provider.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner.h"
#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/store/translator.h"
#include "core/theatre/ot_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kRoutine = "ROUTINE";
constexpr const char* kQueued = "QUEUED";

// "yyyy-MM-dd HH:mm".
std::string minuteText(const DateTime& at) {
    // Sixteen characters are ten for the date, one space and five for the time, so the seconds
    // fall away.
    return at.toPlainString().substr(0, 16);
}

// A date or time field's value: the picker's date-time, or its text form.
std::optional<DateTime> dateTimeOf(const FormValue* value) {
    // A key absent from the form arrives as null and gives nothing, which missing() then reports
    // as a gap.
    if (!value) return std::nullopt;
    if (value->isDateTime()) return value->dateTime();
    if (value->json().is_string()) return DateTime::parseIso(value->json().get<std::string>());
    return std::nullopt;
}

OTAddSurgeryProvider::SurgeonRow rowOf(const Practitioner& practitioner) {
    // A practitioner without an id gets an empty one, which missing() counts as a row still to be
    // filled.
    return {practitioner.fullName(), practitioner.id.value_or("")};
}

} // namespace HIS_LOCAL
} // namespace

OTAddSurgeryProvider::OTAddSurgeryProvider(std::optional<Patient> patient, DialogType mode, SurgeryPtr surgery,
                                           std::optional<std::string> fromLocationId, QObject* parent)
    : QObject(parent), patient_(std::move(patient)), mode_(mode), surgery_(std::move(surgery)),
      fromLocationId_(std::move(fromLocationId)) {
    if (surgery_) keptTeam_ = CreateSurgeryRequestModel::withTeamOf(*surgery_);
    // Not awaited: the team's rows follow when it is joined.
    (void)initValues();
}

QCoro::Task<void> OTAddSurgeryProvider::initValues() {
    const Surgery* s = surgery_.get();
    const Patient* given = patient_ ? &*patient_ : nullptr;
    const Patient* ofSurgery = s && s->patient ? &*s->patient : nullptr;
    values_.set("requestedDate", HIS_LOCAL::minuteText(Clock::now()));
    values_.set("priority", s && s->priority ? *s->priority : std::string(HIS_LOCAL::kRoutine));
    values_.set("patientId|LABEL", given ? given->fullName() : ofSurgery ? ofSurgery->fullName() : std::string());
    values_.set("birthDate", given && given->birthdate ? given->birthdate->toDateString() : std::string());
    // The given patient comes first, then the surgery's joined patient, then the surgery's bare
    // patientId; without any of them the id is empty.
    values_.set("patientId", given ? given->id.value_or("")
                                   : ofSurgery ? ofSurgery->id.value_or("") : s ? s->patientId.value_or("") : "");
    for (const char* key : {"diagnosisIcd10Id", "diagnosisIcd9Id"}) {
        const std::optional<std::string>& stored = !s ? std::nullopt
                                                  : std::string(key) == "diagnosisIcd10Id" ? s->diagnosisIcd10Id
                                                                                           : s->diagnosisIcd9Id;
        // The stored id goes under both the key and its label. requestBody() reads the label, so a
        // diagnosis left untouched is sent back as it was stored.
        values_.set(key, stored.value_or(""));
        values_.set(std::string(key) + "|LABEL", stored.value_or(""));
    }
    const OperationTheatre* theatre = s && s->operationTheatre ? &*s->operationTheatre : nullptr;
    values_.set("operationTheatreId", theatre ? theatre->id : s ? s->operationTheatreId.value_or("") : "");
    values_.set("operationTheatreId|LABEL", theatre ? theatre->name.value_or("") : std::string());
    values_.set("durationMin", s && s->durationMin ? std::to_string(*s->durationMin) : std::string());
    if (s && s->plannedStartDateTime) {
        // Both fields get the full date-time; plannedStart() later takes the day from one and the
        // hour and minute from the other. Without a planned start neither key is set, so missing()
        // reports both.
        values_.set("plannedStartDate", *s->plannedStartDateTime);
        values_.set("plannedStartTime", *s->plannedStartDateTime);
    }
    values_.set("doctorsNotes", s ? s->notes.value_or("") : std::string());

    if (!surgery_) {
        teamLoaded_ = true;
        co_return;
    }
    // The provider can be destroyed during the wait. The QPointer is then null, and no member may
    // be touched after the co_await until it has been checked.
    QPointer<OTAddSurgeryProvider> self(this);
    const Surgery::TeamPractitioners team = co_await Surgery::getPractitioners(surgery_);
    if (!self) co_return;
    if (const auto found = team.find("surgeons"); found != team.end())
        for (const Practitioner& practitioner : found->second) surgeons_.push_back(HIS_LOCAL::rowOf(practitioner));
    teamLoaded_ = true;
    emit changed();
}

void OTAddSurgeryProvider::addSurgeon() {
    surgeons_.push_back({});
    emit changed();
}

void OTAddSurgeryProvider::removeSurgeon(int index) {
    if (index < 0 || index >= static_cast<int>(surgeons_.size())) return;
    surgeons_.erase(surgeons_.begin() + index);
    emit changed();
}

void OTAddSurgeryProvider::onChangeSurgeon(int index, const QString& value) {
    if (index < 0 || index >= static_cast<int>(surgeons_.size())) return;
    // The row starts empty and is filled only when parsing succeeds. After a failure the empty row
    // still replaces the old one, so an earlier choice cannot be sent by mistake and missing()
    // lists the row.
    SurgeonRow row;
    try {
        row = HIS_LOCAL::rowOf(Practitioner::fromJson(parseJsonOrThrow(value.toStdString())));
    } catch (const std::exception& e) {
        diag::printError(std::string("Unreadable practitioner: ") + e.what());
    }
    surgeons_[static_cast<size_t>(index)] = std::move(row);
}

void OTAddSurgeryProvider::clear() {
    values_ = FormValues();
    // The new key tells the dialog to rebuild its form, since replacing the values alone does not
    // change formKey().
    ++formKey_;
    emit changed();
}

std::string OTAddSurgeryProvider::text(const char* key) const {
    const FormValue* value = values_.find(key);
    if (!value || !value->json().is_string()) return {};
    return value->json().get<std::string>();
}

std::optional<DateTime> OTAddSurgeryProvider::plannedStart() const {
    const std::optional<DateTime> day = HIS_LOCAL::dateTimeOf(values_.find("plannedStartDate"));
    const std::optional<DateTime> time = HIS_LOCAL::dateTimeOf(values_.find("plannedStartTime"));
    if (!day || !time) return std::nullopt;
    // A day field of the 12th at 00:00 and a time field of the 3rd at 08:30 give the 12th at 08:30
    // local time; seconds are not carried over.
    return DateTime::local(day->year(), day->month(), day->day(), time->hour(), time->minute());
}

OTAddSurgeryProvider::Missing OTAddSurgeryProvider::missing() const {
    Missing missing;
    missing.date = !HIS_LOCAL::dateTimeOf(values_.find("plannedStartDate"));
    missing.time = !HIS_LOCAL::dateTimeOf(values_.find("plannedStartTime"));
    // Gathers positions counted from 0: rows with the ids "A", "" and "C" give just 1.
    for (size_t i = 0; i < surgeons_.size(); ++i)
        if (surgeons_[i].id.empty()) missing.emptySurgeonRows.push_back(static_cast<int>(i));
    return missing;
}

std::optional<CreateSurgeryRequestModel> OTAddSurgeryProvider::requestBody() const {
    if (missing().any()) return std::nullopt;
    const bool editing = mode_ == DialogType::edit && surgery_;
    // An edit starts from the kept team, so roles without a field here survive the update; the
    // assignments below then overwrite what the form holds.
    CreateSurgeryRequestModel body = editing ? keptTeam_ : CreateSurgeryRequestModel();
    body.plannedStartDateTime = plannedStart();
    const std::string priority = text("priority");
    body.priority = priority.empty() ? std::string(HIS_LOCAL::kRoutine) : priority;
    body.notes = text("doctorsNotes");
    body.durationMin = CreateSurgeryRequestModel::durationFrom(text("durationMin"));
    body.asaClass = editing ? surgery_->asaClass : std::nullopt;
    body.diagnosisIcd9Id = text("diagnosisIcd9Id|LABEL");
    body.diagnosisIcd10Id = text("diagnosisIcd10Id|LABEL");
    body.patientId = text("patientId");
    body.fromLocationId = fromLocationId_;
    body.operationTheatreId = text("operationTheatreId");
    // Before the team is joined the rows are not the surgery's yet: its surgeons stay as they are.
    if (teamLoaded_) {
        body.surgeons.clear();
        std::set<std::string> seen;
        // insert() reports whether the id is new, so a surgeon chosen twice is sent once, at the
        // first place: rows A, B, A give A, B. Keeping the row order matters because the front
        // entry becomes the main practitioner below.
        for (const SurgeonRow& row : surgeons_)
            if (seen.insert(row.id).second) body.surgeons.emplace_back(row.id);
    }
    if (!body.surgeons.empty()) body.mainPractitionerId = body.surgeons.front().practitionerId;
    // An edited surgery keeps its own status; a new one, or one without a status, is sent as
    // queued.
    body.status = editing && surgery_->status ? *surgery_->status : std::string(HIS_LOCAL::kQueued);
    return body;
}

QCoro::Task<OTAddSurgeryProvider::SendResult> OTAddSurgeryProvider::createSurgeryRequest() {
    const std::optional<CreateSurgeryRequestModel> body = requestBody();
    if (!body) co_return SendResult::incomplete;
    // Only edit mode with a surgery at hand updates; every other combination takes the create
    // path. requestBody() uses the same condition, and the two must stay in step.
    const bool editing = mode_ == DialogType::edit && surgery_;
    QPointer<OTAddSurgeryProvider> self(this);
    ResponseHelper<Surgery> reply;
    if (editing)
        reply = co_await OtRepoImpl::updateSurgery(surgery_->id.value_or(""), *body);
    else
        reply = co_await OtRepoImpl::createSurgeryRequest(*body);
    // If the provider was destroyed during the wait, the result is refused and neither popup nor
    // toast appears.
    if (!self) co_return SendResult::refused;
    if (!reply.isSuccess) {
        co_await Ports::popup().error(replyMessageOr(reply, QString()));
        co_return SendResult::refused;
    }
    // A created surgery returns without a toast, leaving any message to the caller.
    if (!editing) co_return SendResult::created;
    Notifier::success(translate("Successfully"));
    co_return SendResult::updated;
}

} // namespace his

#include "moc_ot_add_surgery_provider.cpp"
