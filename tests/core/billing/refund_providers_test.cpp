// The refund records and the two refund holders against the stub: the records' keys, the list's
// one search, and the detail's read with the entity-map request that fills its items' services.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/billing/billing_records.h"
#include "core/billing/refund_providers.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace refund_providers_test {

using test::StubReply;

constexpr const char* kEntityMap = "/main/app/entity-map";
// The four items each stand for a case: ri-1 and ri-4 point at order details that kMap has, ri-3
// at od-9, which it lacks, and ri-2 at none. The order od-2, od-9, od-1 is unsorted, so a request
// that sorted the ids would show. The slash in the refund's id is there for the path encoding.
constexpr const char* kRefund = R"({"id":"rf/1","refundDate":"2024-05-01","refundTotalAmount":1234567.4,"status":"pending",
    "reason":"Cancelled visit","patient":{"id":"p1","code":"P-1","firstName":"Bat","lastName":"Dorj"},
    "refundItems":[{"id":"ri-1","quantity":1,"refundUnitPrice":1000,"orderDetailId":"od-2","refundId":"rf/1"},
                   {"id":"ri-2","quantity":2,"refundUnitPrice":500},
                   {"id":"ri-3","quantity":1,"refundUnitPrice":70,"orderDetailId":"od-9"},
                   {"id":"ri-4","quantity":1,"refundUnitPrice":70,"orderDetailId":"od-1"}]})";
// Lists od-1 before od-2, the reverse of the items, so filling by position instead of by id would
// give the wrong service names.
constexpr const char* kMap = R"({"orderDetails":{"od-1":{"id":"od-1","serviceName":"Visit","paymentStatus":"PAID"},
    "od-2":{"id":"od-2","serviceName":"X-ray","paymentStatus":"PAID"}}})";

TEST(RefundRecords, TheKeysFollowTheBaseAndTheItemsAreWrittenOnlyWhenThereAreSome) {
    const Refund refund = Refund::fromJson(Json::parse(kRefund));
    ASSERT_EQ(refund.refundItems.size(), 4u);
    EXPECT_EQ(refund.refundItems[0].orderDetailId, std::optional<std::string>("od-2"));
    EXPECT_EQ(refund.refundItems[1].quantity, std::optional<std::int64_t>(2));
    const Json written = refund.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    // Compares the last six keys in order, which needs the base record to write its own keys
    // first. A key added to the refund shifts this window, so the 6 and the list below change
    // together.
    const std::vector<std::string> own(keys.end() - 6, keys.end());
    EXPECT_EQ(own, (std::vector<std::string>{"refundDate", "refundTotalAmount", "status", "reason", "patient", "refundItems"}));
    EXPECT_EQ(written["patient"]["code"], Json("P-1"));
    EXPECT_EQ(written["refundItems"][0]["orderDetailId"], Json("od-2"));

    const Refund bare = Refund::fromJson(Json::parse(R"({"id":"rf-2","status":"approved"})"));
    EXPECT_TRUE(bare.refundItems.empty());
    EXPECT_FALSE(bare.toJson().contains("refundItems"));
    // A missing list reads as empty, but a refundItems of the wrong type is refused with an
    // exception.
    EXPECT_THROW((void)Refund::fromJson(Json::parse(R"({"id":"rf-3","refundItems":{}})")), RecordReadError);
}

class RefundProvidersTest : public test::ServerFixture {
protected:
    void TearDown() override {
        // Replies still on their way are waited for while the base fixture is still up.
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // Constructing the holder starts its read. Waiting for loading to end and then for outstanding
    // replies settles the request counts before a test looks at them. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<RefundRequestDetailProvider> loadedDetail(const std::string& id) {
        auto holder = std::make_unique<RefundRequestDetailProvider>(id);
        EXPECT_TRUE(test::waitFor([&] { return !holder->loading(); }));
        EXPECT_TRUE(waitForReplies());
        return holder;
    }
};

