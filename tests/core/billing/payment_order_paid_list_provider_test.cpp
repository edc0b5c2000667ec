// The paid payment-order list's holder against the stub: the first search of today, the one filter
// kept across searches with only its period term replaced, the page a new period or a header
// search goes back to, what a failed search leaves, and the tab a row opens.
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/billing/billing_records.h"
#include "core/billing/payment_order_paid_list_provider.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace payment_order_paid_list_provider_test {

using test::StubReply;

// Runs the holder through whole searches against the stub and reads back both what it sent and
// what it holds afterwards. Making the holder starts the first search by itself, so each case that
// calls make() begins with one search already answered and counts its own from the second.
// settle() brings requests, replies and change signals to a common point before anything is
// checked, and sent() then reads a request body by its zero-based place. The clock stands at
// 2024-05-01 09:30, which fixes what today means in the first filter.
constexpr const char* kSearch = "/billing/payment-order/search";
constexpr const char* kPage = R"({"data":[{"id":"po-1","status":"PAID","totalAmount":94000,
    "patient":{"id":"p1","code":"P-1","firstName":"Bilguun","lastName":"Batsukh"}}],"totalCount":41,"totalPage":3})";

class PaymentOrderPaidListProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kPage));
    }
    // The holder goes first, so a reply still under way meets a holder that is gone; the replies
    // are then awaited before the base fixture takes its own part down.
    void TearDown() override {
        holder.reset();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    void make() {
        holder = std::make_unique<PaymentOrderPaidListProvider>();
        // The counter is connected once the constructor has returned, so it sees only signals sent
        // after that, such as the one for the first reply.
        QObject::connect(holder.get(), &PaymentOrderPaidListProvider::changed, [this] { ++changes; });
        settle(1);
    }
    // Waits until `count` searches were answered.
    void settle(std::size_t count) {
        // The count runs from the start of the test, not from the last call: after make() has used
        // 1, the next search is settle(2). The request must arrive, its reply be handled and the
        // signals catch up, in that order. A failed ASSERT here leaves only this helper, so the
        // test body goes on.
        ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kSearch).size() >= count; }));
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(test::waitFor([&] { return changes >= static_cast<int>(count); }));
    }
    // Zero-based, so sent(1) is the second search; at() throws if that search never reached the
    // stub.
    Json sent(std::size_t n) const { return Json::parse(stub->requestsTo("POST", kSearch).at(n).body); }

    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    std::unique_ptr<PaymentOrderPaidListProvider> holder;
    int changes = 0;
};

TEST_F(PaymentOrderPaidListProviderTest, TheFirstSearchAsksTodaysPaidOrdersNewestFirstAndKeepsTheCounts) {
    make();
    // Comparing the dumped text also pins the order of the terms, status before dateCreated. The
    // clock's 09:30 does not show: the period is widened to the whole day.
    EXPECT_EQ(sent(0).dump(), R"({"filter":[[{"key":"status","operation":"EQ","value":"PAID","obj":null},)"
                              R"({"key":"dateCreated","operation":"BET","value":"2024-05-01 00:00:00 - 2024-05-01 23:59:59","obj":null}]],)"
                              R"("range":{"count":20,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})");
    ASSERT_EQ(holder->paymentOrders().size(), 1u);
    EXPECT_EQ(holder->totalCount(), 41);
    EXPECT_EQ(holder->totalPages(), 3);
}

TEST_F(PaymentOrderPaidListProviderTest, ANewPeriodReplacesOnlyTheDateTermAndGoesBackToPageZero) {
    make();
    holder->filter()->setFilterAnd("totalAmount", "li", Json("%94%"));
    holder->onChangePage(3);
    settle(2);
    EXPECT_EQ(sent(1)["range"].dump(), R"({"count":20,"page":3})");
    // Both ends are given as midnight, yet the term must end at 23:59:59 on April 22, or the last
    // day would drop out.
    holder->onChangeDateValue(DateTime::local(2024, 4, 20, 0, 0), DateTime::local(2024, 4, 22, 0, 0));
    settle(3);
    const Json third = sent(2);
    EXPECT_EQ(third["range"].dump(), R"({"count":20,"page":0})");
    EXPECT_EQ(holder->page(), 0);
    const Json& group = third["filter"][0];
    ASSERT_EQ(group.size(), 3u);
    // The date term stood second and now stands last: the old one is taken out and the new one
    // appended, while the added totalAmount term survives. Three terms show that no second date
    // term was left behind.
    EXPECT_EQ(group[0]["key"], Json("status"));
    EXPECT_EQ(group[1]["key"], Json("totalAmount"));
    EXPECT_EQ(group[2]["key"], Json("dateCreated"));
    EXPECT_EQ(group[2]["value"], Json("2024-04-20 00:00:00 - 2024-04-22 23:59:59"));
    EXPECT_EQ(third["sort"].dump(), R"([{"ascending":false,"name":"dateCreated"}])");
}

TEST_F(PaymentOrderPaidListProviderTest, AHeaderSearchSearchesAtOnceFromPageZero) {
    make();
    holder->onChangePage(2);
    settle(2);
    // This term shares its key with the fixed status term but has another operation; the three
    // terms counted below show that it joins the EQ term instead of replacing it.
    holder->filter()->setFilterAnd("status", "li", Json("%PA%"));
    holder->onChangeFilter();
    settle(3);
    EXPECT_EQ(sent(2)["range"]["page"], Json(0));
    EXPECT_EQ(sent(2)["filter"][0].size(), 3u);
}

TEST_F(PaymentOrderPaidListProviderTest, AFailedSearchKeepsTheListPageAndCounts) {
    make();
    // Registered only after the first search was answered, so the list and counts checked below
    // come from that earlier page and can only have been kept.
    stub->on("POST", kSearch, StubReply::json(R"({"message":"down"})", 500));
    holder->onChangePage(1);
    settle(2);
    EXPECT_EQ(holder->paymentOrders().size(), 1u);
    EXPECT_EQ(holder->totalCount(), 41);
    EXPECT_EQ(holder->totalPages(), 3);
}

// Opening is a static call, so no holder is made here and no search is sent. The slash and the
// space are encoded as %2F and %20 to keep the id one path segment, while the extra value carries
// it raw. Without a patient the title is empty; with one it is the full name.
TEST_F(PaymentOrderPaidListProviderTest, OpeningAnOrderGivesTheEncodedDetailPathWithTheIdAsExtraValue) {
    test::RecordingTabPort tabs;
    PaymentOrder order;
    order.id = "po/1 x";
    PaymentOrderPaidListProvider::openPaymentOrder(order);
    Patient patient;
    patient.firstName = "Bilguun";
    patient.lastName = "Batsukh";
    order.patient = patient;
    PaymentOrderPaidListProvider::openPaymentOrder(order);
    ASSERT_EQ(tabs.opened.size(), 2u);
    EXPECT_EQ(tabs.opened[0].title, "");
    EXPECT_EQ(tabs.opened[0].path, "/payment-order-detail/po%2F1%20x");
    EXPECT_EQ(tabs.opened[0].extra, std::optional<Json>(Json("po/1 x")));
    EXPECT_EQ(tabs.opened[1].title, patient.fullName());
}

} // namespace payment_order_paid_list_provider_test
} // namespace his
