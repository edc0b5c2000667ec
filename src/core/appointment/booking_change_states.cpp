/*
 * Holds the state of three booking changes: cancelling, updating and transferring. Each class
 * keeps its own copy of the appointment, gathers the user's input, turns it into a request with
 * body() and sends that through AppointmentRepoImpl. The sending coroutine gives the server's
 * answer, or none when its ticket no longer holds; cancel() and save() also give none when body()
 * finds the input incomplete. Setters emit changed() so that the view can read the state again.
 */
#include "core/appointment/booking_change_states.h"

#include "core/appointment/appointment_repo.h"
#include "core/base/date_extensions.h"
#include "core/directory/service_repo.h"
#include "core/store/number_extensions.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or(std::string())); }

// Turns a cleared form field into "not given", so that no empty id is sent.
std::optional<std::string> nonEmpty(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text.toStdString();
}

// The answer to a change of the booking: the message is what the server wrote, also when the
// body did not read as a booking (a refusal answered 201 with only a message).
ResponseMeta changeAnswer(ResponseMeta reply) {
    // Without a message in the body, the reply's own message stays. Success or failure is left as
    // the reply judged it, unlike in BookingCancelState::cancel().
    if (std::optional<std::string> written = reply.bodyMessage()) reply.message = std::move(written);
    return reply;
}

} // namespace HIS_LOCAL
} // namespace

// ---- cancel

BookingCancelState::BookingCancelState(Appointment appointment, DateTime startTime, QObject* parent)
    : QObject(parent), appointment_(std::move(appointment)), startTime_(std::move(startTime)) {}

// A missing payment status compares unequal and counts as not paid.
bool BookingCancelState::paid() const { return appointment_.paymentStatus == std::optional<std::string>("PAID"); }

bool BookingCancelState::otherChosen() const { return reason_ == QString::fromUtf8(kOtherCancelReason); }

void BookingCancelState::chooseReason(std::optional<QString> reason) {
    // An empty dropdown value means no choice; storing it as none lets body() treat both cases
    // with one test.
    if (reason && reason->isEmpty()) reason.reset();
    reason_ = std::move(reason);
    emit changed();
}

std::optional<CreateBodyCancelAppointment> BookingCancelState::body() const {
    if (!reason_) return std::nullopt;
    // "Бусад" needs the typed reason; an empty one would not reach the server anyway.
    const QString reason = otherChosen() ? otherText_ : *reason_;
    // A listed reason is sent as its own text and `otherText_` is then ignored. With the "other"
    // reason chosen and nothing typed, there is no body and cancel() sends nothing.
    if (reason.isEmpty()) return std::nullopt;
    return CreateBodyCancelAppointment(appointment_.id, reason.toStdString());
}

QCoro::Task<std::optional<ResponseMeta>> BookingCancelState::cancel() {
    const std::optional<CreateBodyCancelAppointment> sent = body();
    // Returns before begin(), so an incomplete form does not disturb a request already under way.
    if (!sent) co_return std::nullopt;
    const LoadSlot::Ticket ticket = request_.begin();
    const auto reply = co_await AppointmentRepoImpl::instance().cancelAppointment(*sent);
    if (!ticket) co_return std::nullopt;
    ResponseMeta answer = reply.meta();
    // A cancel the server accepted saying only a message is done: the booking it names is not read.
    if (!answer.isSuccess && answer.statusCode >= 200 && answer.statusCode <= 299 && answer.bodyMessage()) {
        // A 201 that carries only a message arrives here as a failure because no booking could be
        // read, and is turned into a success. A 409 with a message is outside 200 to 299 and stays
        // a failure.
        answer.isSuccess = true;
        answer.message = answer.bodyMessage();
    }
    co_return answer;
}

// ---- update

BookingUpdateState::BookingUpdateState(Appointment appointment, QObject* parent)
    : QObject(parent), appointment_(std::move(appointment)) {}

QCoro::Task<void> BookingUpdateState::loadServices() {
    const LoadSlot::Ticket ticket = servicesLoad_.begin();
    const BaseFilter filter;
    const auto reply = co_await ServiceRepoImpl::instance().searchService(filter);
    // A failed or outdated load leaves the earlier services in place and sends no signal.
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    services_ = reply.result->data;
    emit changed();
}

std::vector<DropdownItem> BookingUpdateState::serviceOptions() const {
    std::vector<DropdownItem> out;
    // The id is the dropdown's value, and onValues() finds the chosen service by it; the name is
    // just the label.
    for (const Service& s : services_) out.emplace_back(HIS_LOCAL::text(s.name), HIS_LOCAL::text(s.id), QString());
    return out;
}

void BookingUpdateState::setNewPatient(const Patient& patient) {
    newPatient_ = patient;
    emit changed();
}