TEST_F(RefundProvidersTest, TheListAsksTheNewestHundredOnce) {
    stub->on("POST", "/billing/refund/search", StubReply::json(std::string(R"({"data":[)") + kRefund + R"(],"totalCount":1})"));
    RefundRequestsProvider holder;
    ASSERT_TRUE(test::waitFor([&] { return !holder.loading(); }));
    const auto sent = stub->requestsTo("POST", "/billing/refund/search");
    ASSERT_EQ(sent.size(), 1u);
    // Parsing and dumping again drops any whitespace difference. The newest hundred means page 0
    // of 100, sorted descending by dateCreated.
    EXPECT_EQ(Json::parse(sent[0].body).dump(),
              R"({"filter":[],"range":{"count":100,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})");
    ASSERT_EQ(holder.refunds().size(), 1u);
}

TEST_F(RefundProvidersTest, TheDetailFillsItsItemsFromOneEntityMapRequestOfOnlyTheirOrderDetailIds) {
    stub->on("GET", "/billing/refund/rf/1", StubReply::json(kRefund));
    stub->on("POST", kEntityMap, StubReply::json(kMap));
    auto holder = loadedDetail("rf/1");
    const auto maps = stub->requestsTo("POST", kEntityMap);
    ASSERT_EQ(maps.size(), 1u);
    // Four items give three ids, in item order: ri-2 has none to send, and od-9 is asked for
    // although the reply will not contain it.
    EXPECT_EQ(Json::parse(maps[0].body).dump(), R"({"orderDetailIds":["od-2","od-9","od-1"]})");
    ASSERT_TRUE(holder->refund());
    const auto& items = holder->refund()->refundItems;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].orderDetail->serviceName, std::optional<std::string>("X-ray"));
    // An item without an id and an item whose id the map lacks both stay without an order detail,
    // and the rest of the refund is still filled.
    EXPECT_FALSE(items[1].orderDetail);
    EXPECT_FALSE(items[2].orderDetail);
    EXPECT_EQ(items[3].orderDetail->serviceName, std::optional<std::string>("Visit"));
}

TEST_F(RefundProvidersTest, NoItemsNoRequestAndAFailedMapOrReadLeavesWhatItHad) {
    struct Case {
        const char* what;
        const char* refund;
        int refundStatus;
        int mapStatus;
        // The number of entity-map requests expected.
        std::size_t maps;
        bool read;
    };
    // The first two cases have a working map reply, so zero requests means the holder did not ask.
    // The failed read carries a well-formed refund under status 404, so the status alone must keep
    // it out.
    const Case cases[] = {
        {"no items", R"({"id":"rf-2","status":"approved"})", 200, 200, 0, true},
        {"items without ids", R"({"id":"rf-2","refundItems":[{"id":"ri","quantity":1}]})", 200, 200, 0, true},
        {"a failed map", kRefund, 200, 500, 1, true},
        {"a failed read", kRefund, 404, 200, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stub is shared by the cases; without this the one map request of the failed map
        // would be counted in the failed read, which expects 0.
        stub->clearRequests();
        stub->on("GET", "/billing/refund/rf-2", StubReply::json(c.refund, c.refundStatus));
        stub->on("POST", kEntityMap, StubReply::json(c.mapStatus == 200 ? kMap : R"({"message":"down"})", c.mapStatus));
        auto holder = loadedDetail("rf-2");
        EXPECT_EQ(stub->requestsTo("POST", kEntityMap).size(), c.maps);
        EXPECT_EQ(bool(holder->refund()), c.read);
        if (holder->refund()) {
            // After a failed map the refund is kept with its four items, none of them filled.
            for (const RefundItem& item : holder->refund()->refundItems) EXPECT_FALSE(item.orderDetail);
        }
    }
}

TEST_F(RefundProvidersTest, OpeningARefundGivesItsEncodedPathTitledWithThePatient) {
    test::RecordingTabPort tabs;
    const Refund refund = Refund::fromJson(Json::parse(kRefund));
    RefundRequestsProvider::openRefund(refund);
    RefundRequestsProvider::openRefund(Refund::fromJson(Json::parse(R"({"id":"rf-2"})")));
    ASSERT_EQ(tabs.opened.size(), 2u);
    EXPECT_EQ(tabs.opened[0].title, refund.patient->fullName());
    // The slash of rf/1 becomes %2F, which keeps the id a single path segment. The second refund
    // has no patient and gets an empty title.
    EXPECT_EQ(tabs.opened[0].path, "/refund-request/rf%2F1");
    EXPECT_EQ(tabs.opened[1].title, "");
    EXPECT_EQ(tabs.opened[1].path, "/refund-request/rf-2");
}

} // namespace refund_providers_test
} // namespace his
