// The laboratory visit list on the stub: the debounced patient search, the visit page and its
// orders, paging with a standing search, and the chip colour of a test type.
#include <memory>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/lab/lab_visit_provider.h"
#include "core/store/lab_visit_colors.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {

constexpr const char* kVisits = "/laboratory/visits/search";
constexpr const char* kOrders = "/laboratory/main_order/search";
constexpr const char* kPatients = "/main/patient/search";
// "v2" has no "visitId", so the follow-up order search sends an empty text for it and no orders
// are grouped under it.
constexpr const char* kVisitPage =
    R"({"data":[{"id":"v1","visitId":"v1"},{"id":"v2"}],"totalCount":2,"totalPage":1})";
// Two orders of one type with another type between them, and "o4", whose visit is not on the page
// and which has no service: together they show how grouping handles order and gaps.
constexpr const char* kOrderPage = R"({"data":[
  {"id":"o1","visitId":"v1","barcode":"B1","service":{"type":{"nameMn":"БИОХИМИ"}}},
  {"id":"o2","visitId":"v1","service":{"type":{"nameMn":"ЦУС"}}},
  {"id":"o3","visitId":"v1","service":{"type":{"nameMn":"БИОХИМИ"}}},
  {"id":"o4","visitId":"v9"}]})";

class LabVisitProviderTest : public test::ServerFixture {
protected:
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    ManualTimers timers;
    test::RecordingNotifier toasts;
    // Declared last and therefore destroyed first, while the clock, timers and notifier are still
    // in place.
    std::unique_ptr<LabVisitProvider> list;

    // The replies are set before the provider is built, because its construction starts the first
    // load. Each test of this fixture thus begins with one visit request already counted.
    void open() {
        stub->on("POST", kVisits, StubReply::json(kVisitPage));
        stub->on("POST", kOrders, StubReply::json(kOrderPage));
        list = std::make_unique<LabVisitProvider>();
        ASSERT_TRUE(loaded());
    }
    bool loaded() { return test::waitFor([this] { return !list->isLoading(); }, 5000) && waitForReplies(); }
    // The bodies sent, without the empty "obj" of the terms.
    std::vector<Json> bodies(const char* path) const {
        std::vector<Json> sent;
        for (const auto& r : stub->requestsTo("POST", path)) {
            Json body = Json::parse(r.body);
            for (Json& group : body["filter"])
                for (Json& term : group)
                    if (term.contains("obj") && term["obj"].is_null()) term.erase("obj");
            sent.push_back(std::move(body));
        }
        return sent;
    }
    // Moves time by less than the search delay, so calls in a row act as a burst of typing.
    void type(const QString& text) {
        list->setSearchText(text);
        timers.advance(std::chrono::milliseconds(100));
    }
};

TEST_F(LabVisitProviderTest, ABurstOfTypingSearchesOnceAndNarrowsEveryPage) {
    open();
    stub->on("POST", kPatients, StubReply::json(R"({"data":[{"id":"p1"},{"id":"p2"}],"totalCount":2})"));
    type("Б");
    type("Бо");
    type("Бол");
    // 300 ms have passed since the first letter but only 100 since the last: each keystroke starts
    // the wait anew. The next 200 ms complete it.
    EXPECT_TRUE(bodies(kPatients).empty());
    timers.advance(std::chrono::milliseconds(200));
    // Waits for the second visit request itself, since isLoading() can still be false while the
    // patient search is under way and loaded() would return too early.
    ASSERT_TRUE(test::waitFor([this] { return bodies(kVisits).size() == 2; }, 5000));
    ASSERT_TRUE(loaded());
    const auto patients = bodies(kPatients);
    ASSERT_EQ(patients.size(), 1u);
    // One request with the last text, with a group per field, whereas the period and the patients
    // share a single group in the visit filter below.
    EXPECT_EQ(patients[0]["filter"], Json::parse(R"([
      [{"key":"fullName","operation":"LI","value":"%Бол%"}],
      [{"key":"code","operation":"LI","value":"%Бол%"}],
      [{"key":"nationalityId","operation":"LI","value":"%Бол%"}],
      [{"key":"phone","operation":"LI","value":"%Бол%","obj":"contact"}]])"));
    list->onChangePage(3);
    ASSERT_TRUE(loaded());
    const auto visits = bodies(kVisits);
    ASSERT_EQ(visits.size(), 3u);
    for (std::size_t i : {1u, 2u}) {
        const Json& terms = visits[i]["filter"][0];
        ASSERT_EQ(terms.size(), 2u);
        EXPECT_EQ(terms[0]["value"], "2026-03-04 00:00:00 - 2026-03-04 23:59:59");
        EXPECT_EQ(terms[1], Json::parse(R"({"key":"patientId","operation":"EQ","value":["p1","p2"]})"));
    }
    EXPECT_EQ(visits[1]["range"], Json::parse(R"({"count":16,"page":0})"));
    EXPECT_EQ(visits[2]["range"], Json::parse(R"({"count":16,"page":3})")) << "the pager's page, the same patients";
    EXPECT_EQ(visits[0]["sort"], Json::parse(R"([{"ascending":false,"name":"dateChanged"}])"));
    const auto orders = bodies(kOrders);
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[2]["filter"][0][0], Json::parse(R"({"key":"visitId","operation":"EQ","value":["v1",""]})"));
    EXPECT_EQ(orders[2]["range"], Json::parse(R"({"count":10000,"page":0})"));
    // The visit rows join their creators; the order search joins nothing.
    EXPECT_EQ(stub->requestsTo("POST", "/main/app/entity-map").size(), visits.size());
    EXPECT_FALSE(list->isSearching());
}

