#pragma once

// The payment desk's three amounts, worked out from what the desk read, and the text of a real
// number as the billing forms pre-fill it.

#include <optional>
#include <string>

#include "core/base/json.h"
#include "core/base/money.h"

namespace his {

struct EmdDiagnosis;

// A real number's shortest text that reads back as the same number, with one decimal when it is
// whole: 70 gives "70.0", 66.7 gives "66.7", 0.1 + 0.2 gives "0.30000000000000004". A value that
// is not finite gives "".
std::string realText(double value);
// An amount's realText, to the currency's hundredths: 50000 gives "50000.0", 66.7 gives "66.7".
std::string realText(const Money& amount);

// What the desk read; every amount as the server sent it.
struct DeskInputs {
    std::optional<Money> amountTotal;     // the invoice's amount_total
    std::optional<Money> amountResidual;  // the invoice's amount_residual
    const EmdDiagnosis* claim = nullptr;  // the visit's insurance claim line, when it has one
    // What the insurance pays for a package or observation claim line (asked from the server).
    std::optional<Money> insurancePayment;
    // The invoice's invoice_payments_widget, when it has one.
    const Json* paymentsWidget = nullptr;
};

struct DeskAmounts {
    Money total;     // "Total_amount"
    Money emdShare;  // "EMD_discount_amount"
    Money pay;       // "Pay_amount"
    bool operator==(const DeskAmounts&) const = default;
};

// The insurance's share of the claim line: the asked figure for a package or observation line,
// else its discountAmount; a missing amount counts 0, and so does a missing claim line.
Money emdShareOf(const EmdDiagnosis* claim, const std::optional<Money>& insurancePayment);
// The payments under "content" of an invoice's payment widget made in the insurance journal.
Money insuranceJournalPayments(const Json* paymentsWidget);

// Total: the invoice's amount_total. EMD share: emdShareOf. Pay: the residual less what is left
// of the share after the insurance-journal payments already on the invoice, never below 0. The
// figures follow from the inputs alone, so reading the invoice again never subtracts twice.
DeskAmounts deskAmounts(const DeskInputs& inputs);

} // namespace his
