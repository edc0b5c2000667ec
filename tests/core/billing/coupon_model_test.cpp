// The coupon of a sale order over the stub: the check, the rewards it unlocks, the tick and the
// apply, and the checks that end without rewards.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/billing/coupon_model.h"
#include "core/store/translator.h"
#include "support/chatter_relay.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

class CouponModelTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        relay = std::make_unique<test::ChatterRelay>(*stub);
        relay->answer("sale.loyalty.coupon.wizard", "create", "31");
        relay->answer("sale.loyalty.coupon.wizard", "action_apply",
                      R"({"type":"ir.actions.act_window","context":{"default_reward_ids":[4,5]}})");
        relay->answer("sale.loyalty.reward.wizard", "create", "32");
        relay->records("loyalty.reward", R"([{"id":4,"description":"10% off"},{"id":5,"description":"Free consultation"}])");
        relay->answer("sale.loyalty.reward.wizard", "write", "true");
        relay->answer("sale.loyalty.reward.wizard", "action_apply", "true");
    }

    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const Json& body : relay->bodies())
            out.push_back(body.value("model", "") + " " + body.value("method", "") + " " + body.at("params").dump());
        return out;
    }
    std::vector<std::string> toastsOf(const char* kind) const {
        std::vector<std::string> out;
        for (const auto& entry : toasts.entries)
            if (entry.kind == kind) out.push_back(entry.description.toStdString());
        return out;
    }

    test::RecordingNotifier toasts;
    std::unique_ptr<test::ChatterRelay> relay;
    CouponModel model{41};
};

TEST_F(CouponModelTest, TheCodeUnlocksTwoRewardsAndTheTickedOneIsApplied) {
    model.setCode(QStringLiteral("SPRING"));
    EXPECT_FALSE(model.canApply());
    QCoro::waitFor(model.checkCouponCode());
    ASSERT_TRUE(model.rewardsLoaded());
    ASSERT_EQ(model.rewards().size(), 2u);
    EXPECT_EQ(model.rewards()[1].description(), "Free consultation");
    EXPECT_EQ(model.wizardId(), 32);
    EXPECT_FALSE(model.isLoading());
    // Nothing ticked: nothing to apply, and nothing is sent.
    EXPECT_FALSE(model.canApply());
    EXPECT_FALSE(QCoro::waitFor(model.applyCouponCode()));
    EXPECT_EQ(sent().size(), 4u);

    model.selectReward(5);
    EXPECT_TRUE(model.canApply());
    EXPECT_TRUE(QCoro::waitFor(model.applyCouponCode()));
    const std::vector<std::string> expected{
        R"(sale.loyalty.coupon.wizard create [{"order_id":41,"coupon_code":"SPRING"}])",
        R"(sale.loyalty.coupon.wizard action_apply [[31]])",
        R"(sale.loyalty.reward.wizard create [{"order_id":41,"reward_ids":[4,5]}])",
        R"(loyalty.reward web_search_read [[["id","in",[4,5]]],[],0,20,false])",
        R"(sale.loyalty.reward.wizard write [32,{"selected_reward_id":5}])",
        R"(sale.loyalty.reward.wizard action_apply [32])",
    };
    const auto calls = sent();
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (i != 3) {
            EXPECT_EQ(calls[i], expected[i]) << i;
        }
    EXPECT_EQ(calls[3].rfind("loyalty.reward web_search_read", 0), 0u);
    EXPECT_EQ(toastsOf("success"), (std::vector<std::string>{translate("Coupon_code_applied_successfully!").toStdString()}));
    EXPECT_TRUE(toastsOf("error").empty());
}

TEST_F(CouponModelTest, ACouponActionThatIsNoObjectEndsTheCheckSilently) {
    relay->answer("sale.loyalty.coupon.wizard", "action_apply", "true");
    model.setCode(QStringLiteral("NOPE"));
    QCoro::waitFor(model.checkCouponCode());
    EXPECT_FALSE(model.rewardsLoaded());
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(CouponModelTest, RewardIdsWithoutRewardRecordsSayThereAreNoneAndKeepTheFirstPhase) {
    relay->records("loyalty.reward", "[]");
    model.setCode(QStringLiteral("SPRING"));
    QCoro::waitFor(model.checkCouponCode());
    EXPECT_FALSE(model.rewardsLoaded());
    EXPECT_EQ(model.wizardId(), 0);
    EXPECT_EQ(toastsOf("error"), (std::vector<std::string>{translate("No_rewards_available_for_this_customer!").toStdString()}));
    EXPECT_FALSE(model.isLoading());
}

TEST_F(CouponModelTest, ARefusedApplyKeepsTheDialogWithoutAMessageOfItsOwn) {
    relay->answer("sale.loyalty.reward.wizard", "write", "false");
    QCoro::waitFor(model.checkCouponCode());
    model.selectReward(4);
    EXPECT_FALSE(QCoro::waitFor(model.applyCouponCode()));
    EXPECT_TRUE(toastsOf("success").empty());
    EXPECT_TRUE(toastsOf("error").empty());
    // The write answered false: the action is not run.
    EXPECT_EQ(sent().back().rfind("sale.loyalty.reward.wizard write", 0), 0u);
}

} // namespace
} // namespace his
