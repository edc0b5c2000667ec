/*
 * Sends a typed register number to the server and hands what the reply says to the row's view. For
 * a text field, start then goes on to the insurance check after a good reply, or to the offer of
 * the patient's profile when the number is registered already; a text-switch field ends with the
 * reading. The steps of one lookup share one ticket and test it after their requests, so a reply
 * overtaken by a newer lookup is dropped.
 */
#include "core/app/form/register_number_lookup.h"

#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/net/reply_message.h"
#include "core/patient/patient.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/patient/registered_citizen.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Register numbers are two letters and eight digits; a text field looks one up once it may be whole.
constexpr int kShortestLookedUp = 10;

CreateBodyRegister registerBody(const QString& number) {
    CreateBodyRegister body;
    body.registerNumber = number.toStdString();
    return body;
}

BaseFilter firstPageWithNumber(const QString& number) {
    BaseFilter filter = RegisteredCitizen::byNationalityId(number);
    filter.setRange(100, 0);
    return filter;
}

InsuranceReading insuranceOf(const std::optional<std::string>& body) {
    // Only the exact text "true" counts as covered; a missing body or any other text, such as
    // "True", gives the label for no insurance and selection "1".
    const bool covered = body && *body == "true";
    return {translate(covered ? "Insurance_available" : "No_insurance"),
            covered ? QStringLiteral("0") : QStringLiteral("1")};
}

QString insuranceFailureText(const ResponseMeta& reply) {
    return replyMessageOr(reply, QStringLiteral("Insurance_check_failed"));
}

} // namespace HIS_LOCAL
} // namespace

RegisterReading RegisterReading::of(const RegisterResponse& reply) {
    RegisterReading reading;
    if (reply.birthDate) {
        reading.birthDate = QString::fromStdString(*reply.birthDate);
        reading.birthDay = DateTime::parseIso(*reply.birthDate);
    }
    if (reply.age) reading.age = QString::number(*reply.age);
    if (reply.gender) {
        reading.gender = QString::fromStdString(*reply.gender);
        reading.genderSelection = *reply.gender == "MALE" ? QStringLiteral("0") : QStringLiteral("1");
    }
    return reading;
}

// The view is held by reference and must outlive the lookup.
RegisterNumberLookup::RegisterNumberLookup(RegisterNumberLookupView& view, QObject* parent)
    : QObject(parent), view_(view) {}

std::optional<QString> RegisterNumberLookup::numberToSend(const QString& typed, Field field) {
    if (field == Field::textSwitch) return typed;
    // Only the length is tested, not the pattern of letters and digits: nine characters give
    // nothing, ten are sent.
    if (typed.size() < HIS_LOCAL::kShortestLookedUp) return std::nullopt;
    return typed.toLower();
}

QCoro::Task<void> RegisterNumberLookup::start(QString typed, Field field) {
    const std::optional<QString> number = numberToSend(typed, field);
    // Leaves before a ticket is taken, so a text too short to send does not overtake a lookup
    // still running.
    if (!number) co_return;
    const LoadSlot::Ticket ticket = lookup_.begin();
    const CreateBodyRegister body = HIS_LOCAL::registerBody(*number);
    const auto reply = co_await PatientRepoImpl::instance().postRegister(body);
    // The view and the members are touched only after this test, because the wait may have
    // outlasted this lookup.
    if (!ticket) co_return;
    if (reply.isSuccess && reply.statusCode == 200 && reply.result) {
        const RegisterReading reading = RegisterReading::of(*reply.result);
        // Set before the view is told, so a view that asks for lastChecked while showing the
        // reading already gets this number.
        if (field == Field::text) lastChecked_ = *number;
        view_.showRegisterReading(reading);
        // Passes on the same ticket instead of taking a new one, so a lookup begun in the meantime
        // also cancels the insurance step.
        if (field == Field::text) co_await checkInsurance(ticket, *number);
        co_return;
    }
    // Any other unsuccessful reply ends the lookup without a message, and the view keeps what it
    // showed before.
    if (field == Field::text && RegisteredCitizen::isAlreadyRegistered(reply)) co_await offerProfile(ticket, *number);
}

QCoro::Task<void> RegisterNumberLookup::checkInsurance(LoadSlot::Ticket ticket, QString number) {
    const auto reply = co_await PatientRepoImpl::instance().checkPatientEMD(number.toStdString());
    if (!ticket) co_return;
    if (reply.isSuccess && reply.statusCode == 200) {
        view_.showInsurance(HIS_LOCAL::insuranceOf(reply.body));
        co_return;
    }
    // A failed check goes to the popup only; showInsurance is not called, so the view is given no
    // answer to remember.
    const QString text = HIS_LOCAL::insuranceFailureText(reply);
    co_await Ports::popup().error(text);
}

QCoro::Task<void> RegisterNumberLookup::offerProfile(LoadSlot::Ticket ticket, QString number) {
    const BaseFilter filter = HIS_LOCAL::firstPageWithNumber(number);
    const auto found = co_await PatientRepoImpl::instance().searchPatient(filter);
    // The question is asked only after a successful search; a failed one ends here without a
    // message.
    if (!ticket || !found.isSuccess) co_return;
    const QString title = QStringLiteral("Info");
    const QString message = QStringLiteral("User_already_registered_would_you_visit");
    const QString confirmText = QStringLiteral("Continue");
    const QString cancelText = QStringLiteral("Cancel");
    const auto answer = co_await Ports::popup().bigConfirmation(title, message, confirmText, cancelText);
    // The question outlives newer lookups; only the row's going ends it.
    if (!ticket.holderAlive() || answer != true || !found.result || found.result->data.empty()) co_return;
    // When several patients match, the first one found is opened.
    const Patient first = found.result->data.front();
    Ports::tabs().addTab(RegisteredCitizen::profileTabTitle(first), RegisteredCitizen::profileTabPath(first),
                         first.toJson());
}

} // namespace his

#include "moc_register_number_lookup.cpp"
