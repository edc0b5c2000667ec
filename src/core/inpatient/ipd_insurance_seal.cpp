// What the stay's insurance dialog sends: the seal and its cancellation, the claim line and the
// referral approval, with their enabling rules.
#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include <QPointer>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/programs/companion_programs.h"
#include "core/app/ui_ports.h"
#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/directory/practitioner.h"
#include "core/inpatient/stay_dialog_states.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_bodies.h"
#include "core/orders/emd_records.h"
#include "core/orders/emd_repo.h"
#include "core/store/clinical_vocabularies.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The default source, used when the state was given none of its own; it passes the visit id on to
// the helper.
class CompanionFingerprints final : public FingerprintSource {
public:
    QCoro::Task<std::optional<std::string>> capture(std::string visitId) override {
        return Helper::getPatientFingerPrint(std::move(visitId));
    }
};

// Takes a pointer so that a shared record and an optional one can both be passed, null meaning no
// practitioner. A number made of blanks is trimmed to empty and so counts as missing for the
// callers.
std::string registerNumberOf(const Practitioner* practitioner) {
    if (!practitioner || !practitioner->nationalityId) return {};
    return QString::fromStdString(*practitioner->nationalityId).trimmed().toStdString();
}

// The logged-in practitioner's register number; empty without one.
QCoro::Task<std::string> loggedRegisterNumber() {
    AppProviders* providers = AppProviders::current();
    if (!providers) co_return std::string();
    const std::shared_ptr<const Practitioner> practitioner = co_await providers->app().getLoggedUser();
    co_return registerNumberOf(practitioner.get());
}

// The text under a key of a decoded reply; empty when absent or null.
std::string replyText(const Json& reply, const char* key) {
    // A reply that did not decode to an object has no keys, so every text asked of it is empty.
    if (!reply.is_object()) return {};
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null()) return {};
    // A value that is not a string is turned into text, so a code sent as the number 200 reads the
    // same as "200".
    return it->is_string() ? it->get<std::string>() : textForm(*it);
}

// The insurer took it: the call succeeded and its "code" holds "200".
bool insurerDone(bool succeeded, const Json& reply) {
    return succeeded && replyText(reply, "code").find("200") != std::string::npos;
}

// The reply's "description", else the server's message, else empty.
QString refusalText(const Json& reply, const ResponseMeta& meta) {
    const std::string description = replyText(reply, "description");
    if (!description.empty()) return QString::fromStdString(description);
    return replyMessageOr(meta, QString());
}

// Blanks around the digits are accepted: " 12 " gives 12, while empty text, "12a" or a number too
// large for 64 bits gives none.
std::optional<std::int64_t> wholeNumber(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

// A sub type whose code is not a whole number gives none, just as a sub type that was not chosen.
std::optional<Json> subTypeNumber(const std::optional<HsSubType>& subType) {
    if (!subType) return std::nullopt;
    const std::optional<std::int64_t> n = wholeNumber(QString::fromStdString(subType->hsTypeSubTypeCode));
    return n ? std::optional<Json>(Json(*n)) : std::nullopt;
}

// Overwrites the captured image before it is let go.
void wipe(std::string& text) {
    // Clearing alone resets the length and leaves the characters in the buffer, so they are
    // overwritten first.
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

} // namespace HIS_LOCAL
} // namespace

// The static object lives until the program ends, so the reference may be held across the wait for
// a capture.
FingerprintSource& companionFingerprints() {
    static HIS_LOCAL::CompanionFingerprints source;
    return source;
}

// The seal is known by its service number: a claim record whose number is absent or empty does not
// count as sealed.
bool IpdInsuranceInfoState::isSealed() const {
    return emdDiagnosis_ && emdDiagnosis_->parentServiceNumber && !emdDiagnosis_->parentServiceNumber->empty();
}

// Once sealed, the choice is fixed: the call changes nothing and emits nothing.
void IpdInsuranceInfoState::setInsured(bool insured) {
    if (isSealed()) return;
    isInsured_ = insured;
    emit changed();
}

// An insured, admitted stay offers approval and seal; once it is sealed, approval and cancelSeal.
// A sealed stay that is no longer admitted offers cancelSeal alone, because that button depends
// only on the seal.
IpdInsuranceInfoState::Buttons IpdInsuranceInfoState::buttons() const {
    Buttons shown;
    const bool admitted = admission_.status.value_or("") == "ADMITTED";
    shown.approval = isInsured_ && admitted;
    shown.seal = !isSealed() && isInsured_ && admitted;
    shown.cancelSeal = isSealed();
    return shown;
}

void IpdInsuranceInfoState::clearDrg() {
    drgDiagnose_.reset();
    emit changed();
}

void IpdInsuranceInfoState::setHsType(std::optional<HsSubType> value) {
    hsType_ = std::move(value);
    emit changed();
}

void IpdInsuranceInfoState::setHsSubType(std::optional<HsSubType> value) {
    hsSubType_ = std::move(value);
    emit changed();
}

