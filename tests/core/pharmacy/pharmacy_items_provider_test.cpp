// The drug catalogue's holder on the stub: the ERP search it sends, the paging numbers of a
// 35-drug catalogue, an empty page keeping the counts, and the latest page winning.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/erp/drug.h"
#include "core/pharmacy/pharmacy_items_provider.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace pharmacy_items_provider_test {

constexpr const char* kErp = "/odoo/jsonrpc";

// An ERP catalogue of `total` drugs, answering each page by its offset and limit; the page at
// `slowOffset` answers late.
test::StubServer::Handler catalogue(int total, int slowOffset = -1) {
    return [total, slowOffset](const RecordedRequest& r) {
        const Json params = parseJsonOrThrow(r.body)["params"];
        const int offset = params[2].get<int>();
        const int limit = params[3].get<int>();
        Json records = Json::array();
        // Ids start at 1, so offset 32 of 35 drugs gives 33, 34 and 35, and an offset past the end
        // gives an empty page.
        for (int i = offset; i < total && i < offset + limit; ++i)
            records.push_back({{"id", i + 1}, {"name", "Drug " + std::to_string(i + 1)}});
        StubReply reply = StubReply::json(Json{{"records", records}, {"length", total}}.dump());
        // The default slowOffset of -1 matches no page, since offsets start at 0.
        if (offset == slowOffset) reply.delay = std::chrono::milliseconds(400);
        return reply;
    };
}

class PharmacyItemsProviderTest : public test::ServerFixture {
protected:
    test::RecordingNotifier toasts;
    std::unique_ptr<PharmacyItemsProvider> items;

    // The handler is registered before the holder is created, because creation already sends the
    // first page.
    void open(int total, int slowOffset = -1) {
        stub->on("POST", kErp, catalogue(total, slowOffset));
        items = std::make_unique<PharmacyItemsProvider>();
        ASSERT_TRUE(settled());
    }
    // The loading state covers the first load only, so it is not enough to wait for later pages;
    // the second wait takes care of answers still under way. If loading does not end within 5
    // seconds, the second wait is skipped and the result is false.
    bool settled() { return test::waitFor([this] { return !items->isLoading(); }, 5000) && waitForReplies(); }
    std::vector<Json> calls() const {
        std::vector<Json> sent;
        for (const auto& r : stub->requestsTo("POST", kErp)) sent.push_back(parseJsonOrThrow(r.body));
        return sent;
    }
    // A drug without an id gives an empty string, so it stays visible in a comparison instead of
    // shortening the list.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const Drug& drug : items->items()) out.push_back(drug.id.value_or(""));
        return out;
    }
};

TEST_F(PharmacyItemsProviderTest, TheFirstPageAsksForEveryDrugWithTheCatalogueFields) {
    open(35);
    const auto sent = calls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["model"], "product.template");
    EXPECT_EQ(sent[0]["method"], "web_search_read");
    ASSERT_EQ(Drug::getFields().size(), 25u);
    // The field list is taken from getFields() on both sides, which is why its size of 25 is
    // checked separately above.
    EXPECT_EQ(sent[0]["params"], Json::parse(R"([[["e_general_type","=","drug"]],)" + Json(Drug::getFields()).dump() +
                                             R"(,0,16,false])"));
    EXPECT_EQ(items->totalCount(), 35);
    // 35 drugs at 16 a page fill two pages and start a third.
    EXPECT_EQ(items->totalPage(), 3);
    EXPECT_EQ(items->items().size(), 16u);
    EXPECT_FALSE(items->isLoading());
}

// Pages count from 0, so page 2 asks from 2 * 16 = 32 and finds the last three drugs.
TEST_F(PharmacyItemsProviderTest, TheThirdPageAsksFromOffset32AndShowsItsThreeDrugs) {
    open(35);
    items->onChangePage(2);
    ASSERT_TRUE(waitForReplies());
    const auto sent = calls();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["params"][2], 32);
    EXPECT_EQ(sent[1]["params"][3], 16);
    EXPECT_EQ(items->page(), 2);
    EXPECT_EQ(ids(), (std::vector<std::string>{"33", "34", "35"}));
    EXPECT_EQ(items->totalPage(), 3);
}

TEST_F(PharmacyItemsProviderTest, AnEmptyPageShowsNoRowsAndKeepsTheCounts) {
    open(35);
    struct Case {
        const char* name;
        StubReply reply;
    };
    // The first reply repeats the count, the second is an error with no count at all. Both must
    // leave the numbers learned from the first page in place.
    const std::vector<Case> cases = {
        {"past the end", StubReply::json(R"({"records":[],"length":35})")},
        {"erp error", StubReply::json(R"({"message":"arguments=['down']"})", 502)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->on("POST", kErp, c.reply);
        items->onChangePage(5);
        ASSERT_TRUE(waitForReplies());
        EXPECT_TRUE(items->items().empty());
        EXPECT_EQ(items->totalCount(), 35);
        EXPECT_EQ(items->totalPage(), 3);
        EXPECT_FALSE(items->isLoading());
    }
}

TEST_F(PharmacyItemsProviderTest, AnEmptyCatalogueKeepsTheCountsAtZero) {
    open(0);
    EXPECT_TRUE(items->items().empty());
    EXPECT_EQ(items->totalCount(), 0);
    // No drugs means 0 pages, not one empty page.
    EXPECT_EQ(items->totalPage(), 0);
}

TEST_F(PharmacyItemsProviderTest, TheLatestPageWinsOverALateAnswerOfAnEarlierOne) {
    // Offset 16 is page 1, so that page answers 400 ms late, after page 2 has been asked for and
    // has come back.
    open(35, 16);
    items->onChangePage(1);  // answers late
    items->onChangePage(2);
    ASSERT_TRUE(waitForReplies());
    // The opening page and both page changes were sent. The earlier change is not held back; its
    // answer is ignored when it arrives.
    EXPECT_EQ(calls().size(), 3u);
    EXPECT_EQ(items->page(), 2);
    EXPECT_EQ(ids(), (std::vector<std::string>{"33", "34", "35"}));
}

TEST_F(PharmacyItemsProviderTest, TheLoadingStateShowsOnlyDuringTheFirstLoad) {
    // open() is not used here because it returns only after the first load, when the state to be
    // checked is already over.
    stub->on("POST", kErp, catalogue(35));
    items = std::make_unique<PharmacyItemsProvider>();
    EXPECT_TRUE(items->isLoading());
    ASSERT_TRUE(settled());
    items->onChangePage(1);
    // Checked while page 1 is still on its way: a page change does not bring the loading state
    // back.
    EXPECT_FALSE(items->isLoading());
    ASSERT_TRUE(waitForReplies());
}

TEST_F(PharmacyItemsProviderTest, AClosedCatalogueIgnoresItsLateAnswer) {
    stub->on("POST", kErp, catalogue(35, 0));
    items = std::make_unique<PharmacyItemsProvider>();
    // The first page is delayed by 400 ms, so the holder is gone when the answer comes. The test
    // asks only that this answer is got through without the holder.
    items.reset();
    EXPECT_TRUE(waitForReplies());
}

} // namespace pharmacy_items_provider_test
