/*
 * Registers a booking as a visit, polls until the server reports it booked, then closes the drawer
 * or creates an invoice and opens its billing tab. book() refuses a second start and passes a
 * ticket to run(), which registers, waits, polls through check() and ends in success, fail() or
 * createInvoice(). The ticket is tested after server calls and waits, before members are touched
 * again. visitId_ and visitBody_ outlive a time-out, which lets a repeated press go on with the
 * same visit.
 */
#include "core/appointment/booking_runner.h"

#include <utility>

#include <QCoroTimer>
#include <QUrlQuery>

#include "core/app/ui_ports.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/booking_texts.h"
#include "core/appointment/queue_repo.h"
#include "core/base/string_extensions.h"
#include "core/net/reply_message.h"
#include "core/reception/visit_repo.h"
#include "core/store/env.h"
#include "core/store/translator.h"

namespace his {
namespace booking_runner_detail {

Json bookingJson(const BookingBody& body) {
    return std::visit([](const auto& b) { return b.toJson(); }, body);
}

// The body is taken by value so that it lives in the coroutine frame while the repository call
// works on it.
QCoro::Task<ResponseHelper<std::string>> registerBooking(BookingBody body) {
    if (const auto* slot = std::get_if<CreateBodyAppointment>(&body))
        co_return co_await AppointmentRepoImpl::instance().createAppointment(*slot);
    co_return co_await QueueRepoImpl::instance().createQueueEntry(std::get<CreateBodyAppointmentQueue>(body));
}

// Pay later shows the server's message alone, pay now after "Error: ".
QString refusalText(BookingRunner::Mode mode, const ResponseMeta& reply) {
    const QString message = replyMessageOr(reply, translate("Error"));
    return mode == BookingRunner::Mode::payNow ? QString::fromUtf8(booking_texts::kErrorPrefix) + message : message;
}

QString invoiceRefusalText(const ResponseMeta& reply) { return errorAndMessage(reply); }

std::string billingTitle(const Patient& patient) {
    return (translate("Billing") + QStringLiteral(" (") + QString::fromStdString(patient.fullName()) + QStringLiteral(")"))
        .toStdString();
}

} // namespace booking_runner_detail

std::string bookingPatientId(const BookingBody& body) {
    return std::visit([](const auto& b) { return b.patientId.value_or(std::string()); }, body);
}

bool payNowShown(const std::optional<Patient>& patient) {
    // An unset verified flag passes; it takes an explicit false to hide the button here.
    if (patient && patient->verified == std::optional<bool>(false)) return false;
    return Env::get("DIRECT_PAY") != std::optional<std::string>("false");
}

// Invoice 12 of patient "p1" and visit "v1" gives
// "/billing/billing_details?id=12&patientId=p1&visitId=v1".
std::string billingDetailsPath(std::int64_t invoiceId, const std::string& patientId, const std::string& visitId) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QString::number(invoiceId));
    query.addQueryItem(QStringLiteral("patientId"), QString::fromStdString(patientId));
    query.addQueryItem(QStringLiteral("visitId"), QString::fromStdString(visitId));
    return "/billing/billing_details?" + query.toString(QUrl::FullyEncoded).toStdString();
}

// options_ is declared before triesLeft_ and so is filled first; the count must be read from the
// member, as the parameter has been moved from.
BookingRunner::BookingRunner(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), triesLeft_(options_.maxAnswers) {}

void BookingRunner::setLoading(bool loading) {
    if (options_.onChangeLoading) options_.onChangeLoading(loading);
}

QCoro::Task<void> BookingRunner::book(std::optional<BookingBody> body) {
    // Nothing is awaited between this test and setting running_, so a second press cannot slip in
    // between.
    if (!body || bookingPatientId(*body).empty() || running_) co_return;
    running_ = true;
    setLoading(true);
    const LoadSlot::Ticket ticket = booking_.begin();
    co_await run(std::move(*body), ticket);
}

