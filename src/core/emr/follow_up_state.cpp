/*
 * Holds the choices of a follow-up dialog, a service and then a slot or a queue time, and turns
 * them into an order that creates the visit. loadServices or chooseService sets the service,
 * setTab switches the kind of picker, and chooseSlot or chooseQueue stores the time as loose form
 * values tagged with a "type". body() reads that tag to decide which fields the order line gets,
 * and save() sends the result. A chosen time belongs to one tab and one service, so changing
 * either one discards it.
 */
#include "core/emr/follow_up_state.h"

#include <memory>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/directory/service_repo.h"
#include "core/emr/emr_provider.h"
#include "core/net/reply_message.h"
#include "core/orders/order_bodies.h"
#include "core/reception/visit_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Prefers the application state's practitioner and falls back to the logged user's id when there
// is no application state, no practitioner, or one without an id. The service search and the order
// line both use it, so they follow the same rule.
std::string practitionerId() {
    if (AppProviders* providers = AppProviders::current())
        if (const auto& practitioner = providers->app().loggedPractitioner(); practitioner && practitioner->id)
            return *practitioner->id;
    return loggedUserPractitionerId();
}

// A missing key and a value of another type both give none, so callers need not check what a slot
// or room map contains.
std::optional<std::string> textOf(const Json& map, const char* key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void printCount(std::size_t count) { diag::print("Practitioner Services: " + std::to_string(count)); }

} // namespace HIS_LOCAL
} // namespace

FollowUpState::FollowUpState(Inputs inputs, FollowUpView* view, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), view_(view) {}

// Asks for the first page only, so a practitioner with more than kServicePageSize services sees
// just that many.
BaseFilter FollowUpState::servicesFilter(const std::string& practitionerId) {
    BaseFilter filter;
    filter.setRange(kServicePageSize, 0);
    filter.setFilterAnd("id", "EQ", Json(practitionerId), "practitioners");
    return filter;
}

// Names what the chosen time depends on: tab 1 with service "s7" gives "1:s7", and without a
// service "1:". Callers compare it before and after a change to decide whether the time still
// applies.
std::string FollowUpState::pickerIdentity() const {
    return std::to_string(tab_) + ":" + (selectedService_ ? selectedService_->id.value_or("") : std::string());
}

QCoro::Task<void> FollowUpState::loadServices() {
    const LoadSlot::Ticket ticket = services_slot_.begin();
    servicesLoading_ = true;
    emit changed();
    const BaseFilter filter = servicesFilter(HIS_LOCAL::practitionerId());
    ResponseHelper<ListResponse<Service>> reply = co_await ServiceRepoImpl::instance().searchService(filter);
    if (!ticket) co_return;
    servicesLoading_ = false;
    // A failed reply keeps the earlier services, choice and time; only the loading flag is
    // lowered.
    if (reply.isSuccess && reply.result) {
        // Has to be taken before the service is replaced. A reload selects the first service of
        // the reply; if that has the same id as the former choice, the identity is unchanged and
        // the chosen time survives.
        const std::string before = pickerIdentity();
        services_ = std::move(reply.result->data);
        selectedService_ = services_.empty() ? std::nullopt : std::optional<Service>(services_.front());
        HIS_LOCAL::printCount(services_.size());
        if (pickerIdentity() != before) selectedTime_ = FormValues();
    }
    emit changed();
}

// The value is a service as JSON text. No value, empty text, text that does not parse, a
// non-object and a map that Service cannot read all clear the choice.
void FollowUpState::chooseService(const std::optional<QString>& value) {
    std::optional<Service> chosen;
    if (value && !value->isEmpty()) {
        const JsonParsed parsed = parseJsonLimited(value->toStdString());
        if (parsed.ok() && parsed.value.is_object()) {
            try {
                chosen = Service::fromJson(parsed.value);
            } catch (const std::exception&) {
                chosen.reset();
            }
        }
    }
    const std::string before = pickerIdentity();
    selectedService_ = std::move(chosen);
    if (pickerIdentity() != before) selectedTime_ = FormValues();
    emit changed();
}

void FollowUpState::setTab(int tab) {
    // Choosing the current tab again must not throw away the time already picked.
    if (tab == tab_) return;
    tab_ = tab;
    selectedTime_ = FormValues();
    emit changed();
}

// Copies the slot's entries beside the "slot" tag; body() later reads "id" and "startDateTime"
// from them. No changed() is emitted here.
void FollowUpState::chooseSlot(const Json& slot) {
    FormValues time;
    time.set("type", "slot");
    if (slot.is_object())
        for (auto it = slot.begin(); it != slot.end(); ++it) time.set(it.key(), FormValue(*it));
    selectedTime_ = std::move(time);
}

