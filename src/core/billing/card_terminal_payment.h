#pragma once

// Card payments on the workstation's terminals: which terminals answer when the payment form
// opens, and the exchange of one payment with one terminal, which records an approval on the
// hospital server and in the ERP even when the desk has closed meanwhile.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/base/json.h"
#include "core/base/money.h"
#include "core/base/workstation_keys.h"
#include "core/net/response_helper.h"

namespace his {

class PaymentFormController;
struct TdbPosResponse;
struct GolomtPosResponse;

// The terminals in the order a chooser lists them.
enum class CardTerminal { databank, golomt, tdb };
// "KHAN", "GOLOMT", "TDB": the account payment's "posType".
const char* posTypeOf(CardTerminal terminal);

// The terminals that answered when the form opened. Golomt answers its probe (operation "26")
// with "00"; TDB gives a complete information answer; Databank counts when its address is saved.
// A terminal whose address is not saved is not asked.
class TerminalAvailability : public QObject {
    Q_OBJECT
public:
    explicit TerminalAvailability(QObject* parent = nullptr);

    // Reads the stored workstation settings (empty when never saved) and probes Golomt, then TDB.
    QCoro::Task<void> checkPoses();
    // As checkPoses over the given settings.
    QCoro::Task<void> checkPoses(Json localConfig);

    static QCoro::Task<bool> golomtPosCheckConnection(Json localConfig);
    static QCoro::Task<bool> tdbPosCheckConnection(Json localConfig);
    // True when the key is absent, null or "".
    static bool checkKeyIsNull(const Json& localConfig, const workstation::TextSetting& setting);

    const Json& localConfig() const { return localConfig_; }
    bool isAvailable(CardTerminal terminal) const;
    // Databank, Golomt, TDB, the reachable ones only.
    std::vector<CardTerminal> available() const;
    bool isChecked() const { return checked_; }

signals:
    void changed();

private:
    Json localConfig_ = Json::object();
    bool databank_ = false;
    bool golomt_ = false;
    bool tdb_ = false;
    bool checked_ = false;
};

// Why a terminal cannot be used with the saved settings: the fixed text of the popup, or none.
std::optional<QString> terminalSettingsRefusal(CardTerminal terminal, const Json& localConfig);

// A card number cut to its first six and last four digits; shorter numbers are hidden whole.
std::string maskedPan(const std::string& pan);
// The TDB answer as the account payment stores it: the masked card number and no card owner.
std::string recordedTdbResponse(const TdbPosResponse& answer);
// The Golomt answer as stored: its code and description, without the terminal's own data.
std::string recordedGolomtResponse(const GolomtPosResponse& answer);
// A call that ended because no answer came within its limit.
bool timedOut(const ResponseMeta& reply);

// What one card payment is about, copied from the desk when it starts.
struct CardPaymentOrder {
    std::int64_t invoiceId = 0;
    std::optional<std::string> patientId;
    std::int64_t partnerId = 0;
    std::optional<std::string> paymentReference;
    std::optional<std::string> direction;
    std::int64_t methodLine = 0;
    std::int64_t journalId = 0;
    Money amount;
};

// One payment on one terminal. It has no widget parent: it lives until the payment is settled,
// whatever happens to the desk, and reaches the form only through a guarded pointer. The
// terminal request and the account payment are sent once and never again.
class CardPaymentExchange : public QObject {
    Q_OBJECT
public:
    enum class Phase {
        charging,        // the terminal has the request
        recording,       // approved: the account payment and the ERP register are under way
        registerFailed,  // approved and recorded on the hospital server; the ERP register failed
        paid,            // both records made
        declined,        // the terminal refused or could not be reached
        unknown,         // no answer within the terminal's limit
    };

    // Starts the exchange; it deletes itself once it has ended (a failed register waits for a
    // retry).
    static CardPaymentExchange* start(CardTerminal terminal, CardPaymentOrder order, Json localConfig,
                                      PaymentFormController* form);
    ~CardPaymentExchange() override;

    // The exchanges not yet ended, of one invoice or of all.
    static std::vector<CardPaymentExchange*> pending(std::optional<std::int64_t> invoiceId = std::nullopt);

    CardTerminal terminal() const { return terminal_; }
    const CardPaymentOrder& order() const { return order_; }
    Phase phase() const { return phase_; }
    // Hands the outcome to another form of the same invoice (the desk opened again).
    void attach(PaymentFormController* form);

    // Registers the approved amount in the ERP again; never charges the card again.
    QCoro::Task<void> retryRegistration();

signals:
    void phaseChanged();

private:
    CardPaymentExchange(CardTerminal terminal, CardPaymentOrder order, Json localConfig, PaymentFormController* form);
    QCoro::Task<void> run();
    QCoro::Task<void> charge();
    QCoro::Task<void> record(std::string posType, std::string response);
    QCoro::Task<void> registerPayment();
    void fail(const QString& message);
    void setPhase(Phase phase);
    void finish();

    CardTerminal terminal_;
    CardPaymentOrder order_;
    Json localConfig_;
    QPointer<PaymentFormController> form_;
    Phase phase_ = Phase::charging;
};

} // namespace his
