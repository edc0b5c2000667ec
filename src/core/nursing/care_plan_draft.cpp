/*
 * Collects what a new care plan needs, checks dates and services as they are entered, and turns
 * the result into a create request. CarePlanDraft works without any waiting: its checked setters
 * return nullptr or a message key, and a refusal leaves the draft as it was. NursingCarePlanHolder
 * owns one draft, fills parts of it from a loaded plan and a loaded visit, and submits it. The two
 * loads run independently, each with its own slot, and both write into that draft before raising
 * the revision and emitting changed().
 */
#include "core/nursing/care_plan_draft.h"

#include <algorithm>
#include <exception>

#include <QPointer>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_repo.h"
#include "core/reception/visit.h"
#include "core/reception/visit_repo.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// An absent key and a value of another type, null included, both give nothing, so callers need no
// type check of their own.
std::optional<std::string> textOrNone(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Plan and activity dates are compared by their local day: a date field gives midnight.
DateTime dayOf(const DateTime& value) { return value.toLocal().startOfDay(); }

} // namespace HIS_LOCAL
} // namespace

// Both dates take the same instant, so the rule that the start's day is not after the end's holds
// from the outset.
CarePlanDraft::CarePlanDraft(std::string visitId, std::string patientId, std::optional<std::string> episodeId,
                             DateTime now)
    : visitId_(std::move(visitId)), patientId_(std::move(patientId)), episodeId_(std::move(episodeId)),
      startDate_(now), endDate_(now) {}

void CarePlanDraft::takeEpisodeTypeOf(const Visit& visit) {
    if (visit.type && episodeTypes().label(*visit.type)) episodeType = *visit.type;
}

const char* CarePlanDraft::setStartDate(const std::optional<DateTime>& date, const DateTime& now) {
    // The limit is an instant, not a day boundary: with `now` at 15:00 on 15 May, midnight of 15
    // May passes, but midnight of 14 May lies 39 hours back and is refused.
    if (date && *date < now.addSeconds(-86400)) return "Date_must_be_in_future";
    // Equal days pass, so a one-day plan is allowed. The check uses the stored end: moving a plan
    // of 1-5 May to 10-12 May needs the end set first.
    if (date && HIS_LOCAL::dayOf(*date) > HIS_LOCAL::dayOf(endDate_)) return "Start_date_must_be_before_end_date";
    startDate_ = date.value_or(now);
    return nullptr;
}

const char* CarePlanDraft::setEndDate(const std::optional<DateTime>& date, const DateTime& now) {
    if (date && HIS_LOCAL::dayOf(*date) < HIS_LOCAL::dayOf(startDate_)) return "End_date_must_be_after_start_date";
    endDate_ = date.value_or(now);
    return nullptr;
}

const char* CarePlanDraft::addService(const Service& service) {
    const std::string id = service.id.value_or("");
    // A service without an id is keyed by "", so a second one without an id counts as a duplicate.
    if (activity(id)) return "Service_already_added";
    CreateCarePlanActivity added;
    added.frequency = "QD";
    added.repeatCount = 1;
    // The start and room are copied now; changing the plan's own later leaves this activity as it
    // is.
    added.startDate = startDate_;
    added.locationId = locationId;
    added.location = location;
    added.service = service;
    activities_.emplace_back(id, std::move(added));
    ++addedCount_;
    return nullptr;
}

const char* CarePlanDraft::setActivityStart(const std::string& serviceId, const std::optional<DateTime>& date) {
    CreateCarePlanActivity* found = activity(serviceId);
    // nullptr here also covers a service that is not in the draft: nothing changes and nothing is
    // reported.
    if (!found || !date) return nullptr;
    const DateTime day = HIS_LOCAL::dayOf(*date);
    // Both end days are allowed. Only the check works on whole days; the date is stored with its
    // time.
    if (day < HIS_LOCAL::dayOf(startDate_) || day > HIS_LOCAL::dayOf(endDate_)) return "Start_date_must_be_between_plan_dates";
    found->startDate = *date;
    return nullptr;
}

// The location and its id are set together, so clearing the room clears both.
void CarePlanDraft::setActivityLocation(const std::string& serviceId, const std::optional<Location>& location) {
    if (CreateCarePlanActivity* found = activity(serviceId)) {
        found->location = location;
        found->locationId = location ? location->id : std::nullopt;
    }
}

void CarePlanDraft::setActivityFrequency(const std::string& serviceId, const std::optional<std::string>& frequency) {
    if (CreateCarePlanActivity* found = activity(serviceId)) found->frequency = frequency;
}

void CarePlanDraft::setActivityRepeat(const std::string& serviceId, const QString& text) {
    bool ok = false;
    // Text such as "", "2.5" or a number too large for 64 bits fails to parse and gives 1; " 7 "
    // gives 7.
    const qlonglong count = text.trimmed().toLongLong(&ok);
    if (CreateCarePlanActivity* found = activity(serviceId)) found->repeatCount = ok ? count : 1;
}

