/*
 * Closes the insurance claim line of a visit in one user action. sendEmdService lets one run
 * through at a time and swallows its exceptions; run takes the steps in order and stops at the
 * first that yields nothing to go on with. getPractitioner and closingBody supply the request, and
 * accepted and refusal read the same reply to choose between completing the desk and showing a
 * message. The desk belongs to someone else and may close during a wait, so run checks both itself
 * and the desk after each one.
 */
#include "core/billing/close_emd_service.h"

#include <exception>
#include <utility>

#include <QPointer>

#include "core/app/programs/companion_programs.h"
#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/base/notifier.h"
#include "core/billing/create_ebarimt_state.h"
#include "core/billing/payment_order_provider.h"
#include "core/directory/practitioner.h"
#include "core/directory/practitioner_repo.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_records.h"
#include "core/orders/emd_repo.h"
#include "core/store/injector.h"
#include "core/store/translator.h"
#include "core/store/workstation_settings.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A claim line without a doctor number still sends the condition, with an empty value, rather than
// searching without it.
BaseFilter doctorFilter(const std::optional<std::string>& regNo) {
    BaseFilter filter;
    filter.setFilterAnd("nationalityId", "EQ", Json(regNo.value_or(std::string())));
    filter.setRange(100, 0);
    return filter;
}

// The reply body as an object; null when it is none.
Json replyObject(const ResponseMeta& reply) {
    // No body, unreadable text, an array and a bare value all end as a null Json, so callers need
    // one is_object() test.
    if (!reply.body) return Json();
    JsonParsed parsed = parseJsonLimited(*reply.body);
    return parsed.ok() && parsed.value.is_object() ? std::move(parsed.value) : Json();
}

QCoro::Task<std::optional<std::string>> captureOf(std::string visitId) {
    return Helper::getPatientFingerPrint(std::move(visitId));
}

} // namespace HIS_LOCAL
} // namespace

// A null emdRepo means the shared instance and an empty capture means the Helper's fingerprint
// reader. The cast gives both arms of the conditional one type. The service does not own the desk
// or a repository passed in.
CloseEmdService::CloseEmdService(PaymentOrderProvider& desk, IssuerSource issuer, EmdRepo* emdRepo,
                                 FingerprintCapture capture, QObject* parent)
    : QObject(parent), desk_(desk), issuer_(std::move(issuer)),
      emdRepo_(emdRepo ? *emdRepo : static_cast<EmdRepo&>(EmdRepoImpl::instance())),
      capture_(capture ? std::move(capture) : FingerprintCapture(&HIS_LOCAL::captureOf)) {}

// run does not repeat the paid and isComplete tests, so this is the condition to check before
// offering the action.
bool CloseEmdService::isOffered(const PaymentOrderProvider& desk) {
    const auto& invoice = desk.invoice();
    const auto& claimLine = desk.emdDiagnosis();
    return invoice && invoice->paymentState() == "paid" && claimLine && !claimLine->isComplete;
}

void CloseEmdService::setRunning(bool running) {
    running_ = running;
    emit changed();
}

QCoro::Task<void> CloseEmdService::sendEmdService() {
    // running_ is set before the first wait, so a second click during a run returns here and sends
    // no second request.
    if (running_) co_return;
    QPointer<CloseEmdService> self(this);
    setRunning(true);
    try {
        co_await run();
    } catch (const std::exception&) {
        // A step that threw has already told the user, or tells nothing more than a refusal.
    }
    // Reached after a success, an early stop or an exception alike, so the action is released
    // unless the service itself has gone.
    if (self) self->setRunning(false);
}

QCoro::Task<void> CloseEmdService::run() {
    QPointer<CloseEmdService> self(this);
    // desk_ is a reference and cannot show that its object has been deleted; this pointer can.
    QPointer<PaymentOrderProvider> desk(&desk_);
    // 1. The e-receipt, when the invoice has none yet and the panel is there.
    if (!desk_.ebarimt()) {
        // Without an issuer the closing goes on with no receipt. With one, a receipt that was not
        // issued stops everything that follows.
        if (IEReceiptIssuer* issuer = issuer_ ? issuer_() : nullptr) {
            const bool issued = co_await issuer->createEbarimt();
            if (!issued || !self || !desk) co_return;
        }
    }
    // 2. The fingerprint.
    const std::string visitId = desk_.visitId().value_or(std::string());
    // Three outcomes: no value ends the run silently, an empty string shows a message, and text
    // goes into the request.
    const std::optional<std::string> fingerprint = co_await capture_(visitId);
    if (!self || !desk || !fingerprint) co_return;
    if (fingerprint->empty()) {
        Ports::popup().info(QStringLiteral("Fingerprint not found"));
        co_return;
    }
    // 3. The treating doctor.
    const std::optional<Practitioner> doctor = co_await getPractitioner();
    if (!self || !desk) co_return;
    if (!doctor) {
        Ports::popup().info(QStringLiteral("Doctor not found"));
        co_return;
    }
    // 4. The request, for a desk that still holds its patient and claim line.
    if (!desk_.patient() || !desk_.emdDiagnosis()) co_return;
    // Looked up again after the waits, because the desk may have changed its patient or claim line
    // meanwhile. The body is complete before the next wait begins.
    const CreateBodyEmdSendService body =
        closingBody(*desk_.patient(), *desk_.emdDiagnosis(), desk_.id(), *fingerprint, *doctor,
                    emdDepartment(readWorkstationSettings(sharedPref())));
    const ResponseHelper<EmdSaveServiceResponse> reply = co_await emdRepo_.sendService(body);
    if (!self || !desk) co_return;
    // 5. The insurance's answer.
    if (accepted(reply)) {
        desk_.completedEmd();
        Notifier::success(translate("Success"));
        co_return;
    }
    Ports::popup().info(refusal(reply));
}

