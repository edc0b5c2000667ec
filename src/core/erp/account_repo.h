#pragma once

// The billing desk's ERP records: payment journals, invoices and their lines, payments, credit
// notes, and the loyalty coupons and rewards of sale orders. Every call goes through the ERP
// relay; an ERP error shows the relay's message as an error toast and gives an unsuccessful
// answer whose result is the empty value of its method.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/erp/erp_reply.h"
#include "core/erp/odoo_records.h"

namespace his {

class AccountRepoImpl : public BaseRepo {
public:
    static AccountRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;
    template <class T> using Steps = QCoro::Task<ErpSteps<T>>;
    using Ids = std::vector<std::int64_t>;
    using Fields = std::vector<std::string>;
    using Rewards = std::map<std::int64_t, std::vector<LoyaltyReward>>;

    Page<AccountJournal> searchJournal(BaseOdooFilter filter);
    // The new credit note's id; none when the reply names none.
    One<std::int64_t> refundActionReverse(std::int64_t invoiceId);
    One<std::vector<AccountMoveLine>> getInvoiceLines(Ids lineIds, Fields fields = {});
    Page<AccountMove> searchInvoice(BaseOdooFilter filter);
    // None when the ERP knows no such invoice.
    One<AccountMove> getInvoice(std::int64_t invoiceId, Fields fields = {});
    // True when the payments were created.
    One<bool> actionCreatePayment(std::int64_t wizardId);
    // The payment-register wizard of the invoice under "invoice_id", an integer, which is taken
    // out of the caller's map; the map's other entries are the register's values. The result is
    // the wizard's id, for actionCreatePayment. A map without an integer "invoice_id" sends
    // nothing and fails.
    One<std::int64_t> createPaymentRegister(Json& values);
    One<bool> confirmInvoice(std::int64_t invoiceId);
    // Creates the reward wizard of the order, then reads the rewards: the wizard's id with them.
    Steps<Rewards> getAvailableRewards(std::int64_t saleOrderId, Ids rewardIds);
    // Creates the coupon wizard and applies the code: the rewards the coupon offers.
    Steps<Ids> checkCoupon(std::int64_t saleOrderId, std::string couponCode);
    // Chooses the reward in the reward wizard, then applies it; false whenever it did not apply.
    Steps<bool> applyCoupon(std::int64_t wizardId, std::int64_t rewardId);
    // The write's positional arguments as given: [[invoice id], changed values].
    One<bool> updateAccountMove(Json params);
    // The write of an invoice's lines: [[invoice id], {"invoice_line_ids": one-to-many commands}].
    One<bool> updateInvoiceLines(std::int64_t invoiceId, Json commands);
    // The new credit note's id; none when the reply names none.
    One<std::int64_t> reverseMoves(std::int64_t wizardId);
    // The new reversal wizard, as the ERP answered.
    One<Json> createMoveReversal(Json values);
    // Payment totals per journal; the filter names the grouping fields.
    Page<JournalGroup> searchJournalGroup(BaseOdooFilter filter);
    One<std::vector<AccountMove>> getInvoices(Ids invoiceIds);

    // The steps of the sequences, as failedStep names them.
    static constexpr const char* kRewardWizardCreate = "sale.loyalty.reward.wizard create";
    static constexpr const char* kRewardSearch = "loyalty.reward web_search_read";
    static constexpr const char* kCouponWizardCreate = "sale.loyalty.coupon.wizard create";
    static constexpr const char* kCouponApply = "sale.loyalty.coupon.wizard action_apply";
    static constexpr const char* kRewardWrite = "sale.loyalty.reward.wizard write";
    static constexpr const char* kRewardApply = "sale.loyalty.reward.wizard action_apply";

private:
    static One<std::int64_t> registerPayment(std::optional<std::int64_t> invoiceId, Json values);
};

} // namespace his
