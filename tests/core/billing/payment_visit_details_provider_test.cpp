// The visit invoice list's holder over the stub: its one search as it is made, and the end of
// its loading after a reply or a failure.
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/billing/payment_visit_details_provider.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace payment_visit_details_provider_test {

using test::StubReply;

// Follows the visit invoice list's holder through its single search, from loading to the end of
// loading. The constructor sends the search, and a page or a failure ends the loading with one
// change signal. make() leaves the holder in that finished state, and the tests then compare the
// request with the expected filter, range and sort.
constexpr const char* kSearch = "/billing/invoice/search";

class PaymentVisitDetailsProviderTest : public test::ServerFixture {
protected:
    void TearDown() override {
        // Destroying the holder before the drain means that a late reply has nothing left to
        // update.
        holder.reset();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    void make(StubReply reply) {
        stub->on("POST", kSearch, std::move(reply));
        holder = std::make_unique<PaymentVisitDetailsProvider>();
        QObject::connect(holder.get(), &PaymentVisitDetailsProvider::changed, [this] { ++changes; });
        // Checked before any waiting, as the reply could otherwise have ended the loading already.
        EXPECT_TRUE(holder->isLoading());
        // Waits on the flag and not on the request, because the flag must also fall after the 500;
        // a holder stuck in loading would fail here.
        ASSERT_TRUE(test::waitFor([&] { return !holder->isLoading(); }));
        ASSERT_TRUE(waitForReplies());
    }

    std::unique_ptr<PaymentVisitDetailsProvider> holder;
    int changes = 0;
};

TEST_F(PaymentVisitDetailsProviderTest, OneSearchAsksTheSixteenNewestInvoicesAndEndsTheLoading) {
    struct Case {
        const char* what;
        StubReply reply;
    };
    const Case cases[] = {
        {"a page", StubReply::json(R"({"data":[{"id":"inv-1","totalAmount":5000}],"totalCount":1,"totalPage":1})")},
        {"a failure", StubReply::json(R"({"message":"Server error"})", 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rounds use the same fixture, so the log and the counter are emptied to make the
        // exact count of one hold for each.
        stub->clearRequests();
        changes = 0;
        make(c.reply);
        const auto sent = stub->requestsTo("POST", kSearch);
        ASSERT_EQ(sent.size(), 1u);
        // Parsed values are compared, so spacing and key order in the body do not matter, but the
        // empty filter list must be there.
        EXPECT_EQ(Json::parse(sent[0].body),
                  Json::parse(R"({"filter":[],"range":{"count":16,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})"));
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(holder->filter().range.count, 16);
    }
}

TEST_F(PaymentVisitDetailsProviderTest, AHolderGoneBeforeTheReplyIsLeftAlone) {
    stub->on("POST", kSearch, StubReply::json(R"({"data":[],"totalCount":0,"totalPage":0})"));
    auto early = std::make_unique<PaymentVisitDetailsProvider>();
    QObject::connect(early.get(), &PaymentVisitDetailsProvider::changed, [this] { ++changes; });
    // Goes away while its search is open; a signal after this point would raise the counter that
    // is checked below.
    early.reset();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(changes, 0);
}

} // namespace payment_visit_details_provider_test
} // namespace his
