#pragma once

// The card terminals' wire rules: how a Golomt request travels in its address, how amounts are
// written, and which answer of each service counts as a paid (or reachable) terminal.

#include <optional>
#include <string>

#include "core/base/json.h"
#include "core/base/money.h"
#include "core/billing/terminal_records.h"
#include "core/net/response_helper.h"

namespace his::terminal_wire {

// The amount with exactly two decimals and no decimal point: 1500 as "150000", 0.5 as "050".
std::string golomtAmount(Money amount);
// The probe (operation "26", no amount) and the payment (operation "1") of the Golomt terminal,
// with the port and terminal id of the workstation settings.
CreateBodyGolomtPostRequest golomtProbe(std::string requestId, const Json& localConfig);
CreateBodyGolomtPostRequest golomtPayment(std::string requestId, Money amount, const Json& localConfig);
// base + "/requestToPos/message?data=" + the compact request JSON in standard Base64, unescaped.
std::string golomtAddress(const std::string& baseAddress, const CreateBodyGolomtPostRequest& request);

struct Verdict {
    bool success = false;
    std::string message;  // why it failed; empty on success
};

// "0" pays; "10"/"11" and every other code fail with the answer's description, else the known
// text of the code, else "Error".
Verdict golomtPaymentVerdict(const std::optional<GolomtPosResponse>& answer);
// Reachable only on "00".
bool golomtReachable(const std::optional<GolomtPosResponse>& answer);
// Reachable when the information call succeeded with a readable answer.
bool tdbReachable(const ResponseHelper<TdbTerminalInfo>& answer);
// Paid unless there is no answer or it says "success": false.
Verdict tdbPurchaseVerdict(const std::optional<TdbPosResponse>& answer);
// Paid exactly when "status" is not false and the device answered "000".
Verdict databankSaleVerdict(const ResponseHelper<DatabankBaseResponse>& answer);

} // namespace his::terminal_wire
