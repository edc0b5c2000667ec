// The payment order detail's state over the stub: one read of the order, one order-detail search
// by the sourceIds of all its invoices' lines, the services split per invoice, and what a failed
// read or search leaves.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/billing/payment_order_detail_provider.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using test::StubReply;

namespace {
namespace HIS_LOCAL {

// Three of the four lines name a sourceId and d4 has none, so a search over this order asks for
// three ids, spread over two invoices.
constexpr const char* kOrder = R"({"id":"po-1","status":"PAID","totalAmount":40000,
    "invoices":[{"id":"inv-1","details":[{"id":"d1","sourceId":"od-1"},{"id":"d2","sourceId":"od-2"}]},
                {"id":"inv-2","details":[{"id":"d3","sourceId":"od-3"},{"id":"d4"}]}],
    "payments":[{"id":"pay-1","paymentMethod":"CASH","paid":true,"status":"PAID","amount":40000}]})";
// The search answers in an order of its own.
constexpr const char* kDetails = R"({"data":[{"id":"od-3","serviceName":"X-ray"},{"id":"od-1","serviceName":"Visit"},
    {"id":"od-2","serviceName":"Blood test"}],"totalCount":3,"totalPage":1})";

// A record without an id becomes an empty string, so it shows up in a comparison instead of being
// dropped silently.
std::vector<std::string> idsOf(const std::vector<OrderDetails>& details) {
    std::vector<std::string> ids;
    for (const OrderDetails& d : details) ids.push_back(d.id.value_or(""));
    return ids;
}

} // namespace HIS_LOCAL

class PaymentOrderDetailProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
    }
    // A holder for the order, once every reply it asked for was handled.
    std::unique_ptr<PaymentOrderDetailProvider> loaded(const std::string& id) {
        // Making the holder already starts the read, so the counter is connected right after it
        // and counts the changes from then on. The lambda captures the fixture, which outlives the
        // holders the tests keep.
        auto holder = std::make_unique<PaymentOrderDetailProvider>(id);
        changes = 0;
        QObject::connect(holder.get(), &PaymentOrderDetailProvider::changed, [this] { ++changes; });
        EXPECT_TRUE(test::waitFor([&] { return !holder->loading(); }));
        EXPECT_TRUE(waitForReplies());
        return holder;
    }
    // Returns the bodies sent since the test began, across any number of holders, so an empty
    // result covers the earlier ones too.
    std::vector<Json> searches() const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", "/main/order-detail/search")) bodies.push_back(Json::parse(r.body));
        return bodies;
    }

    int changes = 0;
};

TEST_F(PaymentOrderDetailProviderTest, OneReadAndOneSearchByEveryInvoicesSourceIdsSplitPerInvoice) {
    // The space in the id means the address has to be encoded and decoded correctly for the
    // request to meet this route.
    stub->on("GET", "/billing/payment-order/po 1", StubReply::json(HIS_LOCAL::kOrder));
    stub->on("POST", "/main/order-detail/search", StubReply::json(HIS_LOCAL::kDetails));
    auto holder = loaded("po 1");

    EXPECT_EQ(stub->requestsTo("GET", "/billing/payment-order/po 1").size(), 1u);
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 1u);
    // The ids run invoice by invoice in line order, and d4 adds neither an id nor a null.
    EXPECT_EQ(sent[0].dump(), R"({"filter":[[{"key":"id","operation":"EQ","value":["od-1","od-2","od-3"],"obj":null}]],)"
                              R"("range":{"count":100,"page":0},"sort":[]})");
    // The read and the search together announce themselves once, so a listener does not see the
    // order without its services first.
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(holder->paymentOrder());
    EXPECT_EQ(holder->paymentOrder()->payments.size(), 1u);
    const auto& invoices = holder->paymentOrder()->invoices;
    ASSERT_EQ(invoices.size(), 2u);
    // The search answered od-3, od-1, od-2. Each invoice gets its own services back in the order
    // of its lines, not in the order of that answer.
    EXPECT_EQ(HIS_LOCAL::idsOf(holder->orderDetailsOf(invoices[0])), (std::vector<std::string>{"od-1", "od-2"}));
    EXPECT_EQ(HIS_LOCAL::idsOf(holder->orderDetailsOf(invoices[1])), (std::vector<std::string>{"od-3"}));
}

// An empty sourceId counts as a missing one. With no ids left there is nothing to filter by, so
// the search is skipped and the order is still shown.
TEST_F(PaymentOrderDetailProviderTest, AnOrderWithoutInvoicesOrSourceIdsSendsNoSearch) {
    struct Case {
        const char* name;
        const char* order;
    };
    const Case cases[] = {
        {"no invoices", R"({"id":"po-1","status":"UNPAID"})"},
        {"lines without a sourceId", R"({"id":"po-1","invoices":[{"id":"inv-1","details":[{"id":"d1"},{"sourceId":""}]}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub->on("GET", "/billing/payment-order/po-1", StubReply::json(c.order));
        auto holder = loaded("po-1");
        EXPECT_TRUE(holder->paymentOrder());
        EXPECT_TRUE(holder->orderDetails().empty());
        EXPECT_TRUE(searches().empty());
    }
}

TEST_F(PaymentOrderDetailProviderTest, AFailedReadOrSearchLeavesItsPartEmptyAndReportsNothing) {
    stub->on("GET", "/billing/payment-order/po-1", StubReply::json(R"({"message":"not found"})", 404));
    // Without an order there are no ids, so a failed read ends the load before the search.
    auto missing = loaded("po-1");
    EXPECT_FALSE(missing->paymentOrder());
    EXPECT_TRUE(searches().empty());

    // An empty id makes no address: nothing reaches the server.
    auto blank = loaded("");
    EXPECT_FALSE(blank->paymentOrder());

    // A second id is used because po-1 still answers 404 here.
    stub->on("GET", "/billing/payment-order/po-2", StubReply::json(HIS_LOCAL::kOrder));
    stub->on("POST", "/main/order-detail/search", StubReply::json(R"({"message":"boom"})", 500));
    auto unsearched = loaded("po-2");
    // A failed search costs the services alone: the order that was read before it stays, and its
    // invoices simply have none.
    ASSERT_TRUE(unsearched->paymentOrder());
    EXPECT_TRUE(unsearched->orderDetails().empty());
    EXPECT_TRUE(unsearched->orderDetailsOf(unsearched->paymentOrder()->invoices[0]).empty());
}

TEST_F(PaymentOrderDetailProviderTest, AReplyToAClosedHolderChangesNothing) {
    stub->on("GET", "/billing/payment-order/po-1", StubReply::json(HIS_LOCAL::kOrder));
    stub->on("POST", "/main/order-detail/search", StubReply::json(HIS_LOCAL::kDetails));
    auto holder = std::make_unique<PaymentOrderDetailProvider>("po-1");
    // The holder goes while its read is still under way. The reply would normally set off the
    // search, so the absence of one shows that nothing ran on behalf of the destroyed holder.
    holder.reset();
    EXPECT_TRUE(waitForReplies());
    EXPECT_TRUE(searches().empty());
}

} // namespace