// Messages go to the dialog when there is one, otherwise to the application's popup.
void IpdInsuranceInfoState::report(bool error, const QString& text) {
    if (view_) {
        if (error) view_->showError(text);
        else view_->showInfo(text);
        return;
    }
    if (error) (void)Ports::popup().error(text);
    else Ports::popup().info(text);
}

// Seals the stay: the local requirements are checked first, then the fingerprint is captured, then
// the request is sent. The result is true only when the insurer's own code confirms it, not merely
// because the call succeeded.
QCoro::Task<bool> IpdInsuranceInfoState::saveEmdService() {
    // The state can be destroyed during any of the waits below, so self is tested after each one
    // before a member is read.
    QPointer<IpdInsuranceInfoState> self(this);
    const std::string regNo = co_await HIS_LOCAL::loggedRegisterNumber();
    if (!self) co_return false;
    if (regNo.empty()) {
        report(true, QStringLiteral("Please_configure_the_nationality_id"));
        co_return false;
    }
    const std::string visitId = admission_.visitId.value_or("");
    if (visitId.empty()) {
        report(true, QStringLiteral("Not_found_visit"));
        co_return false;
    }
    // Nothing is sent without the patient or the cost row: the fingerprint is not asked either.
    if (!admission_.patient) {
        report(true, QStringLiteral("Error"));
        co_return false;
    }
    if (!hicsCost_) {
        report(true, QStringLiteral("Please_select_drg"));
        co_return false;
    }
    // Raised after the checks, so their early returns have nothing to undo. From here on, each
    // path on which the state still exists must reach the matching decrement below.
    ++sending_;
    setLoading(true);
    bool done = false;
    FingerprintSource& source = fingerprints_ ? *fingerprints_ : companionFingerprints();
    std::optional<std::string> finger = co_await source.capture(visitId);
    if (!self) {
        // The image lives in this coroutine, not in the state, so it is wiped even when the state
        // is gone.
        if (finger) HIS_LOCAL::wipe(*finger);
        co_return false;
    }
    if (!finger || finger->empty()) {
        report(true, QStringLiteral("Failed_to_get_fingerprint_data"));
    } else {
        CreateBodyEmdService body(*admission_.patient);
        body.doctorRegNo = regNo;
        body.patientFingerprint = std::move(*finger);
        // A moved-from string may still hold characters, so the source is wiped as well as the
        // body's copy further down.
        HIS_LOCAL::wipe(*finger);
        body.startDate = admission_.admissionDate;
        body.endDate = admission_.dischargeDate;
        body.hicsServiceId = hicsCost_->serviceId;
        // A base type without a department number leaves the body's own default in place.
        if (const std::optional<int> departNo = departNoOf(QString::fromStdString(admission_.baseType.value_or(""))))
            body.departNo = *departNo;
        if (admission_.ward && admission_.ward->name) body.departName = admission_.ward->name;
        // The insurance type is kept as text; one that is not a whole number is sent as none here,
        // while saveEmdVisit() turns it into 0.
        body.freeTypeId = HIS_LOCAL::wholeNumber(insuranceType_.value_or(QString()));
        body.historyCode = admission_.emrNo;
        body.id = visitId;
        const auto reply = co_await guardedReply(EmdRepoImpl::instance().saveService(body));
        // Done before the test of self, so the body's image is wiped whether or not the state
        // outlived the call.
        if (body.patientFingerprint) HIS_LOCAL::wipe(*body.patientFingerprint);
        if (!self) co_return false;
        const Json decoded = parseJsonOrDiscarded(reply.body.value_or(""));
        // An unreadable body has no code and therefore counts as not accepted, even after a
        // successful call.
        done = HIS_LOCAL::insurerDone(reply.isSuccess, decoded);
        if (!done) report(false, HIS_LOCAL::refusalText(decoded, reply));
    }
    --sending_;
    setLoading(false);
    // Only an accepted seal closes the dialog; after a refusal or a failed capture it stays open
    // for another try.
    if (done && view_) {
        view_->toastSuccess(QStringLiteral("Success"));
        view_->close(true);
    }
    co_return done;
}

// Cancels under the register number of the stay's own practitioner, whereas sealing uses the
// logged-in one.
QCoro::Task<bool> IpdInsuranceInfoState::cancelEmdService() {
    if (!emdDiagnosis_) co_return false;
    const std::string regNo = HIS_LOCAL::registerNumberOf(admission_.practitioner ? &*admission_.practitioner : nullptr);
    if (regNo.empty()) {
        report(true, QStringLiteral("Please_configure_the_nationality_id"));
        co_return false;
    }
    QPointer<IpdInsuranceInfoState> self(this);
    // Without a view the repository is handed a null screen.
    QObject* screen = view_ ? view_->screen() : nullptr;
    const bool cancelled = co_await EmdRepoImpl::instance().cancelService(
        screen, regNo, emdDiagnosis_->parentServiceNumber.value_or(""), admission_.visitId.value_or(""));
    // A refusal keeps the dialog open with the insurer's message.
    if (!self || !cancelled) co_return false;
    if (view_) view_->close(true);
    co_return true;
}

