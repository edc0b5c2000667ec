#pragma once

// A loyalty coupon on a visit's ERP sale order: the code is checked by the ERP's coupon wizard,
// the rewards it unlocks are listed, and the one the cashier ticks is applied by the reward
// wizard. Two phases: before a successful check only the code is asked; after it the rewards
// show and, once one is ticked, "Apply" may run.

#include <cstdint>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/erp/odoo_records.h"

namespace his {

class CouponModel : public QObject {
    Q_OBJECT
public:
    explicit CouponModel(std::int64_t saleOrderId, QObject* parent = nullptr);

    std::int64_t saleOrderId() const { return saleOrderId_; }
    const QString& code() const { return code_; }
    bool rewardsLoaded() const { return rewardsLoaded_; }
    const std::vector<LoyaltyReward>& rewards() const { return rewards_; }
    // 0 while none is ticked.
    std::int64_t selectedRewardId() const { return selectedRewardId_; }
    std::int64_t wizardId() const { return wizardId_; }
    bool isLoading() const { return loading_; }
    // A reward is ticked: "Apply" may run.
    bool canApply() const { return rewardsLoaded_ && selectedRewardId_ != 0; }

    static std::int64_t rewardId(const LoyaltyReward& reward);

    void setCode(const QString& code);
    // Checks the code; when the ERP offers rewards, loads them. A code the ERP offers nothing for
    // ends silently; reward ids without reward records show "No_rewards_available_for_this_customer!".
    QCoro::Task<void> checkCouponCode();
    // Ticks one of the listed rewards; there is no way to untick.
    void selectReward(std::int64_t rewardId);
    // Applies the ticked reward: true once the ERP applied it (with the success toast).
    QCoro::Task<bool> applyCouponCode();

signals:
    void changed();

private:
    QCoro::Task<void> getRewards(std::vector<std::int64_t> rewardIds);
    void setLoading(bool loading);

    std::int64_t saleOrderId_;
    QString code_;
    bool rewardsLoaded_ = false;
    std::vector<LoyaltyReward> rewards_;
    std::int64_t selectedRewardId_ = 0;
    std::int64_t wizardId_ = 0;
    bool loading_ = false;
};

} // namespace his
