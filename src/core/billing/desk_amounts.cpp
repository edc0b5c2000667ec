/*
 * Works out what the patient still pays at the desk from the invoice, the insurance claim line and
 * the payments already made. deskAmounts takes the insurance's share, subtracts what the insurance
 * journal has paid, and takes the rest off the invoice's residual. The functions keep no state,
 * and missing or malformed input counts as zero instead of failing.
 */
#include "core/billing/desk_amounts.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/erp/odoo_records.h"
#include "core/orders/emd_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// An amount of a payment line, the ERP's floats read as the amounts they stand for; anything that
// is no amount counts 0.
Money paidAmount(const Json* value) {
    if (!value || !value->is_number()) return {};
    try {
        return Money::read(*value);
    } catch (const MoneyError&) {
        return {};
    }
}

} // namespace HIS_LOCAL
} // namespace

std::string realText(double value) {
    if (!std::isfinite(value)) return {};
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) return {};
    std::string text(buffer.data(), end);
    // The shortest form of a large number may use an exponent, such as "1e+20"; it is left alone
    // because ".0" after it would not read as a number.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string realText(const Money& amount) { return realText(static_cast<double>(amount.minorUnits()) / 100.0); }

Money emdShareOf(const EmdDiagnosis* claim, const std::optional<Money>& insurancePayment) {
    if (!claim) return {};
    // For such a line a figure not yet received counts 0; discountAmount is not used in its place.
    if (claim->canCallGetPayment()) return insurancePayment.value_or(Money());
    return claim->discountAmount.value_or(Money());
}

Money insuranceJournalPayments(const Json* paymentsWidget) {
    Money paid;
    if (!paymentsWidget || !paymentsWidget->is_object()) return paid;
    const auto content = paymentsWidget->find("content");
    if (content == paymentsWidget->end() || !content->is_array()) return paid;
    for (const Json& entry : *content) {
        if (!entry.is_object()) continue;
        const auto journal = entry.find("journal_name");
        if (journal == entry.end() || !journal->is_string()) continue;
        if (!AccountJournal::isEmdName(journal->get<std::string>())) continue;
        const auto amount = entry.find("amount");
        paid += HIS_LOCAL::paidAmount(amount == entry.end() ? nullptr : &*amount);
    }
    return paid;
}

DeskAmounts deskAmounts(const DeskInputs& inputs) {
    DeskAmounts out;
    out.total = inputs.amountTotal.value_or(Money());
    out.emdShare = emdShareOf(inputs.claim, inputs.insurancePayment);
    // With a share of 30000 and nothing paid, a residual of 50000 gives 20000 to pay. Once the
    // insurance's 30000 is on the invoice, the residual is 20000, nothing is outstanding, and the
    // result is again 20000.
    Money outstanding = out.emdShare - insuranceJournalPayments(inputs.paymentsWidget);
    if (outstanding < Money()) outstanding = Money();
    const Money pay = inputs.amountResidual.value_or(Money()) - outstanding;
    out.pay = pay < Money() ? Money() : pay;
    return out;
}

} // namespace his