// Runs three steps in order: ask for a note, file the claim line with it, then request the
// approval. A dismissed note or a claim line that was not filed ends the run before the approval
// is sent.
QCoro::Task<void> IpdInsuranceInfoState::emdSetApproval() {
    if (!view_) co_return;
    QPointer<IpdInsuranceInfoState> self(this);
    const std::optional<QString> note =
        co_await view_->askNote(QStringLiteral("Description"), QString::fromStdString(admission_.get3abv()), 30);
    if (!self || !note) co_return;
    const bool filed = co_await saveEmdVisit(*note);
    if (!self || !filed) co_return;
    // saveEmdVisit() has already lowered its own count by now, so the approval call is counted
    // separately.
    ++sending_;
    setLoading(true);
    CreateBodyEmdZaalt body;
    if (admission_.patient) {
        const Patient& patient = *admission_.patient;
        body.patientRegno = patient.nationalityId;
        // front() on an empty list is undefined, so the names are read only when there is at least
        // one; the first entry is used.
        if (!patient.name.empty()) {
            body.patientFirstname = patient.name.front().firstName;
            body.patientLastname = patient.name.front().lastName;
        }
    }
    body.fromServiceId = HIS_LOCAL::subTypeNumber(hsType_);
    body.toServiceId = HIS_LOCAL::subTypeNumber(hsSubType_);
    body.approvalDesc = note->toStdString();
    body.doctorRegno = HIS_LOCAL::registerNumberOf(admission_.practitioner ? &*admission_.practitioner : nullptr);
    body.visitId = admission_.visitId;
    const auto reply = co_await guardedReply(EmdRepoImpl::instance().setApproval(body));
    if (!self) co_return;
    const Json decoded = parseJsonOrDiscarded(reply.body.value_or(""));
    if (reply.isSuccess) {
        // Kept for later: the next saveEmdVisit() sends its approvalCode as the doctor's service
        // number. A success without a decoded result leaves the earlier approval in place.
        if (reply.result) approval_ = reply.result;
        if (view_) view_->toastInfo(QString::fromStdString(HIS_LOCAL::replyText(decoded, "description")));
    } else {
        report(false, replyMessageOr(reply, QStringLiteral("Error")));
    }
    --sending_;
    setLoading(false);
}

// Files the claim line and returns true only when the server took it, which is what
// emdSetApproval() waits for before going on.
QCoro::Task<bool> IpdInsuranceInfoState::saveEmdVisit(QString description) {
    if (!hicsCost_) {
        report(true, QStringLiteral("Please_select_drg"));
        co_return false;
    }
    QPointer<IpdInsuranceInfoState> self(this);
    const std::string regNo = co_await HIS_LOCAL::loggedRegisterNumber();
    if (!self) co_return false;
    if (regNo.empty()) {
        report(true, QStringLiteral("Please_configure_the_nationality_id"));
        co_return false;
    }
    // The claim line names the DRG group and the patient: without either nothing is sent.
    if (!drgDiagnose_ || !admission_.patient) {
        report(true, drgDiagnose_ ? QStringLiteral("Error") : QStringLiteral("Please_select_drg"));
        co_return false;
    }
    // The body's constructor needs a number, so a missing or non-numeric insurance type becomes 0.
    const std::int64_t freeType = HIS_LOCAL::wholeNumber(insuranceType_.value_or(QString())).value_or(0);
    CreateBodyEmdDiagnose body(*admission_.patient, *drgDiagnose_, freeType);
    body.visitId = admission_.visitId;
    if (approval_ && approval_->approvalCode) body.doctorServiceNumber = approval_->approvalCode;
    body.setAmounts(*hicsCost_);
    if (icd9_) {
        body.icd9Code = icd9_->icd9Code;
        body.icd9Name = icd9_->icd9NameL;
    }
    body.abcType = complexityGrade_ ? std::optional<std::string>(complexityGrade_->toStdString()) : std::nullopt;
    body.description = description.toStdString();
    body.doctorRegNo = regNo;
    ++sending_;
    setLoading(true);
    const auto reply = co_await guardedReply(EmdRepoImpl::instance().createEmdDiagnosis(body));
    if (!self) co_return false;
    // Lowered before the result is examined, so that both outcomes leave the count balanced.
    --sending_;
    setLoading(false);
    if (!reply.isSuccess) {
        // The approval is not asked for a claim line the server did not take.
        report(true, replyMessageOr(reply, QStringLiteral("Error")));
        co_return false;
    }
    // isSealed() reads this record, so a returned service number changes the buttons; changed()
    // follows for that reason.
    if (reply.result) emdDiagnosis_ = reply.result;
    emit changed();
    co_return true;
}

} // namespace his
