/*
 * Prepares Golomt requests and decides from each service's answer whether the terminal is
 * reachable or the payment went through. A Golomt request starts from the workstation settings,
 * gets its operation and amount, and is then packed into the address that is called. The verdict
 * functions take answers already read into records and return success or a message for the
 * cashier, with fixed texts translated at the time of the call. They keep no state between calls.
 */
#include "core/base/workstation_keys.h"
#include "core/billing/terminal_wire.h"

#include <QByteArray>

#include "core/store/translator.h"

namespace his::terminal_wire {
namespace {

std::string translated(const char* key) { return translate(key).toStdString(); }

// The known Golomt codes that come without a description.
std::optional<std::string> golomtCodeText(const std::string& code) {
    // The table holds the untranslated keys, so each lookup gives the text in the language current
    // at that moment.
    static const std::pair<const char*, const char*> known[] = {
        {"1", "Command mode 201"},
        {"A0", "Invalid request message"},
        {"A1", "Invalid request message. Invalid token"},
        {"91", "Issuer system error"},
        {"99", "Other error"},
    };
    for (const auto& [c, text] : known)
        if (code == c) return translated(text);
    return std::nullopt;
}

CreateBodyGolomtPostRequest golomtRequest(std::string requestId, const Json& localConfig) {
    CreateBodyGolomtPostRequest r;
    r.requestID = std::move(requestId);
    // A missing port is sent as empty text, while a missing terminal id on the next line stays
    // absent.
    r.portNo = workstation::filledText(localConfig, workstation::golomtPosPort).value_or("");
    r.terminalID = workstation::filledText(localConfig, workstation::golomtPosTerminalId);
    return r;
}

} // namespace

std::string golomtAmount(Money amount) {
    const std::int64_t minor = amount.minorUnits();
    // The sign is taken off first because -50 / 100 is 0 in C++ and would lose it. For -0.50,
    // minor is -50 and magnitude 50, giving "-" + "0" + "50" = "-050".
    const std::int64_t magnitude = minor < 0 ? -minor : minor;
    std::string cents = std::to_string(magnitude % 100);
    // Keeps two digits for the cents: 1.05 is 105 hundredths, the remainder "5" becomes "05" and
    // the result is "105" rather than "15".
    if (cents.size() < 2) cents.insert(0, "0");
    return (minor < 0 ? "-" : "") + std::to_string(magnitude / 100) + cents;
}

CreateBodyGolomtPostRequest golomtProbe(std::string requestId, const Json& localConfig) {
    auto r = golomtRequest(std::move(requestId), localConfig);
    // Replaces the default operation "1", which is the payment's; the amount stays empty.
    r.operationCode = "26";
    return r;
}

CreateBodyGolomtPostRequest golomtPayment(std::string requestId, Money amount, const Json& localConfig) {
    auto r = golomtRequest(std::move(requestId), localConfig);
    r.amount = golomtAmount(amount);
    r.operationCode = "1";
    return r;
}

std::string golomtAddress(const std::string& baseAddress, const CreateBodyGolomtPostRequest& request) {
    const QByteArray data = QByteArray::fromStdString(request.toJson().dump()).toBase64();
    return baseAddress + "/requestToPos/message?data=" + data.toStdString();
}

Verdict golomtPaymentVerdict(const std::optional<GolomtPosResponse>& answer) {
    // No answer and an answer without a code both become "", which matches neither "0" nor an
    // entry of the table, so without a description they end at "Error".
    const std::string code = answer ? answer->responseCode.value_or("") : "";
    if (answer && code == "0") return {true, ""};
    const std::optional<std::string> desc = answer ? answer->responseDesc : std::nullopt;
    if (desc) return {false, *desc};
    // These two codes skip the table, so they would still give the general text if entries for
    // them were added there.
    if (code != "10" && code != "11")
        if (auto known = golomtCodeText(code)) return {false, *known};
    return {false, translated("Error")};
}

bool golomtReachable(const std::optional<GolomtPosResponse>& answer) {
    // The probe's success code is "00" and the payment's is "0"; the two are not interchangeable.
    // An absent code compares unequal.
    return answer && answer->responseCode == std::optional<std::string>("00");
}

bool tdbReachable(const ResponseHelper<TdbTerminalInfo>& answer) { return answer.isSuccess && answer.result.has_value(); }

Verdict tdbPurchaseVerdict(const std::optional<TdbPosResponse>& answer) {
    if (!answer) return {false, translated("Error")};
    if (answer->success == false) return {false, answer->error.value_or(translated("Error"))};
    return {true, ""};
}

Verdict databankSaleVerdict(const ResponseHelper<DatabankBaseResponse>& answer) {
    // Without a result the call's own error is preferred, and the translated text is used only
    // when there is none.
    if (!answer.result) return {false, answer.error.value_or(translated("Хүсэлт амжилтгүй боллоо."))};
    const auto& r = *answer.result;
    // Tested before the device code, so a false status fails the sale even if the device reported
    // "000". The message is the one DatabankBaseResponse::fromJson took from the reply.
    if (r.status == false) return {false, r.errorMessage.value_or("")};
    if (r.response && r.response->responseCode == std::optional<std::string>("000")) return {true, ""};
    return {false, r.response ? r.response->responseMsg.value_or("") : ""};
}

} // namespace his::terminal_wire
