// The result print list's holder on the stub: the visit filter it sends, the page kept across a
// new period or filter, only the newest load filling the list and a failed load's toast.
#include <memory>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json_parse.h"
#include "core/lab/lab_exam_print_provider.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace lab_exam_print_provider_test {

constexpr const char* kVisits = "/laboratory/visits/search";
// Holds two rows against a totalCount of 40 and a totalPage of 3, so a count read from the reply
// cannot be mistaken for the number of rows held.
constexpr const char* kPage = R"({"data":[{"id":"v1"},{"id":"v2"}],"totalCount":40,"totalPage":3})";

// Each test calls open() first: list is null until then, and loaded() dereferences it. Members are
// destroyed in reverse order, so the holder goes before the notifier and the pinned clock.
class LabExamPrintProviderTest : public test::ServerFixture {
protected:
    // Pinned so that the holder's default period and the one the test builds from Clock::now()
    // fall on the same day, 4 March 2026.
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    test::RecordingNotifier toasts;
    std::unique_ptr<LabExamPrintProvider> list;

    // The reply is registered before the holder is built, because construction alone starts the
    // first load; the first test counts one request with no other call made.
    void open() {
        stub->on("POST", kVisits, StubReply::json(kPage));
        list = std::make_unique<LabExamPrintProvider>();
        ASSERT_TRUE(loaded());
    }
    // The second wait runs only if isLoading() turned false within 5000 ms.
    bool loaded() { return test::waitFor([this] { return !list->isLoading(); }, 5000) && waitForReplies(); }
    std::vector<Json> bodies() const {
        std::vector<Json> sent;
        for (const auto& r : stub->requestsTo("POST", kVisits)) sent.push_back(parseJsonOrThrow(r.body));
        return sent;
    }
    // The body's filter is a list of groups, each a list of terms. The first term with the key
    // wins, and a null Json comes back when no group has it.
    static Json term(const Json& body, const std::string& key) {
        for (const Json& group : body["filter"])
            for (const Json& t : group)
                if (t.value("key", "") == key) return t;
        return Json();
    }
};

TEST_F(LabExamPrintProviderTest, TodaysFirstPageOfSixteenNewestChangedFirst) {
    open();
    ASSERT_EQ(bodies().size(), 1u);
    const Json body = bodies()[0];
    EXPECT_EQ(body["range"], parseJsonOrThrow(R"({"count":16,"page":0})"));
    EXPECT_EQ(body["sort"], parseJsonOrThrow(R"([{"ascending":false,"name":"dateChanged"}])"));
    const Json period = term(body, "dateCreated");
    EXPECT_EQ(period.value("operation", ""), "BET");
    EXPECT_EQ(period["value"], Json(Helper::dateToBaseFilterBet(Clock::now(), Clock::now())));
    ASSERT_EQ(list->visits().size(), 2u);
    EXPECT_EQ(list->totalCount(), 40);
    EXPECT_EQ(list->totalPage(), 3);
}

TEST_F(LabExamPrintProviderTest, ANewPeriodOrFilterKeepsThePage) {
    open();
    list->onChangePage(3);
    // Each change is waited out before the next, so sent[0] is the first load, sent[1] the page,
    // sent[2] the period and sent[3] the grid filter.
    ASSERT_TRUE(loaded());
    const DateTime start = DateTime::local(2026, 2, 1, 0, 0);
    const DateTime end = DateTime::local(2026, 2, 28, 0, 0);
    list->onChangeDate(start, end);
    ASSERT_TRUE(loaded());
    BaseFilter grid;
    // This filter has no dateCreated term, so the February period found in sent[3] must have been
    // added by the holder.
    grid.setFilterAnd("patient.fullName", "LI", Json("%Бат%"));
    list->onChangeFilter(grid);
    ASSERT_TRUE(loaded());
    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1]["range"]["page"], 3);
    EXPECT_EQ(sent[2]["range"]["page"], 3) << "a new period asks the same page";
    EXPECT_EQ(term(sent[2], "dateCreated")["value"], Json(Helper::dateToBaseFilterBet(start, end)));
    EXPECT_EQ(sent[3]["range"]["page"], 3);
    EXPECT_EQ(term(sent[3], "patient.fullName")["value"], "%Бат%") << "the grid's terms travel";
    EXPECT_EQ(term(sent[3], "dateCreated")["value"], Json(Helper::dateToBaseFilterBet(start, end)));
    EXPECT_EQ(sent[3]["range"]["count"], 16);
}

TEST_F(LabExamPrintProviderTest, OnlyTheNewestLoadFillsTheList) {
    open();
    StubReply slow = StubReply::json(R"({"data":[{"id":"old"}],"totalCount":1,"totalPage":1})");
    slow.delay = std::chrono::milliseconds(300);
    stub->on("POST", kVisits, slow);
    list->onChangePage(1);
    // The page 1 request must have arrived before the reply is swapped; otherwise both loads could
    // get "new" and no stale answer would exist.
    ASSERT_TRUE(test::waitFor([this] { return bodies().size() == 2; }, 5000));
    stub->on("POST", kVisits, StubReply::json(R"({"data":[{"id":"new"}],"totalCount":1,"totalPage":1})"));
    list->onChangePage(2);
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(list->visits().size(), 1u);
    EXPECT_EQ(list->visits()[0].id, "new");
    EXPECT_FALSE(list->isLoading());
}

TEST_F(LabExamPrintProviderTest, AFailedLoadSaysSoAndKeepsTheCounts) {
    open();
    stub->on("POST", kVisits, StubReply::json(R"({"message":"Сервер алдаа"})", 500));
    list->onChangePage(1);
    ASSERT_TRUE(loaded());
    // The rows of the first load are gone after the failure, while its count of 40 stays.
    EXPECT_TRUE(list->visits().empty());
    EXPECT_EQ(list->totalCount(), 40);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_EQ(toasts.entries.back().description, QStringLiteral("Сервер алдаа"));
}

} // namespace lab_exam_print_provider_test