TEST_F(LabVisitProviderTest, ASearchThatFindsNobodyListsNothingUntilThePeriodChanges) {
    open();
    stub->on("POST", kPatients, StubReply::json(R"({"data":[],"totalCount":0})"));
    type("zz");
    timers.advance(std::chrono::milliseconds(300));
    // Both conditions are needed: isSearching() is also false before the search has begun.
    ASSERT_TRUE(test::waitFor([this] { return !bodies(kPatients).empty() && !list->isSearching(); }, 5000));
    EXPECT_TRUE(list->visits().empty());
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "info");
    // The empty match stands, so paging sends nothing and the count of visit requests stays at 1.
    // A page change must not fall back to the unfiltered list.
    list->onChangePage(1);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(bodies(kVisits).size(), 1u) << "no visit search for nobody";
    // A new period drops the search: the text is cleared and the filter is down to the period's
    // term, so both visits return.
    list->onChangeDate(DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 2));
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(list->searchText().isEmpty());
    const auto visits = bodies(kVisits);
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[1]["filter"][0].size(), 1u);
    EXPECT_EQ(list->visits().size(), 2u);
}

TEST_F(LabVisitProviderTest, OrdersGroupByVisitThenTypeInReplyOrder) {
    open();
    ASSERT_EQ(list->visits().size(), 2u);
    const LabOrderGroups groups = list->groupsOf(list->visits()[0]);
    ASSERT_EQ(groups.size(), 2u);
    // Groups follow the first appearance of a type: o1 opens "БИОХИМИ", o2 opens "ЦУС", and o3
    // joins the first group as its second order.
    EXPECT_EQ(groups[0].first, "БИОХИМИ");
    ASSERT_EQ(groups[0].second.size(), 2u);
    EXPECT_EQ(groups[0].second[1].id, "o3");
    EXPECT_EQ(groups[1].first, "ЦУС");
    EXPECT_TRUE(list->groupsOf(list->visits()[1]).empty());
    // Orders are kept even for a visit that is not on the page, here v9.
    EXPECT_EQ(list->orderGroups().at("v9")[0].first, "") << "a missing type";
}

TEST_F(LabVisitProviderTest, FailedSearchesToastAndKeepTheList) {
    open();
    stub->on("POST", kPatients, StubReply::json(R"({"message":"down"})", 500));
    type("x");
    timers.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(test::waitFor([this] { return !list->isSearching(); }, 5000));
    EXPECT_EQ(list->visits().size(), 2u);
    // A failed patient search ends there: no visit request follows, so the listed visits stay.
    EXPECT_EQ(bodies(kVisits).size(), 1u);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    stub->on("POST", kVisits, StubReply::json(R"({"message":"no"})", 500));
    list->setSearchText({});
    list->fetch();
    ASSERT_TRUE(loaded());
    // A failed visit load behaves differently from the failed patient search above: it empties the
    // list.
    EXPECT_TRUE(list->visits().empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
}

LabMainOrder withStatus(const char* name) {
    LabMainOrder order;
    if (!name) return order;
    order.specimen.emplace();
    order.specimen->status.emplace();
    order.specimen->status->nameEn = name;
    return order;
}

TEST(LabVisitChipColour, FollowsTheRuleTable) {
    struct Case {
        std::vector<const char*> statuses;
        Argb colour;
    };
    // One cancelled order decides the colour whichever status stands beside it in these cases, and
    // pending with ordered still counts as pending. Collected with received is mixed; a missing
    // status next to "ORDERED" is mixed as well and does not pass for pending.
    const std::vector<Case> cases = {
        {{"COLLECTED", "COLLECTED"}, labVisitChip::kCollected},
        {{"COLLECTED", "RECEIVED"}, labVisitChip::kMixed},
        {{"CANCELED", "COLLECTED"}, labVisitChip::kCanceled},
        {{"CANCELED", "PENDING"}, labVisitChip::kCanceled},
        {{"PENDING", "ORDERED"}, labVisitChip::kPending},
        {{"RELEASED"}, labVisitChip::kReleased},
        {{nullptr, "ORDERED"}, labVisitChip::kMixed},
    };
    for (const Case& c : cases) {
        std::vector<LabMainOrder> orders;
        for (const char* s : c.statuses) orders.push_back(withStatus(s));
        EXPECT_EQ(LabVisitProvider::getColor(orders), c.colour) << c.statuses[0];
    }
}

} // namespace
