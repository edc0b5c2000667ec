/*
 * Takes a coupon through the ERP's wizards: the check sends the typed code, the reward ids it
 * returns are exchanged for reward records and a wizard id, and applying sends that wizard id with
 * the ticked reward. A check must therefore succeed before a reward can be applied. The model may
 * be destroyed while a request is under way, so the coroutines hold a QPointer to it and test it
 * after waiting, before they touch a member.
 */
#include "core/billing/coupon_model.h"

#include <exception>

#include <QPointer>

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/erp/account_repo.h"
#include "core/erp/erp_schema.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

void logFailure(const char* what, const std::exception& error) { diag::printError(std::string(what) + error.what()); }

} // namespace HIS_LOCAL
} // namespace

CouponModel::CouponModel(std::int64_t saleOrderId, QObject* parent) : QObject(parent), saleOrderId_(saleOrderId) {}

// An id that is missing or not an integer becomes 0, the value that means nothing is ticked, so
// selectReward ignores such a reward.
std::int64_t CouponModel::rewardId(const LoyaltyReward& reward) {
    return reward.id ? ErpRead::integerFromText(*reward.id).value_or(0) : 0;
}

void CouponModel::setCode(const QString& code) { code_ = code; }

void CouponModel::setLoading(bool loading) {
    loading_ = loading;
    emit changed();
}

QCoro::Task<void> CouponModel::checkCouponCode() {
    if (loading_) co_return;
    QPointer<CouponModel> self(this);
    setLoading(true);
    std::optional<std::vector<std::int64_t>> offered;
    try {
        const auto answer = co_await AccountRepoImpl::instance().checkCoupon(saleOrderId_, code_.toStdString());
        // A refused check leaves this empty, which skips the reward step but still reaches the end
        // of loading.
        if (answer.isSuccess) offered = answer.result;
    } catch (const std::exception& error) {
        HIS_LOCAL::logFailure("Coupon check failed: ", error);
    }
    if (!self) co_return;
    // A failed step has shown its own error; no reward ids end the check silently.
    if (offered) co_await getRewards(std::move(*offered));
    if (self) setLoading(false);
}

QCoro::Task<void> CouponModel::getRewards(std::vector<std::int64_t> rewardIds) {
    QPointer<CouponModel> self(this);
    AccountRepoImpl::Rewards found;
    try {
        if (!rewardIds.empty()) {
            auto answer = co_await AccountRepoImpl::instance().getAvailableRewards(saleOrderId_, std::move(rewardIds));
            if (answer.isSuccess && answer.result) found = std::move(*answer.result);
        }
    } catch (const std::exception& error) {
        HIS_LOCAL::logFailure("Reward read failed: ", error);
    }
    if (!self) co_return;
    // A failed read and an empty answer both end here. Members are written only below, so an
    // earlier list and its tick stay.
    if (found.empty() || found.begin()->second.empty()) {
        Notifier::error(translate("No_rewards_available_for_this_customer!"));
        co_return;
    }
    rewardsLoaded_ = true;
    wizardId_ = found.begin()->first;
    rewards_ = std::move(found.begin()->second);
    // A tick stays only on a reward the new list still offers.
    bool stillOffered = false;
    // With 7 ticked, a new list of 5 and 9 resets the tick to 0 and canApply turns false.
    for (const LoyaltyReward& reward : rewards_) stillOffered = stillOffered || rewardId(reward) == selectedRewardId_;
    if (!stillOffered) selectedRewardId_ = 0;
    emit changed();
}

void CouponModel::selectReward(std::int64_t rewardId) {
    if (rewardId == 0) return;
    selectedRewardId_ = rewardId;
    emit changed();
}

QCoro::Task<bool> CouponModel::applyCouponCode() {
    if (!canApply()) co_return false;
    QPointer<CouponModel> self(this);
    bool applied = false;
    try {
        const auto answer = co_await AccountRepoImpl::instance().applyCoupon(wizardId_, selectedRewardId_);
        // A successful call without a result counts as not applied.
        applied = answer.isSuccess && answer.result.value_or(false);
    } catch (const std::exception& error) {
        HIS_LOCAL::logFailure("Coupon apply failed: ", error);
    }
    if (!self || !applied) co_return false;
    Notifier::success(translate("Coupon_code_applied_successfully!"));
    co_return true;
}

} // namespace his

#include "moc_coupon_model.cpp"