const char* CarePlanDraft::saveRefusal() const {
    return activities_.empty() ? "Please_add_at_least_one_activity" : nullptr;
}

CreateBodyCarePlan CarePlanDraft::body(std::optional<std::string> practitionerId) const {
    CreateBodyCarePlan body(activities_, description, episodeType, patientId_, std::move(practitionerId), startDate_,
                            title);
    body.endDate = endDate_;
    body.episodeId = episodeId_;
    return body;
}

// The pointer leads into the vector, so it must not be kept across addService, which may move the
// entries.
CreateCarePlanActivity* CarePlanDraft::activity(const std::string& serviceId) {
    const auto it = std::find_if(activities_.begin(), activities_.end(),
                                 [&](const auto& entry) { return entry.first == serviceId; });
    return it == activities_.end() ? nullptr : &it->second;
}

NursingCarePlanArgs NursingCarePlanArgs::read(const Json& json) {
    NursingCarePlanArgs args;
    // Anything but an object gives the defaults: empty ids and a new plan, for which the holder
    // loads nothing.
    if (!json.is_object()) return args;
    args.visitId = HIS_LOCAL::textOrNone(json, "visitId").value_or("");
    args.patientId = HIS_LOCAL::textOrNone(json, "patientId").value_or("");
    args.view = HIS_LOCAL::textOrNone(json, "dialogType") == std::optional<std::string>("view");
    args.carePlanId = HIS_LOCAL::textOrNone(json, "carePlanId");
    args.episodeId = HIS_LOCAL::textOrNone(json, "episodeId");
    return args;
}

// The draft reads args_, not the moved-from parameter. This relies on args_ being declared before
// draft_, since members are initialised in declaration order.
NursingCarePlanHolder::NursingCarePlanHolder(NursingCarePlanArgs args, QObject* parent)
    : QObject(parent), args_(std::move(args)), draft_(args_.visitId, args_.patientId, args_.episodeId, Clock::now()) {
    // QCoro tasks start at once and carry on after their Task object is dropped, so the
    // constructor does not wait for either load.
    if (args_.carePlanId && !args_.carePlanId->empty()) (void)loadPlan();
    if (!args_.view && !args_.visitId.empty()) (void)loadVisit();
}

QCoro::Task<void> NursingCarePlanHolder::loadPlan() {
    const LoadSlot::Ticket ticket = plans_.begin();
    ResponseHelper<CarePlan> found;
    try {
        found = co_await NursingRepoImpl::getCarePlan(args_.carePlanId.value_or(""));
    } catch (const std::exception& e) {
        // An exception becomes a failed response and leaves by the same exit as a refused request.
        found.fail(e.what());
    }
    // The ticket is tested before any member is touched after the wait.
    if (!ticket || !found.isSuccess || !found.result) co_return;
    plan_ = std::move(found.result);
    // The list is rebuilt, so a second load does not append to the first. Activities with 2 and 3
    // tasks give 5 entries, the first activity's 2 in front.
    tasks_.clear();
    for (const CarePlanActivity& activity : plan_->activities)
        tasks_.insert(tasks_.end(), activity.tasks.begin(), activity.tasks.end());
    draft_.title = plan_->title;
    draft_.description = plan_->description;
    ++revision_;
    emit changed();
}

QCoro::Task<void> NursingCarePlanHolder::loadVisit() {
    const LoadSlot::Ticket ticket = visits_.begin();
    ResponseHelper<Visit> found;
    try {
        found = co_await VisitRepoImpl::getVisit(args_.visitId);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket || !found.isSuccess || !found.result) co_return;
    // The old type is kept to tell whether anything changed: an "OUTPATIENT" visit on a fresh
    // draft emits no signal.
    const std::string before = draft_.episodeType;
    draft_.takeEpisodeTypeOf(*found.result);
    if (draft_.episodeType == before) co_return;
    ++revision_;
    emit changed();
}

QCoro::Task<bool> NursingCarePlanHolder::save() {
    if (args_.view) co_return false;
    if (const char* refusal = draft_.saveRefusal()) {
        co_await Ports::popup().error(translate(refusal));
        co_return false;
    }
    // Without providers or a signed-in practitioner this stays empty and the plan is still sent.
    std::optional<std::string> practitionerId;
    if (AppProviders* providers = AppProviders::current())
        if (const auto& practitioner = providers->app().loggedPractitioner()) practitionerId = practitioner->id;
    // The holder may be destroyed while the request runs; the pointer then becomes null and the
    // result is false.
    const QPointer<NursingCarePlanHolder> self(this);
    ResponseHelper<CarePlan> reply;
    try {
        reply = co_await NursingRepoImpl::createNursingCarePlan(draft_.body(std::move(practitionerId)));
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    co_return self && reply.isSuccess;
}

} // namespace his

#include "moc_care_plan_draft.cpp"
