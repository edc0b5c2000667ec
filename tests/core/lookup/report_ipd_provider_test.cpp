// The inpatient report's holder on the stub: the admission search body, the ward term, paging
// over twenty stays, the header search kept across a period change, the claim lines of the
// visits and an overtaken reload.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/lookup/report_ipd_provider.h"
#include "support/delayed_replies.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace report_ipd_provider_test {

using test::StubReply;

constexpr const char* kSearch = "/ipd/admission/search";
constexpr const char* kClaimSearch = "/emd/emdDiagnosis/search";
// The whole day around the clock that the fixture fixes at 10:30 on 2025-05-02. The tests expect
// this period in the search body as long as no other one has been chosen.
constexpr const char* kDay = "2025-05-02 00:00:00 - 2025-05-02 23:59:59";

// Twenty stays, paged by the body's range.
StubReply twentyStays(const test::RecordedRequest& r) {
    const Json body = parseJsonOrThrow(r.body);
    const int count = body["range"]["count"].get<int>(), page = body["range"]["page"].get<int>();
    Json data = Json::array();
    // With a count of 16, page 0 yields i from 0 to 15, and page 1 starts at 16 and stops at 20,
    // which leaves four stays. The total in the reply stays 20 on both pages.
    for (int i = page * count; i < 20 && i < (page + 1) * count; ++i)
        data.push_back(Json{{"id", "a" + std::to_string(i)}, {"voided", false}, {"visitId", "v" + std::to_string(i)}});
    return StubReply::json(Json{{"data", data}, {"totalCount", 20}}.dump());
}

class ReportIpdTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kSearch, &twentyStays);
        // The single claim names visit v3, so of the stays made above only a3 can be matched to a
        // claim line.
        stub->on("POST", kClaimSearch, StubReply::json(R"({"data":[{"id":"c1","visitId":"v3","parentServiceNumber":"S-3"}],"totalCount":1})"));
    }
    void TearDown() override {
        // The holder is destroyed while the fixture is still up. Left to the member's own
        // destructor, it would go only after the base teardown had run.
        report.reset();
        ServerFixture::TearDown();
    }
    void open() {
        report = std::make_unique<ReportIpdProvider>();
        settle();
    }
    // Waits for the holder to stop loading and then for the replies still under way, so it must
    // follow each action before rows or bodies are read. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    void settle() {
        ASSERT_TRUE(test::waitFor([&] { return !report->loading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
    }
    // Reads the most recent admission search. At least one must have been recorded, because back()
    // on an empty list is undefined.
    Json lastBody() const { return parseJsonOrThrow(stub->requestsTo("POST", kSearch).back().body); }

    // Built with the fixture, so the time is already fixed when open() creates the holder and its
    // default period is worked out.
    ScopedClock clock{DateTime::local(2025, 5, 2, 10, 30)};
    std::unique_ptr<ReportIpdProvider> report;
};

TEST_F(ReportIpdTest, TwentyStaysArePagedSixteenThenFour) {
    open();
    EXPECT_EQ(test::filterLine(lastBody()), std::string("admissionDate BET ") + kDay + " #16 sort admissionDate desc");
    EXPECT_EQ(lastBody()["range"]["page"], 0);
    EXPECT_EQ(report->rows().size(), 16u);
    EXPECT_EQ(report->totalCount(), 20);
    EXPECT_EQ(report->pageCount(), 2);
    // Row 3 is stay a3 with visit v3, the one the claim reply names. Row 4 has visit v4 and gets a
    // null pointer, not an empty claim.
    ASSERT_NE(report->claimOf(report->rows()[3]), nullptr);
    EXPECT_EQ(report->claimOf(report->rows()[3])->parentServiceNumber, "S-3");
    EXPECT_EQ(report->claimOf(report->rows()[4]), nullptr);
    report->onChangePage(1);
    settle();
    EXPECT_EQ(report->rows().size(), 4u);
    EXPECT_EQ(lastBody()["range"]["page"], 1);
}

TEST_F(ReportIpdTest, AWardAddsItsTermAtPageZeroAndClearingRemovesIt) {
    open();
    // Moving to page 1 first makes the later check for page 0 meaningful: the ward choice itself
    // has to reset the page.
    report->onChangePage(1);
    settle();
    report->onChooseWard("w1");
    settle();
    EXPECT_EQ(report->page(), 0);
    EXPECT_EQ(test::filterLine(lastBody()),
              std::string("admissionDate BET ") + kDay + " AND wardId EQ w1 #16 sort admissionDate desc");
    EXPECT_EQ(lastBody()["range"]["page"], 0);
    report->onChooseWard(std::nullopt);
    settle();
    EXPECT_EQ(test::filterLine(lastBody()), std::string("admissionDate BET ") + kDay + " #16 sort admissionDate desc");
}

TEST_F(ReportIpdTest, AHeaderSearchTermSurvivesAPeriodChange) {
    open();
    BaseFilter header;
    // The inner braces add one group holding a single term. In the expected line below, this term
    // comes before the period.
    header.filter.push_back({BaseFilterMapRequest("fullName", "li", Json("%Бат%"), "patient")});
    report->onChangeFilter(header);
    settle();
    report->onChangePage(1);
    settle();
    report->onChangeDate(DateTime::local(2025, 5, 1), DateTime::local(2025, 5, 3));
    settle();
    EXPECT_EQ(report->page(), 0);
    EXPECT_EQ(test::filterLine(lastBody()),
              "fullName li %Бат% @patient AND admissionDate BET 2025-05-01 00:00:00 - 2025-05-03 23:59:59 #16 sort "
              "admissionDate desc");
    EXPECT_EQ(lastBody()["range"]["page"], 0);
}

TEST_F(ReportIpdTest, AFailedSearchShowsNoRowsAndAnOlderReplyIsDropped) {
    // The counter is shared with the stub's reply handler, so the test can see when the first
    // request has arrived.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kSearch, test::slowFirstReply(R"({"data":[{"id":"old","voided":false}],"totalCount":1})",
                                                   R"({"data":[{"id":"new","voided":false,"visitId":"v3"}],"totalCount":1})", calls));
    report = std::make_unique<ReportIpdProvider>();
    // The first search has to reach the stub before the ward is chosen. Otherwise the slow reply
    // might not belong to the older request and nothing would be overtaken.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 5000));
    report->onChooseWard("w2");
    settle();
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(report->rows().size(), 1u);
    EXPECT_EQ(report->rows()[0].id, "new");

    // From here the search fails, so the row and the total of 1 shown so far must both be cleared
    // instead of staying on screen.
    stub->on("POST", kSearch, StubReply::json(R"({"message":"down"})", 500));
    report->onChangePage(1);
    settle();
    EXPECT_TRUE(report->rows().empty());
    EXPECT_EQ(report->totalCount(), 0);
}

} // namespace report_ipd_provider_test
} // namespace his
