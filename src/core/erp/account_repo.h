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

class AccountRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;
    template <class T> using Steps = QCoro::Task<ErpSteps<T>>;
    using Ids = std::vector<std::int64_t>;
    using Fields = std::vector<std::string>;
    using Rewards = std::map<std::int64_t, std::vector<LoyaltyReward>>;

    virtual Page<AccountJournal> searchJournal(BaseOdooFilter filter) = 0;
    // The new credit note's id; none when the reply names none.
    virtual One<std::int64_t> refundActionReverse(std::int64_t invoiceId) = 0;
    virtual One<std::vector<AccountMoveLine>> getInvoiceLines(Ids lineIds, Fields fields = {}) = 0;
    virtual Page<AccountMove> searchInvoice(BaseOdooFilter filter) = 0;
    // None when the ERP knows no such invoice.
    virtual One<AccountMove> getInvoice(std::int64_t invoiceId, Fields fields = {}) = 0;
    // True when the payments were created.
    virtual One<bool> actionCreatePayment(std::int64_t wizardId) = 0;
    // The payment-register wizard of the invoice under "invoice_id", an integer, which is taken
    // out of the caller's map; the map's other entries are the register's values. The result is
    // the wizard's id, for actionCreatePayment. A map without an integer "invoice_id" sends
    // nothing and fails.
    virtual One<std::int64_t> createPaymentRegister(Json& values) = 0;
    virtual One<bool> confirmInvoice(std::int64_t invoiceId) = 0;
    // Creates the reward wizard of the order, then reads the rewards: the wizard's id with them.
    virtual Steps<Rewards> getAvailableRewards(std::int64_t saleOrderId, Ids rewardIds) = 0;
    // Creates the coupon wizard and applies the code: the rewards the coupon offers.
    virtual Steps<Ids> checkCoupon(std::int64_t saleOrderId, std::string couponCode) = 0;
    // Chooses the reward in the reward wizard, then applies it; false whenever it did not apply.
    virtual Steps<bool> applyCoupon(std::int64_t wizardId, std::int64_t rewardId) = 0;
    // The write's positional arguments as given: [[invoice id], changed values].
    virtual One<bool> updateAccountMove(Json params) = 0;
    // The new credit note's id; none when the reply names none.
    virtual One<std::int64_t> reverseMoves(std::int64_t wizardId) = 0;
    // The new reversal wizard, as the ERP answered.
    virtual One<Json> createMoveReversal(Json values) = 0;
    // Payment totals per journal; the filter names the grouping fields.
    virtual Page<JournalGroup> searchJournalGroup(BaseOdooFilter filter) = 0;
    virtual One<std::vector<AccountMove>> getInvoices(Ids invoiceIds) = 0;
};

class AccountRepoImpl : public AccountRepo {
public:
    static AccountRepoImpl& instance();

    // The steps of the sequences, as failedStep names them.
    static constexpr const char* kRewardWizardCreate = "sale.loyalty.reward.wizard create";
    static constexpr const char* kRewardSearch = "loyalty.reward web_search_read";
    static constexpr const char* kCouponWizardCreate = "sale.loyalty.coupon.wizard create";
    static constexpr const char* kCouponApply = "sale.loyalty.coupon.wizard action_apply";
    static constexpr const char* kRewardWrite = "sale.loyalty.reward.wizard write";
    static constexpr const char* kRewardApply = "sale.loyalty.reward.wizard action_apply";

    Page<AccountJournal> searchJournal(BaseOdooFilter filter) override;
    One<std::int64_t> refundActionReverse(std::int64_t invoiceId) override;
    One<std::vector<AccountMoveLine>> getInvoiceLines(Ids lineIds, Fields fields = {}) override;
    Page<AccountMove> searchInvoice(BaseOdooFilter filter) override;
    One<AccountMove> getInvoice(std::int64_t invoiceId, Fields fields = {}) override;
    One<bool> actionCreatePayment(std::int64_t wizardId) override;
    One<std::int64_t> createPaymentRegister(Json& values) override;
    One<bool> confirmInvoice(std::int64_t invoiceId) override;
    Steps<Rewards> getAvailableRewards(std::int64_t saleOrderId, Ids rewardIds) override;
    Steps<Ids> checkCoupon(std::int64_t saleOrderId, std::string couponCode) override;
    Steps<bool> applyCoupon(std::int64_t wizardId, std::int64_t rewardId) override;
    One<bool> updateAccountMove(Json params) override;
    One<std::int64_t> reverseMoves(std::int64_t wizardId) override;
    One<Json> createMoveReversal(Json values) override;
    Page<JournalGroup> searchJournalGroup(BaseOdooFilter filter) override;
    One<std::vector<AccountMove>> getInvoices(Ids invoiceIds) override;

private:
    static One<std::int64_t> registerPayment(std::optional<std::int64_t> invoiceId, Json values);
};

} // namespace his
