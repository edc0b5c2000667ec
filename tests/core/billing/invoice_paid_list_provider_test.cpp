// The paid invoice list's holder: the groups a header search makes of the QPay and cash entries
// (a table of cases), and over the stub its first search, paging, and what a failure leaves.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/billing/invoice_paid_list_provider.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace invoice_paid_list_provider_test {

using test::StubReply;

// Checks how a header search becomes a request and how the holder behaves around its replies. The
// table test calls the static searchFilter on a filter from gridFilter and compares the JSON as
// text. The fixture tests share a holder that searches as soon as it is built, so SetUp registers
// the reply first. After each action they call settle with the total number of searches sent so
// far, then read the bodies back with sent, counted from 0.
constexpr const char* kSearch = "/billing/invoice/search";
constexpr const char* kPage = R"({"data":[{"id":"inv-1","paymentStatus":"PAID","totalAmount":5000,
    "payments":[{"id":"p1","paymentMethod":"QPAY","paid":true,"status":"PAID","amount":5000}]}],"totalCount":45,"totalPage":3})";

// Compared as dumped text, so the order of the keys counts as well as their values.
constexpr const char* kPaid = R"({"key":"paymentStatus","operation":"EQ","value":"PAID","obj":null})";

BaseFilter gridFilter(std::vector<BaseFilterMapRequest> typed) {
    BaseFilter filter;
    // The paid term stands first here, while the expected groups end with it, so a QPay or cash
    // group has to be built anew rather than passed on.
    filter.filter = {{InvoicePaidListProvider::paidTerm()}};
    for (auto& term : typed) filter.filter[0].push_back(std::move(term));
    return filter;
}

TEST(InvoicePaidListSearch, TheQpayAndCashEntriesBecomeOneGroupEachEndingWithThePaidTerm) {
    // The entry typed under qpay keeps its operation and value, but its key turns into amount on
    // payments, with the payment method as a second term.
    const std::string qpay = std::string(R"([{"key":"amount","operation":"li","value":"%5000%","obj":"payments"},)") +
                             R"({"key":"paymentMethod","operation":"EQ","value":"QPAY","obj":"payments"},)" + kPaid + "]";
    const std::string cash = std::string(R"([{"key":"amount","operation":"EQ","value":"700","obj":"payments"},)") +
                             R"({"key":"paymentMethod","operation":"EQ","value":"CASH","obj":"payments"},)" + kPaid + "]";
    struct Case {
        const char* what;
        std::vector<BaseFilterMapRequest> typed;
        std::string groups;
    };
    const Case cases[] = {
        {"a QPay entry", {BaseFilterMapRequest("qpay", "li", Json("%5000%"))}, "[" + qpay + "]"},
        {"a cash and a QPay entry, QPay first",
         {BaseFilterMapRequest("cash", "EQ", Json("700")), BaseFilterMapRequest("qpay", "li", Json("%5000%"))},
         "[" + qpay + "," + cash + "]"},
        {"no QPay or cash entry", {}, std::string("[[") + kPaid + "]]"},
        {"an entry in another column only", {BaseFilterMapRequest("invoiceNumber", "li", Json("%41%"))},
         std::string("[[") + kPaid + "]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An entry under another key, such as invoiceNumber, is dropped here, which leaves the
        // paid term alone.
        const BaseFilter sent = InvoicePaidListProvider::searchFilter(gridFilter(c.typed), 2);
        const Json json = sent.toJson();
        EXPECT_EQ(json["filter"].dump(), c.groups);
        EXPECT_EQ(json["range"].dump(), R"({"count":20,"page":2})");
        EXPECT_EQ(json["sort"].dump(), R"([{"ascending":false,"name":"dateCreated"}])");
    }
}

class InvoicePaidListProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kPage));
        holder = std::make_unique<InvoicePaidListProvider>();
        QObject::connect(holder.get(), &InvoicePaidListProvider::changed, [this] { ++changes; });
        settle(1);
    }
    void TearDown() override {
        holder.reset();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    void settle(std::size_t count) {
        ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kSearch).size() >= count; }));
        ASSERT_TRUE(waitForReplies());
        // The signal is connected only after the holder is built, so the opening search is not
        // relied on to raise changes: settle(1) asks for 0 changes and rests on the list,
        // settle(3) asks for 2.
        ASSERT_TRUE(test::waitFor([&] { return changes >= static_cast<int>(count) - 1 && holder->invoices().size() == 1; }));
    }
    Json sent(std::size_t n) const { return Json::parse(stub->requestsTo("POST", kSearch).at(n).body); }

    std::unique_ptr<InvoicePaidListProvider> holder;
    int changes = 0;
};

TEST_F(InvoicePaidListProviderTest, TheFirstSearchAsksTwentyPaidInvoicesNewestFirst) {
    EXPECT_EQ(sent(0).dump(), std::string(R"({"filter":[[)") + kPaid +
                                  R"(]],"range":{"count":20,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})");
    EXPECT_EQ(holder->totalCount(), 45);
    EXPECT_EQ(holder->totalPages(), 3);
    ASSERT_TRUE(holder->invoices()[0].paidAmount(PaymentMethod::Qpay));
}

TEST_F(InvoicePaidListProviderTest, APageChangeAsksTheLastSearchAgainAtThatPage) {
    // filter returns a pointer to the holder's own filter, so the entry is added in place before
    // the whole filter is sent.
    holder->filter()->filter[0].push_back(BaseFilterMapRequest("qpay", "li", Json("%5000%")));
    holder->setSearchBody(*holder->filter());
    settle(2);
    EXPECT_EQ(sent(1)["range"]["page"], Json(0));
    holder->onChangePage(2);
    settle(3);
    // The typed entry has to survive the page change; only the page moves, from 0 to 2.
    EXPECT_EQ(sent(2)["filter"], sent(1)["filter"]);
    EXPECT_EQ(sent(2)["range"]["page"], Json(2));
    EXPECT_EQ(holder->page(), 2);
}

TEST_F(InvoicePaidListProviderTest, AFailedSearchKeepsTheListAndPage) {
    stub->on("POST", kSearch, StubReply::json(R"({"message":"down"})", 500));
    holder->onChangePage(1);
    settle(2);
    EXPECT_EQ(holder->invoices().size(), 1u);
    // Page 1 was asked for, but the page moves on only with a reply that succeeded, so list, page
    // and total still belong together.
    EXPECT_EQ(holder->page(), 0);
    EXPECT_EQ(holder->totalCount(), 45);
}

} // namespace invoice_paid_list_provider_test
} // namespace his