// claimLine refers into the desk, so it is used up before the co_await and not touched afterwards.
QCoro::Task<std::optional<Practitioner>> CloseEmdService::getPractitioner() {
    const auto& claimLine = desk_.emdDiagnosis();
    const BaseFilter filter = HIS_LOCAL::doctorFilter(claimLine ? claimLine->doctorRegNo : std::nullopt);
    const ResponseHelper<ListResponse<Practitioner>> reply = co_await PractitionerRepoImpl::searchPractitioner(filter);
    // A failed search, a missing result and an empty list look the same to run, which reports
    // "Doctor not found" for each.
    if (!reply.isSuccess || !reply.result || reply.result->data.empty()) co_return std::nullopt;
    // When several practitioners match, the first in the reply is taken.
    co_return reply.result->data.front();
}

// Builds the request from its arguments and the clock alone, without reading the desk. The
// fingerprint goes in twice, as patientFingerprint and as the payment's posRno.
CreateBodyEmdSendService CloseEmdService::closingBody(const Patient& patient, const EmdDiagnosis& claimLine,
                                                      std::int64_t invoiceId, const std::string& fingerprint,
                                                      const Practitioner& doctor, const EmdDepartment& department) {
    CreateBodyEmdSendService b(patient, invoiceId);
    b.patientFingerprint = fingerprint;
    b.payment = EmdPayment(Clock::now());
    b.payment->posRno = fingerprint;
    b.payment->totalAmount = claimLine.totalAmount;
    // payedAmount is raw JSON: a number is read as Money, while a string such as "5000" is passed
    // over. A number that Money cannot hold leaves the amount unset instead of ending the closing
    // with an exception.
    if (claimLine.payedAmount && claimLine.payedAmount->is_number()) {
        try {
            b.payment->payedAmount = Money::read(*claimLine.payedAmount);
        } catch (const MoneyError&) {
            b.payment->payedAmount = std::nullopt;
        }
    }
    b.payment->salesName = "";
    b.payment->vatAmount = 0;
    b.healthInfo = HealthInfo{};
    b.healthInfo->healthType = "";
    b.healthInfo->isImpairment = 0;
    b.medicalInfo = MedicalInfo{};
    b.medicalInfo->icd10code = claimLine.icdCode;
    b.id = claimLine.id;
    // The doctor's number from the claim line, not the patient's.
    b.regNo = claimLine.doctorRegNo;
    b.service = EmdServiceList::fromClaimLine(claimLine, department);
    b.treatingDoctor.push_back(TreatingDoctor::fromPractitioner(doctor));
    return b;
}

// A successful HTTP reply can still carry a refusal, so the body's own code decides. It must be
// the string "200"; a numeric 200 does not count.
bool CloseEmdService::accepted(const ResponseMeta& reply) {
    if (!reply.isSuccess) return false;
    const Json answer = HIS_LOCAL::replyObject(reply);
    if (!answer.is_object()) return false;
    const auto code = answer.find("code");
    return code != answer.end() && code->is_string() && code->get<std::string>() == "200";
}

// Prefers the body's own words: {"code":"500","description":"X"} shows X. A missing, empty or
// non-text description falls back to the general reply message, with "Error" as the last resort.
QString CloseEmdService::refusal(const ResponseMeta& reply) {
    const Json answer = HIS_LOCAL::replyObject(reply);
    if (answer.is_object()) {
        const auto description = answer.find("description");
        if (description != answer.end() && description->is_string() && !description->get<std::string>().empty())
            return QString::fromStdString(description->get<std::string>());
    }
    return replyMessageOr(reply, QStringLiteral("Error"));
}

} // namespace his

#include "moc_close_emd_service.cpp"