QCoro::Task<void> BookingRunner::run(BookingBody body, LoadSlot::Ticket ticket) {
    const Json sent = booking_runner_detail::bookingJson(body);
    // visitId_ alone does not prove a visit can be resumed: it stays set after a success, while
    // visitBody_ is cleared. An edited body differs from the kept one and registers anew.
    const bool keptVisit = visitId_ && visitBody_ && *visitBody_ == sent;
    if (!keptVisit) {
        visitId_.reset();
        visitBody_.reset();
        // The body is moved away here, which is why its JSON was taken beforehand.
        const ResponseHelper<std::string> reply = co_await booking_runner_detail::registerBooking(std::move(body));
        if (!ticket) co_return;
        // A success without the new visit's id cannot be followed up.
        if (!reply.isSuccess || !reply.result || reply.result->empty()) {
            co_await fail(booking_runner_detail::refusalText(options_.mode, reply));
            co_return;
        }
        visitId_ = *reply.result;
        visitBody_ = sent;
    }
    // A resumed visit gets the full count again: with the defaults, 60 answers at one-second
    // intervals, about a minute plus reply times.
    triesLeft_ = options_.maxAnswers;
    booked_ = false;
    co_await QCoro::sleepFor(options_.interval);
    if (!ticket) co_return;
    LoadSlot::PollCheck step = [this](const LoadSlot::Ticket& t) { return check(t); };
    const LoadSlot::PollEnd end = co_await poll_.poll(options_.interval, std::move(step));
    if (!ticket) co_return;
    // check() also ends the poll when the tries run out, so "done" alone is no success; booked_
    // tells the two apart.
    if (end != LoadSlot::PollEnd::done || !booked_) {
        co_await fail(QString::fromUtf8(booking_texts::kTimeout));
        co_return;
    }
    // The visit is booked: another press registers a new one.
    visitBody_.reset();
    setLoading(false);
    if (options_.onSuccess) options_.onSuccess(true);
    if (!ticket) co_return;
    if (options_.mode == Mode::payLater) {
        // State is settled and the function copied before the call, since closing the drawer may
        // destroy the runner.
        running_ = false;
        const auto close = options_.closeDrawer;
        if (close) close(true);
        co_return;
    }
    // running_ stays true until the invoice reply, so presses are ignored although loading has
    // already been switched off.
    co_await createInvoice(ticket);
}

// True ends the polling, false asks for another round. The ticket is copied because a reference
// might not outlive the await.
QCoro::Task<bool> BookingRunner::check(const LoadSlot::Ticket& pollTicket) {
    const LoadSlot::Ticket ticket = pollTicket;
    if (triesLeft_ < 1) co_return true;
    const std::string visitId = visitId_.value_or(std::string());
    const std::optional<bool> answer = co_await VisitRepoImpl::instance().checkAllBooked(visitId);
    if (!ticket) co_return true;
    // An answer that is missing costs a try just like false. After the last one the count is 0 and
    // the next round stops without asking.
    --triesLeft_;
    if (answer == std::optional<bool>(true)) {
        booked_ = true;
        co_return true;
    }
    co_return false;
}

QCoro::Task<void> BookingRunner::createInvoice(LoadSlot::Ticket ticket) {
    const std::string visitId = visitId_.value_or(std::string());
    const ResponseHelper<NoResult> reply = co_await AppointmentRepoImpl::instance().createInvoice(visitId);
    if (!ticket) co_return;
    running_ = false;
    if (!reply.isSuccess) {
        const QString text = booking_runner_detail::invoiceRefusalText(reply);
        co_await Ports::popup().error(text);
        co_return;
    }
    const std::int64_t invoiceId = StringExtensions::toInt(reply.body.value_or(std::string()));
    const Patient patient = options_.patient.value_or(Patient());
    const std::string title = booking_runner_detail::billingTitle(patient);
    const std::string path = billingDetailsPath(invoiceId, patient.id.value_or(std::string()), visitId);
    // Closing the drawer may take this runner with it.
    const auto close = options_.closeDrawer;
    if (close) close(std::nullopt);
    Ports::tabs().addTab(title, path);
}

// The runner is released before the popup is awaited, so a new press works while the message is
// still open.
QCoro::Task<void> BookingRunner::fail(QString text) {
    running_ = false;
    setLoading(false);
    co_await Ports::popup().error(text);
}

} // namespace his

#include "moc_booking_runner.cpp"
