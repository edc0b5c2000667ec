// Pushed routes: a page over the current location that hands a value back to its pusher.
#include <gtest/gtest.h>

#include <memory>

#include <QCoroTask>

#include "core/app/route_table.h"
#include "core/app/router.h"
#include "support/settle.h"

namespace his {
namespace {

RouteConfig pushConfig() {
    RouteConfig c;
    c.branches = routes::sideBarBranches();
    return c;
}

// Two fields are needed because a push may end without a value: done tells that case from a push
// that is still waiting.
struct Outcome {
    bool done = false;
    std::optional<QVariant> value;
};

// The tests drop the returned task. A QCoro task starts running at once and goes on after its
// handle is gone, so the push has been made when this call returns. The location and the outcome
// are taken by value because they must live on in the coroutine; the router reference is used only
// before the first suspension, so the router may be destroyed meanwhile.
QCoro::Task<void> awaitPush(Router& router, QString location, std::shared_ptr<Outcome> out) {
    out->value = co_await router.push(std::move(location));
    out->done = true;
}

TEST(RouterPush, APoppedPageGivesItsValueToThePushAndTheFormerLocationComesBack) {
    Router router(pushConfig(), QStringLiteral("/"));
    router.go(QStringLiteral("/patient-profile/p1"));
    auto out = std::make_shared<Outcome>();
    awaitPush(router, QStringLiteral("/consentForm?isFilled=false"), out);
    EXPECT_EQ(router.state().path, "/consentForm");
    EXPECT_EQ(router.state().queryValue("isFilled"), QStringLiteral("false"));
    EXPECT_TRUE(router.canPop());
    EXPECT_FALSE(out->done);

    EXPECT_TRUE(router.pop(QVariant(QStringLiteral("consent.png"))));
    // The location is back as soon as pop() returns; the pusher's outcome is read only after
    // settle().
    EXPECT_EQ(router.state().uri, "/patient-profile/p1");
    EXPECT_FALSE(router.canPop());
    test::settle();
    ASSERT_TRUE(out->done);
    ASSERT_TRUE(out->value);
    EXPECT_EQ(out->value->toString(), "consent.png");
    // With no pushed page left, pop() refuses and returns false.
    EXPECT_FALSE(router.pop());
}

TEST(RouterPush, APushEndsWithNothingWhenPoppedEmptyLeftByGoOrWhenTheRouterGoes) {
    enum class End { popEmpty, go, destroyed };
    for (const End end : {End::popEmpty, End::go, End::destroyed}) {
        // The router is held by pointer so that one round can destroy it while a push is still
        // waiting. Each round builds its own.
        auto router = std::make_unique<Router>(pushConfig(), QStringLiteral("/"));
        router->go(QStringLiteral("/dashboard"));
        auto out = std::make_shared<Outcome>();
        awaitPush(*router, QStringLiteral("/consentForm"), out);
        if (end == End::popEmpty) router->pop();
        if (end == End::go) router->go(QStringLiteral("/outpatient"));
        if (end == End::destroyed) router.reset();
        test::settle();
        ASSERT_TRUE(out->done) << int(end);
        // All three endings resume the pusher with an empty optional, so no waiting coroutine is
        // left hanging.
        EXPECT_FALSE(out->value) << int(end);
        if (router) { EXPECT_FALSE(router->canPop()); }
        if (end == End::go) { EXPECT_EQ(router->state().path, "/outpatient"); }
    }
}

TEST(RouterPush, NestedPushesEndInTurnNewestFirst) {
    Router router(pushConfig(), QStringLiteral("/"));
    router.go(QStringLiteral("/dashboard"));
    auto first = std::make_shared<Outcome>(), second = std::make_shared<Outcome>();
    awaitPush(router, QStringLiteral("/outpatient"), first);
    awaitPush(router, QStringLiteral("/consentForm"), second);
    // The stack is "/dashboard", "/outpatient", "/consentForm". This pop ends only the newest push
    // and uncovers "/outpatient"; the first push goes on waiting until the next pop hands it 1.
    router.pop(QVariant(2));
    test::settle();
    EXPECT_TRUE(second->done);
    EXPECT_FALSE(first->done);
    EXPECT_EQ(router.state().path, "/outpatient");
    router.pop(QVariant(1));
    test::settle();
    ASSERT_TRUE(first->done && first->value);
    EXPECT_EQ(first->value->toInt(), 1);
    EXPECT_EQ(router.state().path, "/dashboard");
}

} // namespace
} // namespace his