void FollowUpState::chooseQueue(const DateTime& date, const Json& room) {
    FormValues time;
    time.set("type", "queue");
    // Stored as a date-time value, not as text, because body() accepts the queue's date only in
    // that form.
    time.set("date", FormValue(date));
    if (room.is_object())
        for (auto it = room.begin(); it != room.end(); ++it) time.set(it.key(), FormValue(*it));
    selectedTime_ = std::move(time);
}

void FollowUpState::clearTime() { selectedTime_ = FormValues(); }

// Gives none only when no service is chosen. A missing time does not stop the order: the line then
// goes out without any slot or queue fields.
std::optional<CreateBodyMultipleOrder> FollowUpState::body() const {
    if (!selectedService_) return std::nullopt;
    const EmrProvider* record = inputs_.record.data();
    const Visit* visit = record && record->visit() ? &*record->visit() : nullptr;
    const std::optional<std::string> episodeId = visit ? visit->episodeId : std::nullopt;

    OrderDetailComplete line;
    line.serviceId = selectedService_->id;
    line.specialityId = inputs_.specialityId;
    const std::string practitioner = HIS_LOCAL::practitionerId();
    if (!practitioner.empty()) line.practitionerId = practitioner;
    line.emd = inputs_.emd;
    line.primary = true;
    line.episodeId = episodeId;
    const FormValue* type = selectedTime_.find("type");
    // Stays empty when no time was chosen, so neither branch below runs.
    const std::string kind = type && !type->isDateTime() && type->json().is_string() ? type->json().get<std::string>() : "";
    const Json time = selectedTime_.toJson();
    if (kind == "slot") {
        line.extraFields.set("appointmentSlotId", FormValue(time.contains("id") ? time["id"] : Json()));
        const std::optional<std::string> start = HIS_LOCAL::textOf(time, "startDateTime");
        // A start that is missing or cannot be parsed gives an empty "dateTime", while the slot's
        // id is still sent.
        const std::optional<DateTime> at = start ? DateTime::parseIso(*start) : std::nullopt;
        line.extraFields.set("dateTime", at ? FormValue(*at) : FormValue());
    } else if (kind == "queue") {
        line.extraFields.set("queueId", HIS_LOCAL::textOf(time, "id").value_or(""));
        // Looked up in the form values and not in the JSON copy, since only a FormValue can tell
        // whether it holds a date-time.
        const FormValue* date = selectedTime_.find("date");
        const FormValue at = date && date->isDateTime() ? FormValue(date->dateTime()) : FormValue();
        line.extraFields.set("dateTime", at);
        line.extraFields.set("checkInAt", at);
    }

    std::vector<OrderDetailComplete> lines;
    lines.push_back(std::move(line));
    CreateBodyMultipleOrder body(std::move(lines), inputs_.patientId);
    // Keeps follow-ups under one parent: for a visit "v2" whose parent is "v1", parentId is "v1";
    // if "v2" has no parent, the record's own visit id is used. basedOnId below still names "v2"
    // itself in both cases.
    if (visit && visit->parentId && !visit->parentId->empty()) body.parentId = visit->parentId;
    else if (record) body.parentId = record->visitId();
    body.episodeId = episodeId;
    body.serviceId = selectedService_->id;
    body.emd = inputs_.emd;
    body.specialityId = inputs_.specialityId;
    body.basedOnId = visit ? visit->id : std::nullopt;
    return body;
}

QCoro::Task<void> FollowUpState::save() {
    // A second press while the first request is running would otherwise create a second visit.
    if (isSaving_) co_return;
    const std::optional<CreateBodyMultipleOrder> body = this->body();
    if (!body) {
        Notifier::error(translate("Please select a service"));
        co_return;
    }
    const LoadSlot::Ticket ticket = saving_.begin();
    isSaving_ = true;
    emit changed();
    // The visit may be created after the dialog closed: the caller still hears of it.
    const std::function<void()> onCreated = inputs_.onCreated;
    const ResponseHelper<NoResult> reply = co_await VisitRepoImpl::complete(*body);
    // Success is announced even when the ticket no longer holds, but the view is touched only
    // while it does. A failure after that point is not shown.
    if (reply.isSuccess) {
        Notifier::success(translate("Success"));
        if (ticket && view_) view_->closeCreated();
        if (onCreated) onCreated();
    } else if (ticket) {
        Notifier::error(replyMessageOr(reply, QString()));
    }
    // Tested again because closing the view and the caller's callback ran in between; the members
    // below may be written only while the ticket holds.
    if (!ticket) co_return;
    isSaving_ = false;
    emit changed();
}

} // namespace his

#include "moc_follow_up_state.cpp"
