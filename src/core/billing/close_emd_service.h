#pragma once

// The closing of an insured visit's service at the payment desk ("Битүүмж хаах"): the invoice's
// e-receipt first, then the patient's fingerprint, the treating doctor, and the send-service
// request to the insurance; an accepted closing marks the desk's claim line complete. One run at
// a time; the closing is offered only while the paid desk holds a claim line not yet complete.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/orders/emd_bodies.h"

namespace his {

class EmdRepo;
class IEReceiptIssuer;
class PaymentOrderProvider;
struct EmdDiagnosis;
struct Patient;
struct Practitioner;
struct ResponseMeta;

class CloseEmdService : public QObject {
    Q_OBJECT
public:
    // The desk's e-receipt panel, or null once it has gone.
    using IssuerSource = std::function<IEReceiptIssuer*()>;
    // The fingerprint of the visit as text ("" when none was stored); nothing when the capture
    // failed (it has told the user).
    using FingerprintCapture = std::function<QCoro::Task<std::optional<std::string>>(std::string visitId)>;

    // `emdRepo` the insurance repository (EmdRepoImpl unless given); `capture`
    // Helper::getPatientFingerPrint unless given.
    CloseEmdService(PaymentOrderProvider& desk, IssuerSource issuer, EmdRepo* emdRepo = nullptr,
                    FingerprintCapture capture = {}, QObject* parent = nullptr);

    // A paid invoice with a claim line that is not complete yet.
    static bool isOffered(const PaymentOrderProvider& desk);
    bool isOffered() const { return isOffered(desk_); }
    bool isRunning() const { return running_; }

    // The closing. A press while a run is under way does nothing.
    QCoro::Task<void> sendEmdService();

    // The practitioner whose register number is the claim line's doctor's; none when the search
    // failed or found no one.
    QCoro::Task<std::optional<Practitioner>> getPractitioner();

    // The send-service body of the claim line closed now by the doctor with the fingerprint, for
    // the desk's invoice, in the department.
    static CreateBodyEmdSendService closingBody(const Patient& patient, const EmdDiagnosis& claimLine,
                                                std::int64_t invoiceId, const std::string& fingerprint,
                                                const Practitioner& doctor, const EmdDepartment& department);
    // Whether the insurance accepted the closing: a successful call whose reply is an object whose
    // "code" is the text "200".
    static bool accepted(const ResponseMeta& reply);
    // What a refused closing tells: the reply's "description", else the call's message, else the
    // key "Error".
    static QString refusal(const ResponseMeta& reply);

signals:
    void changed();

private:
    QCoro::Task<void> run();
    void setRunning(bool running);

    PaymentOrderProvider& desk_;
    IssuerSource issuer_;
    EmdRepo& emdRepo_;
    FingerprintCapture capture_;
    bool running_ = false;
};

} // namespace his