void BookingUpdateState::onValues(const std::map<int, QString>& values) {
    for (const auto& [id, value] : values) {
        // Values are merged in, so fields missing from the map keep what they had.
        values_[id] = value;
        if (id != BookingUpdateField::service) continue;
        // The old service is dropped before the search, so an unknown or empty id leaves none
        // chosen and also empties the price below.
        chosenService_.reset();
        for (const Service& s : services_)
            if (s.id && QString::fromStdString(*s.id) == value) chosenService_ = s;
        // Choosing a service overwrites the price field. The map is walked in rising id order, so
        // if it carries a price as well, whichever of the two fields has the higher id has the
        // last word.
        const bool priced = chosenService_ && chosenService_->price;
        values_[BookingUpdateField::price] = priced ? QString::fromStdString(chosenService_->price->decimalText()) : QString();
    }
    emit changed();
}

QString BookingUpdateState::currentPatient() const {
    return appointment_.patient ? QString::fromStdString(appointment_.patient->fullName()) : QString();
}

QString BookingUpdateState::currentDoctor() const {
    return appointment_.practitioner ? QString::fromStdString(appointment_.practitioner->fullName()) : QString();
}

QString BookingUpdateState::currentDateTime() const {
    const auto& slot = appointment_.appointmentSlot;
    if (!slot || !slot->startDateTime) return {};
    return QString::fromStdString(DateTimeFormatting::formatPattern(*slot->startDateTime, "yyyy-MM-dd HH:mm"));
}

QString BookingUpdateState::currentSpecialty() const {
    return appointment_.speciality ? HIS_LOCAL::text(appointment_.speciality->name) : QString();
}

QString BookingUpdateState::currentService() const {
    return appointment_.service ? HIS_LOCAL::text(appointment_.service->name) : QString();
}

QString BookingUpdateState::currentPrice() const {
    if (!appointment_.service || !appointment_.service->price) return {};
    // This text is for display and carries the currency sign; the price field filled in onValues()
    // gets the bare decimal text.
    return QString::fromStdString(CurrencyFormatting::toCurrency(*appointment_.service->price, "₮"));
}

UpdateBodyAppointment BookingUpdateState::body() const {
    UpdateBodyAppointment out;
    // Unset when the patient was not changed, and also when the new patient has no id.
    out.patientId = newPatient_ ? newPatient_->id : std::nullopt;
    // The new slot's field stays disabled: the update moves no booking (the transfer does).
    out.appointmentSlotId = std::nullopt;
    const auto service = values_.find(BookingUpdateField::service);
    // Looked up with find() because operator[] would insert and cannot be used in a const method.
    // An untouched service and a cleared one both leave the id unset. The price in `values_` is
    // not sent.
    if (service != values_.end()) out.serviceId = HIS_LOCAL::nonEmpty(service->second);
    // Unlike the service id, the notes are set even when they are empty.
    out.comments = notes_.toStdString();
    return out;
}

QCoro::Task<std::optional<ResponseMeta>> BookingUpdateState::apply() {
    // Body and id are copied before the wait, so edits made while the request runs do not alter
    // what is sent.
    const UpdateBodyAppointment sent = body();
    const std::string id = appointment_.id.value_or(std::string());
    const LoadSlot::Ticket ticket = request_.begin();
    auto reply = co_await AppointmentRepoImpl::instance().updateAppointment(id, sent);
    if (!ticket) co_return std::nullopt;
    co_return HIS_LOCAL::changeAnswer(reply.takeMeta());
}

// ---- transfer

TransferAppointmentState::TransferAppointmentState(Appointment appointment, AppointmentSlot currentSlot, QObject* parent)
    : QObject(parent), appointment_(std::move(appointment)), currentSlot_(std::move(currentSlot)) {}

Money TransferAppointmentState::currentPrice() const {
    // A slot without a service, or whose service has no price, gives a default Money, so the view
    // has no missing value to handle.
    if (currentSlot_.service && currentSlot_.service->price) return *currentSlot_.service->price;
    return Money();
}

void TransferAppointmentState::chooseSlot(const AppointmentSlot& slot) {
    newSlot_ = slot;
    emit changed();
}

std::optional<CreateBodyAppointmentTransfer> TransferAppointmentState::body(const QString& reason) const {
    // The new slot is the one required input. The reason goes as typed, even when empty, whereas a
    // cancellation needs one.
    if (!newSlot_) return std::nullopt;
    return CreateBodyAppointmentTransfer(appointment_.id, newSlot_->id, reason.toStdString());
}

QCoro::Task<std::optional<ResponseMeta>> TransferAppointmentState::save(QString reason) {
    const std::optional<CreateBodyAppointmentTransfer> sent = body(reason);
    if (!sent) co_return std::nullopt;
    const LoadSlot::Ticket ticket = request_.begin();
    auto reply = co_await AppointmentRepoImpl::instance().transferAppointment(*sent);
    // None here means that the answer no longer matters to this call, not that nothing was sent:
    // the transfer request has already gone out.
    if (!ticket) co_return std::nullopt;
    co_return HIS_LOCAL::changeAnswer(reply.takeMeta());
}

} // namespace his

#include "moc_booking_change_states.cpp"
