// The table holder over the loopback stub: pages through the filter, sorting, header searches as
// filter terms (referenced records resolved into ids first), grouping, checks, the selection, the
// inline new row and the stored settings.
#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "core/app/notification_item.h"
#include "core/app/session_repos.h"
#include "core/app/table/app_table_provider.h"
#include "core/base/delay_timer.h"
#include "core/orders/table_reference_sources.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace {

// Runs AppTableProvider against a stub server and checks both the requests it sends and the state
// it keeps. A test first shapes the shared meta with columns, filter, callbacks and perhaps a page
// source, then calls open, because the holder reads stored settings and asks for its first page
// during construction. After that, fetched waits for a page load by the total number of requests,
// and searched steps the manual clock over the header-search delay. The settings tests build on
// the same fixture and read the outcome from meta, which the holder changes in place.
constexpr const char* kTableSearch = "/notification/notification/search";
constexpr const char* kPatientSearch = "/main/patient/search";
// Two rows, yet the totals say 12 rows on 6 pages, so a check of the totals shows that they come
// from the reply and are not counted from the rows.
constexpr const char* kTwoRows =
    R"({"data":[{"id":"n1","title":"First","status":"READ"},{"id":"n2","title":"Second"}],"totalCount":12,"totalPage":6})";
constexpr const char* kOtherRows = R"({"data":[{"id":"n3","title":"Third"}],"totalCount":1,"totalPage":1})";

AppTableColumnMeta column(std::string key, EnumTableColumnType type = EnumTableColumnType::string) {
    AppTableColumnMeta c;
    // The label is built before the key is moved away in the next line; "title" gives
    // "title_label".
    c.label = key + "_label";
    c.key = std::move(key);
    c.type = type;
    return c;
}

// Makes a row straight from JSON, for tests that hand their rows to open instead of loading them.
TableRow mapRow(const char* json) { return TableRow(Json::parse(json)); }

// Filter terms as a filter writes them: a term without an object carries "obj": null.
Json terms(const char* text) {
    Json json = Json::parse(text);
    // A term that names its own obj keeps it; objects without a "key" are left alone.
    const auto mark = [](Json& term) {
        if (term.is_object() && term.contains("key") && !term.contains("obj")) term["obj"] = nullptr;
    };
    for (auto& entry : json) {
        // Takes both shapes: a list of groups, as in a whole filter, and a plain list of terms, as
        // in one group.
        if (entry.is_array()) {
            for (auto& term : entry) mark(term);
        } else {
            mark(entry);
        }
    }
    return json;
}

std::vector<std::string> idsOf(const TableRows& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.idText());
    return ids;
}

// Shares the set-up of the table tests. meta is held jointly with the holder, so a test can read
// from it what the holder changed. meta and timers are declared before holder and therefore
// outlive it when the fixture is destroyed.
class AppTableProviderTest : public test::ServerFixture {
protected:
    std::shared_ptr<AppTableMeta> meta = std::make_shared<AppTableMeta>();
    ManualTimers timers;  // the header-search delay runs on stepped time
    std::unique_ptr<AppTableProvider> holder;
    int notified = 0;

    void SetUp() override {
        ServerFixture::SetUp();
        // The number beside each column identifies it in the stored settings; the order of the
        // list is the order on screen.
        meta->columns = {{1, column("title")}, {2, column("status", EnumTableColumnType::status)}};
    }
    void fetchFromServer() {
        // Has to be called before open, since the constructor already asks for the first page.
        // Without it the holder works on the rows passed to open and sends no page request. The
        // filter is taken by value, so a running request does not share it with the holder.
        meta->fetch = pageSource([](BaseFilter f) { return NotificationRepoImpl::instance().searchNotifications(f); });
    }
    void open(TableRows rows = {}) {
        // Opening again destroys the previous holder, with its selection and checks, but notified
        // keeps counting; that is why tests remember its value before a step. The signal is
        // connected after construction, so notifications from the constructor itself are not
        // counted.
        holder = std::make_unique<AppTableProvider>(meta, std::move(rows), repositoryReferenceSources());
        QObject::connect(holder.get(), &AppTableProvider::changed, [this] { ++notified; });
    }
    // The bodies of the table's page requests, as JSON.
    std::vector<Json> tableBodies() const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", kTableSearch)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    bool fetched(std::size_t requests) {
        // The number is the total of page requests since the test began, not the new ones, so
        // successive steps pass 1, 2, 3. Waiting for the loading state as well makes sure the
        // reply has been applied.
        return his::test::waitFor(
            [&] { return stub->requestsTo("POST", kTableSearch).size() == requests && !holder->isLoading(); }, 5000) &&
               waitForReplies();
    }
    // Header searches apply kSearchDelay after the last change and not before.
    bool searched() {
        const std::size_t before = stub->requestCount();
        // Stops one millisecond short of the delay. The search must still be pending then and
        // nothing may have been sent.
        timers.advance(AppTableProvider::kSearchDelay - std::chrono::milliseconds(1));
        // Lets events that are already due run, so a search that fired too early would be noticed
        // by the two checks below.
        QCoreApplication::processEvents();
        EXPECT_TRUE(holder->isSearchPending());
        EXPECT_EQ(stub->requestCount(), before);
        timers.advance(std::chrono::milliseconds(1));
        // The waits follow the order of the work: the pending search ends once the referenced
        // records are resolved, and the page load it starts comes last.
        return his::test::waitFor([&] { return !holder->isSearchPending(); }, 5000) && waitForReplies() &&
               his::test::waitFor([&] { return !holder->isLoading(); }, 5000);
    }
    // The terms of the filter's first group.
    Json firstGroup() const {
        const Json filter = holder->filter().toJson();
        // An empty filter has no group to index, so it is answered with an empty list.
        return filter["filter"].empty() ? Json::array() : filter["filter"][0];
    }
};

TEST_F(AppTableProviderTest, TheFirstPageIsAskedOnTheScreensFilterAndFillsRowsAndTotals) {
    stub->on("POST", kTableSearch, StubReply::json(kTwoRows));
    fetchFromServer();
    meta->itemCount = 20;
    meta->filter = std::make_shared<BaseFilter>();
    meta->filter->setFilterAnd("status", "EQ", "READ");
    // Of this range only the page survives: the request below asks for page 2 but with count 20,
    // taken from itemCount and not the 100 given here.
    meta->filter->setRange(100, 2);
    open();
    // Already true without running the event loop, so a screen can show the loading state from its
    // first paint.
    EXPECT_TRUE(holder->isLoading());
    ASSERT_TRUE(fetched(1));
    EXPECT_EQ(tableBodies()[0]["filter"], terms(R"([[{"key":"status","operation":"EQ","value":"READ"}]])"));
    EXPECT_EQ(tableBodies()[0]["range"], Json::parse(R"({"count":20,"page":2})"));
    EXPECT_EQ(tableBodies()[0]["sort"], Json::array());
    EXPECT_EQ(holder->page(), 2);
    EXPECT_EQ(idsOf(holder->rows()), (std::vector<std::string>{"n1", "n2"}));
    // The page source keeps the typed record inside the row, so a caller can get the
    // NotificationItem back and not just its JSON.
    EXPECT_NE(holder->rows()[0].as<NotificationItem>(), nullptr);
    EXPECT_EQ(holder->totalCount(), 12);
    EXPECT_EQ(holder->totalPage(), 6);
    // The addresses are compared, not the contents: the holder works on the very object the screen
    // supplied, so its changes are visible there.
    EXPECT_EQ(&holder->filter(), meta->filter.get());  // the screen's own filter object
    EXPECT_GE(notified, 1);
}

// Pages are counted from 0. A page change keeps the page size, while a new page size goes back to
// page 0, since the old page number would point at other rows.
TEST_F(AppTableProviderTest, PagingAndPageSizeAskForThatPage) {
    stub->on("POST", kTableSearch, StubReply::json(kTwoRows));
    fetchFromServer();
    open();
    ASSERT_TRUE(fetched(1));
    holder->onChangePage(3);
    ASSERT_TRUE(fetched(2));
    holder->onChangeItemCount(50);
    ASSERT_TRUE(fetched(3));
    const auto bodies = tableBodies();
    EXPECT_EQ(bodies[0]["range"], Json::parse(R"({"count":10,"page":0})"));
    EXPECT_EQ(bodies[1]["range"], Json::parse(R"({"count":10,"page":3})"));
    EXPECT_EQ(bodies[2]["range"], Json::parse(R"({"count":50,"page":0})"));
    // The chosen size is written to meta, which is also where saveTableConfig takes it from.
    EXPECT_EQ(meta->itemCount, 50);
    EXPECT_EQ(holder->page(), 0);
}

TEST_F(AppTableProviderTest, SortingSendsTheFieldAfterTheSlashFromTheFirstPage) {
    stub->on("POST", kTableSearch, StubReply::json(kTwoRows));
    fetchFromServer();
    std::vector<Json> told;
    meta->onFilterChanged = [&](const BaseFilter& f) { told.push_back(f.toJson()); };
    open();
    ASSERT_TRUE(fetched(1));
    // Moves away from the first page so that the return to page 0 caused by sorting becomes
    // visible.
    holder->onChangePage(2);
    ASSERT_TRUE(fetched(2));
    holder->onChangeSort("patient/fullName", true);
    ASSERT_TRUE(fetched(3));
    holder->onChangeSort("title", false);
    ASSERT_TRUE(fetched(4));
    const auto bodies = tableBodies();
    // For "patient/fullName" the part before the slash is dropped and "fullName" is sent as the
    // sort name. The second sort replaces the first one and is not added to it.
    EXPECT_EQ(bodies[2]["sort"], Json::parse(R"([{"ascending":true,"name":"fullName"}])"));
    EXPECT_EQ(bodies[2]["range"]["page"], 0);
    EXPECT_EQ(bodies[3]["sort"], Json::parse(R"([{"ascending":false,"name":"title"}])"));
    // Four page requests but two calls: the callback hears of the sorts, not of the first load or
    // the page change.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1]["sort"], bodies[3]["sort"]);
}

TEST_F(AppTableProviderTest, TheLatestFetchWinsAndLoadingLastsUntilItsReply) {
    // The first page answers late, after the second page's reply.
    stub->on("POST", kTableSearch, [](const test::RecordedRequest& r) {
        // The delay hangs on the page in the request and not on a counter, because the two
        // requests are sent back to back and could reach the stub in either order.
        const bool first = Json::parse(r.body)["range"]["page"] == 0;
        StubReply reply = StubReply::json(first ? kTwoRows : kOtherRows);
        if (first) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    fetchFromServer();
    open();
    // Sent while the first page is still under way; there is deliberately no wait between the two.
    holder->onChangePage(1);
    // Loading ends with the reply for page 1, although the reply for page 0 is still held back.
    ASSERT_TRUE(his::test::waitFor([&] { return !holder->isLoading(); }, 5000));
    EXPECT_EQ(idsOf(holder->rows()), (std::vector<std::string>{"n3"}));
    // The late reply for page 0 has arrived after this line. The checks that follow show that it
    // neither replaced the rows nor the total, nor changed the loading state.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("POST", kTableSearch).size(), 2u);
    EXPECT_EQ(idsOf(holder->rows()), (std::vector<std::string>{"n3"}));
    EXPECT_EQ(holder->totalCount(), 1);
    EXPECT_FALSE(holder->isLoading());
}

TEST_F(AppTableProviderTest, AFailedOrUnreadablePageKeepsTheRowsAndShowsNothing) {
    // Created before the requests so that it can catch a toast from any of them.
    test::RecordingNotifier toasts;
    stub->on("POST", kTableSearch, StubReply::json(kTwoRows));
    fetchFromServer();
    open();
    ASSERT_TRUE(fetched(1));
    struct Failure {
        const char* reply;
        int status;
    };
    // Two ways to fail: an error status, and a status of 200 whose "data" is not a list and so
    // cannot be read as a page.
    for (const Failure failure : {Failure{R"({"message":"down"})", 500}, Failure{R"({"data":"not a list"})", 200}}) {
        SCOPED_TRACE(failure.reply);
        // Remembered per pass because fetched expects a running total and the loop adds one
        // request each time.
        const std::size_t sent = stub->requestsTo("POST", kTableSearch).size();
        stub->on("POST", kTableSearch, StubReply::json(failure.reply, failure.status));
        holder->onChangePage(1);
        ASSERT_TRUE(fetched(sent + 1));
        EXPECT_EQ(idsOf(holder->rows()), (std::vector<std::string>{"n1", "n2"}));
        EXPECT_EQ(holder->totalCount(), 12);
    }
    // A failed page load stays silent, unlike a failed search for referenced records, which shows
    // an error toast.
    EXPECT_TRUE(toasts.entries.empty());
}

// Rows that do not read cost only themselves: the table shows the others and its load tells the
// count in one warning toast; the next load that reads whole tells nothing.
TEST_F(AppTableProviderTest, RowsThatDoNotReadAreLeftOutAndToldOncePerLoad) {
    test::RecordingNotifier toasts;
    // Item 1 has a number for its title and item 2 is not an object, so two of the four are left
    // out and n1 and n4 remain.
    stub->on("POST", kTableSearch,
             StubReply::json(R"({"data":[{"id":"n1","title":"First"},{"id":"n2","title":5},7,{"id":"n4","title":"Fourth"}],)"
                             R"("totalCount":4,"totalPage":1})"));
    fetchFromServer();
    open();
    ASSERT_TRUE(fetched(1));
    EXPECT_EQ(idsOf(holder->rows()), (std::vector<std::string>{"n1", "n4"}));
    // The total stays the server's 4; it is not lowered by the two rows left out.
    EXPECT_EQ(holder->totalCount(), 4);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "warning");
    EXPECT_EQ(toasts.entries[0].description, translatePlural("Rows_not_read", 2));
    // Items are numbered from 0 by their place in the reply, counting the readable ones too.
    EXPECT_TRUE(printedError("Page item 1 left out: "));
    EXPECT_TRUE(printedError("Page item 2 left out: "));

    stub->on("POST", kTableSearch, StubReply::json(kTwoRows));
    holder->onChangePage(1);
    ASSERT_TRUE(fetched(2));
    EXPECT_EQ(idsOf(holder->rows()), (std::vector<std::string>{"n1", "n2"}));
    // Still the one toast from the first load, so the count of unread rows is not carried over to
    // the next load.
    EXPECT_EQ(toasts.entries.size(), 1u);
}

TEST_F(AppTableProviderTest, AReplyToAClosedTableChangesNothing) {
    stub->on("POST", kTableSearch, [](const test::RecordedRequest&) {
        StubReply reply = StubReply::json(kTwoRows);
        reply.delay = std::chrono::milliseconds(200);
        return reply;
    });
    fetchFromServer();
    open();
    // The request must be at the stub before the holder goes; otherwise the test could pass
    // without a reply ever being due.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestCount() == 1; }, 5000));
    // Destroys the holder while its fetch is waiting. The delayed reply must then find nothing to
    // write to and send no signal.
    holder.reset();
    const int before = notified;
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(notified, before);
}

// Changes made within the delay are gathered and lead to one request. "li" puts the value between
// percent signs, the other operations pass it as it is. A key such as "visit/status" is split into
// obj "visit" and key "status", and an explicit searchObj and searchKey take precedence over the
// key.
TEST_F(AppTableProviderTest, HeaderSearchesBecomeFilterTermsAndEachColumnKeepsItsOwn) {
    stub->on("POST", kTableSearch, StubReply::json(kTwoRows));
    fetchFromServer();
    meta->filter = std::make_shared<BaseFilter>();
    meta->filter->setFilterAnd("type", "EQ", "OPD");  // a term the screen fixed
    std::vector<Json> told;
    meta->onFilterChanged = [&](const BaseFilter& f) { told.push_back(f.toJson()); };
    open();
    ASSERT_TRUE(fetched(1));
    // Leaves the first page so that the later check of page 0 shows that a search starts again
    // from the beginning.
    holder->onChangePage(4);
    ASSERT_TRUE(fetched(2));
    struct Change {
        std::string key, value, operation;
        std::optional<std::string> searchObj, searchKey;
    };
    const Change changes[] = {
        {"title", "Bat", "li"},
        {"code", "A-1", "eq"},
        {"status", "DONE", "neq"},
        {"total", "10", "gr"},
        {"price", "20", "le"},
        {"count", "3", "egr"},
        {"weight", "4", "ele"},
        {"visit/status", "Open", "li"},
        {"order/x", "NEW", "eq", "orderDetail", "orderStatus"},
        {"title", "Bold", "li"},  // the same column again: only its latest change counts
    };
    // No events run between these calls, so all ten changes fall into the same delay.
    for (const auto& c : changes)
        holder->onChangeFilter(c.key, QString::fromStdString(c.value), c.operation, c.searchObj, c.searchKey);
    ASSERT_TRUE(searched());
    // The first load, the page change and the search make three; the ten changes cost a single
    // request.
    ASSERT_EQ(stub->requestsTo("POST", kTableSearch).size(), 3u);
    const Json expected = terms(R"([
        {"key":"type","operation":"EQ","value":"OPD"},
        {"key":"title","operation":"li","value":"%Bold%"},
        {"key":"code","operation":"eq","value":"A-1"},
        {"key":"status","operation":"neq","value":"DONE"},
        {"key":"total","operation":"gr","value":"10"},
        {"key":"price","operation":"le","value":"20"},
        {"key":"count","operation":"egr","value":"3"},
        {"key":"weight","operation":"ele","value":"4"},
        {"key":"status","operation":"li","value":"%Open%","obj":"visit"},
        {"key":"orderStatus","operation":"eq","value":"NEW","obj":"orderDetail"}])");
    // The second change to title took the place of the first, so "%Bold%" stands where the column
    // was first entered and "%Bat%" is gone. The screen's own term on type stays in front.
    EXPECT_EQ(firstGroup(), expected);
    EXPECT_EQ(tableBodies()[2]["filter"][0], expected);
    EXPECT_EQ(tableBodies()[2]["range"]["page"], 0);
    // The callback is likewise called once for the whole batch, not once per column.
    ASSERT_EQ(told.size(), 1u);

    // Clearing a column or changing its operation removes its own term alone.
    holder->onChangeFilter("status", "", "neq");
    // The new operation does not edit the old term in place: the "eq" term is removed and the "li"
    // term is added at the end.
    holder->onChangeFilter("code", "A-2", "li");
    ASSERT_TRUE(searched());
    Json after = expected;
    // Index 3 is erased before index 2, because erasing the lower one first would shift the other.
    // They are the terms for status and code.
    after.erase(3);
    after.erase(2);
    after.push_back(terms(R"([{"key":"code","operation":"li","value":"%A-2%"}])")[0]);
    EXPECT_EQ(firstGroup(), after);
    EXPECT_EQ(stub->requestsTo("POST", kTableSearch).size(), 4u);
}

TEST_F(AppTableProviderTest, ReferencedRecordsAreSearchedAndBecomeIdTerms) {
    stub->on("POST", kTableSearch, StubReply::json(kTwoRows));
    stub->on("POST", kPatientSearch, StubReply::json(R"({"data":[{"id":"p1"},{"id":"p2"}],"totalCount":2})"));
    stub->on("POST", "/main/practitioner/search", StubReply::json(R"({"data":[{"id":"d1"}]})"));
    stub->on("POST", "/main/service/search", StubReply::json(R"({"data":[{"id":"s1"}]})"));
    stub->on("POST", "/elastic/general/search-general", StubReply::json(R"({"data":[{"id":"l1"}]})"));
    // Speciality and organization are searched on the same path, so the stub tells them apart by
    // the value. It already arrives in lower case, "cardio" for "Cardio".
    stub->on("POST", "/elastic/organization/search", [](const test::RecordedRequest& r) {
        return StubReply::json(Json::parse(r.body)["filter"][0][0]["value"] == "cardio" ? R"({"data":[{"id":"sp1"}]})"
                                                                                        : R"({"data":[{"id":"o1"}]})");
    });
    fetchFromServer();
    open();
    ASSERT_TRUE(fetched(1));
    // Mixed-case Cyrillic shows that lower-casing covers more than ASCII: "БоЛд" is searched as
    // "%болд%".
    holder->onChangeFilter("patient/fullName", QString::fromUtf8("БоЛд"), "li");
    // Searches the code and not the name, yet the result is the same kind of term on
    // practitionerId.
    holder->onChangeFilter("practitioner/code", "Dr", "li", std::nullopt, std::nullopt);
    holder->onChangeFilter("service/name", "XRay", "li");
    holder->onChangeFilter("location/name", "Ward A", "li");
    holder->onChangeFilter("speciality/name", "Cardio", "li");
    holder->onChangeFilter("organization/name", "Branch", "li");
    ASSERT_TRUE(searched());
    const auto searchOf = [&](const char* path) {
        // Returns the body of the latest request, or a null value when none was sent, so that a
        // missing search shows up as a failed comparison instead of a crash.
        const auto sent = stub->requestsTo("POST", path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    };
    EXPECT_EQ(searchOf(kPatientSearch)["filter"], terms(R"([[{"key":"fullName","operation":"li","value":"%болд%"}]])"));
    // At most 100 matching records are asked for, whatever page size the table uses.
    EXPECT_EQ(searchOf(kPatientSearch)["range"], Json::parse(R"({"count":100,"page":0})"));
    EXPECT_EQ(searchOf("/main/practitioner/search")["filter"][0],
              terms(R"([{"key":"code","operation":"li","value":"%dr%"}])"));
    // Patient and practitioner values are sent between percent signs, while service, location,
    // speciality and organization send the bare lower-cased text.
    EXPECT_EQ(searchOf("/main/service/search")["filter"][0], terms(R"([{"key":"name","operation":"li","value":"xray"}])"));
    EXPECT_EQ(searchOf("/elastic/general/search-general")["filter"][0],
              terms(R"([{"key":"name","operation":"li","value":"ward a"}])"));
    EXPECT_EQ(stub->requestsTo("POST", "/elastic/organization/search").size(), 2u);
    // Each referenced column yields two terms with the same ids, one without an obj and one with
    // the record's name as obj. Six columns therefore give 6 * 2 = 12 terms, and the text that was
    // typed is not among them.
    EXPECT_EQ(firstGroup(), terms(R"([
        {"key":"patientId","operation":"EQ","value":["p1","p2"]},
        {"key":"patientId","operation":"EQ","value":["p1","p2"],"obj":"patient"},
        {"key":"practitionerId","operation":"EQ","value":["d1"]},
        {"key":"practitionerId","operation":"EQ","value":["d1"],"obj":"practitioner"},
        {"key":"serviceId","operation":"EQ","value":["s1"]},
        {"key":"serviceId","operation":"EQ","value":["s1"],"obj":"service"},
        {"key":"locationId","operation":"EQ","value":["l1"]},
        {"key":"locationId","operation":"EQ","value":["l1"],"obj":"location"},
        {"key":"specialityId","operation":"EQ","value":["sp1"]},
        {"key":"specialityId","operation":"EQ","value":["sp1"],"obj":"speciality"},
        {"key":"organizationId","operation":"EQ","value":["o1"]},
        {"key":"organizationId","operation":"EQ","value":["o1"],"obj":"organization"}])"));
    // The page is requested once, after all six searches have ended; the first load is the other
    // request.
    ASSERT_EQ(stub->requestsTo("POST", kTableSearch).size(), 2u);
    EXPECT_EQ(tableBodies()[1]["filter"][0], firstGroup());

    // Clearing a referenced column removes its id terms, whichever field it searched.
    holder->onChangeFilter("patient/fullName", "", "li");
    holder->onChangeFilter("practitioner/code", "", "li");
    ASSERT_TRUE(searched());
    // Two cleared columns take two terms each: 12 - 4 = 8, which leaves serviceId in front.
    EXPECT_EQ(firstGroup().size(), 8u);
    EXPECT_EQ(firstGroup()[0]["key"], "serviceId");
    // Clearing a column needs no lookup, so no further patient search was sent.
    EXPECT_EQ(stub->requestsTo("POST", kPatientSearch).size(), 1u);
}

// With no ids there is nothing to ask the table's server for. The holder empties rows and total by
// itself and sends no page request until the search is cleared.
TEST_F(AppTableProviderTest, AReferenceSearchThatFindsNobodyShowsNoRows) {
    stub->on("POST", kTableSearch, StubReply::json(kTwoRows));
    stub->on("POST", kPatientSearch, StubReply::json(R"({"data":[],"totalCount":0})"));
    fetchFromServer();
    open();
    ASSERT_TRUE(fetched(1));
    holder->onChangeFilter("patient/fullName", "nobody", "li");
    ASSERT_TRUE(searched());
    EXPECT_TRUE(holder->rows().empty());
    EXPECT_EQ(holder->totalCount(), 0);
    // Sorting would normally load the page again; here it must end its loading state without a
    // request.
    holder->onChangeSort("title", true);  // still nobody to show
    ASSERT_TRUE(his::test::waitFor([&] { return !holder->isLoading(); }, 5000));
    EXPECT_EQ(stub->requestsTo("POST", kTableSearch).size(), 1u);
    EXPECT_TRUE(holder->rows().empty());
    holder->onChangeFilter("patient/fullName", "", "li");
    ASSERT_TRUE(searched());
    ASSERT_TRUE(fetched(2));
    EXPECT_EQ(idsOf(holder->rows()), (std::vector<std::string>{"n1", "n2"}));
    // The filter is empty again, so nothing of the fruitless search was left behind in it.
    EXPECT_EQ(tableBodies()[1]["filter"], Json::array());
}

TEST_F(AppTableProviderTest, AFailedReferenceSearchIsReportedAndKeepsRowsAndEarlierIds) {
    test::RecordingNotifier toasts;
    stub->on("POST", kTableSearch, StubReply::json(kTwoRows));
    stub->on("POST", kPatientSearch, StubReply::json(R"({"data":[{"id":"p1"}]})"));
    fetchFromServer();
    open();
    ASSERT_TRUE(fetched(1));
    // A search that succeeds first, so that the filter holds p1 before the next one fails.
    holder->onChangeFilter("patient/fullName", "Bat", "li");
    ASSERT_TRUE(searched());
    ASSERT_TRUE(fetched(2));
    stub->on("POST", kPatientSearch, StubReply::json(R"({"message":"Search is down"})", 500));
    holder->onChangeFilter("patient/fullName", "Bold", "li");
    ASSERT_TRUE(searched());
    // No page was requested after the failure. The table goes on showing the rows that belong to
    // the earlier ids, and its filter still holds them.
    EXPECT_EQ(stub->requestsTo("POST", kTableSearch).size(), 2u);
    EXPECT_EQ(idsOf(holder->rows()), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(firstGroup()[0]["value"], Json::parse(R"(["p1"])"));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    // The text is the message from the server's reply, passed on to the user unchanged.
    EXPECT_EQ(toasts.entries[0].description, "Search is down");
}

TEST_F(AppTableProviderTest, RowsGroupByAColumnValueWithTheirKinds) {
    // Rows 2 and 5 hold 5 and 5.0, which compare equal and share a group, while the text "5" in
    // row 6 gets its own. Row 3 has no status. Seven rows thus make five groups.
    open({mapRow(R"({"id":"1","status":"A"})"), mapRow(R"({"id":"2","status":5})"), mapRow(R"({"id":"3"})"),
          mapRow(R"({"id":"4","status":"A"})"), mapRow(R"({"id":"5","status":5.0})"),
          mapRow(R"({"id":"6","status":"5"})"), mapRow(R"({"id":"7","status":true})")});
    const DropdownItem byStatus("Status", QStringLiteral("status"));
    // The last argument tells who asks: true is a pick from the menu, which switches the grouping
    // off when that column is already in use; false applies it without switching.
    holder->onChangeGroupBy(byStatus, holder->rows(), true);
    EXPECT_EQ(holder->groupBy(), std::optional<QString>("Status"));
    const auto& groups = holder->groupedRows();
    // The groups stand in the order in which their values first appear in the rows.
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].value, "A");
    EXPECT_EQ(idsOf(groups[0].rows), (std::vector<std::string>{"1", "4"}));
    EXPECT_EQ(groups[1].value, 5);
    EXPECT_EQ(idsOf(groups[1].rows), (std::vector<std::string>{"2", "5"}));
    EXPECT_EQ(groups[2].value, "No value");  // the translation of "Null"
    EXPECT_EQ(groups[3].value, "5");
    EXPECT_EQ(groups[4].value, true);
    // The same column again, but not from the menu, so the grouping stays on.
    holder->onChangeGroupBy(byStatus, holder->rows(), false);  // the description's own grouping
    EXPECT_EQ(holder->groupedRows().size(), 5u);
    holder->onChangeGroupBy(byStatus, holder->rows(), true);  // picked again from the menu
    EXPECT_FALSE(holder->groupBy());
    EXPECT_TRUE(holder->groupedRows().empty());
}

TEST_F(AppTableProviderTest, GroupableColumnsAndColumnValues) {
    meta->columns = {{1, column("title")}, {2, column("when", EnumTableColumnType::date)},
                     {3, column("status", EnumTableColumnType::status)}, {4, column("state", EnumTableColumnType::statusText)},
                     {5, column("patient/fullName")}};
    // A hidden column remains available for grouping; the date column is the one left out below.
    meta->columns[4].column.show = false;
    open({mapRow(R"({"title":"a","patient":{"fullName":"Bat"}})"), mapRow(R"({"when":"2024-05-01"})")});
    std::vector<QString> keys;
    for (const auto& item : holder->columns()) keys.push_back(item.value.value_or(""));
    EXPECT_EQ(keys, (std::vector<QString>{"title", "status", "state", "patient/fullName"}));
    EXPECT_EQ(holder->columns()[0].label, "title_label");
    // The result has one value per row. A row without the field contributes 0 under the plain key
    // "title" and an empty text under "patient/fullName".
    EXPECT_EQ(holder->getColumnDataByKey("title"), (std::vector<Json>{"a", 0}));
    EXPECT_EQ(holder->getColumnDataByKey("patient/fullName"), (std::vector<Json>{"Bat", ""}));
}

TEST_F(AppTableProviderTest, ChecksFollowTheRowsIdsAcrossPages) {
    stub->on("POST", kTableSearch, StubReply::json(kTwoRows));
    fetchFromServer();
    std::vector<std::vector<std::string>> told;
    meta->onChangeChecked = [&](const TableRows& rows) { told.push_back(idsOf(rows)); };
    open();
    ASSERT_TRUE(fetched(1));
    // A copy, because the next load replaces the holder's rows.
    const TableRow first = holder->rows()[0];
    holder->onChangeCheckedRow(first);
    EXPECT_EQ(holder->checkedIds(), (std::vector<std::string>{"n1"}));
    EXPECT_TRUE(holder->isChecked(first));
    holder->onChangePage(0);  // the same records come again as new rows
    ASSERT_TRUE(fetched(2));
    // Rows are not equal merely because their records are: the reloaded n1 differs from the copy.
    // Checks therefore have to go by id, or they would be lost with each load.
    ASSERT_FALSE(holder->rows()[0] == first);
    EXPECT_TRUE(holder->isChecked(holder->rows()[0]));
    // With one of two rows checked this completes the set and does not clear it; clearing happens
    // when the rows are all checked already.
    holder->onChangeCheckAll();
    EXPECT_EQ(holder->checkedIds(), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_TRUE(holder->isAllChecked());
    holder->onChangeCheckedRow(holder->rows()[0]);
    EXPECT_EQ(holder->checkedIds(), (std::vector<std::string>{"n2"}));
    // First from one checked row to both, then from both to none.
    holder->onChangeCheckAll();
    holder->onChangeCheckAll();
    EXPECT_TRUE(holder->checkedIds().empty());
    // Each change passes on the complete list of checked rows, not the difference. The reload in
    // between made no call.
    EXPECT_EQ(told, (std::vector<std::vector<std::string>>{{"n1"}, {"n1", "n2"}, {"n2"}, {"n1", "n2"}, {}}));
}

// With no rows nothing is unchecked, so the answer is true. Toggling then has nothing to add, and
// an arrow key neither selects nor notifies.
TEST_F(AppTableProviderTest, AnEmptyTableIsAllChecked) {
    open();
    EXPECT_TRUE(holder->isAllChecked());
    holder->onChangeCheckAll();
    EXPECT_TRUE(holder->checkedIds().empty());
    const int before = notified;
    holder->onPressArrow(true);
    EXPECT_EQ(notified, before);
}

TEST_F(AppTableProviderTest, ArrowKeysAndTapsMoveTheSelection) {
    const TableRows rows = {mapRow(R"({"id":"a"})"), mapRow(R"({"id":"b"})"), mapRow(R"({"id":"c"})")};
    // It has the same id as the first row but is a separate row object, which is how the test
    // plays a selected row that has left the table.
    const TableRow elsewhere = mapRow(R"({"id":"a"})");
    struct Case {
        std::optional<int> selected;  // -1: a row no longer in the table
        bool down;
        std::optional<int> after;
    };
    // Without a selection, down starts at the first row and up at the last. The ends hold and do
    // not wrap around: down on index 2 stays at 2. From a row no longer present, down goes to the
    // first row and up leaves the selection alone.
    const Case cases[] = {
        {std::nullopt, true, 0}, {std::nullopt, false, 2}, {0, true, 1}, {2, true, 2},
        {1, false, 0},           {0, false, 0},            {-1, true, 0}, {-1, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected.value_or(99) << (c.down ? " down" : " up"));
        // A new holder for every case, so no selection is carried over from the one before.
        open(rows);
        if (c.selected) holder->onChangeSelectedRow(*c.selected < 0 ? elsewhere : rows[std::size_t(*c.selected)]);
        const int before = notified;
        holder->onPressArrow(c.down);
        // Notifies once even when the selection stays where it was, as at either end of the table.
        EXPECT_EQ(notified, before + 1);
        const TableRow expected = *c.after < 0 ? elsewhere : rows[std::size_t(*c.after)];
        EXPECT_TRUE(holder->selectedRow() == expected);
    }
    holder->onChangeSelectedRow(rows[1]);
    // Choosing the selected row a second time clears the selection.
    holder->onChangeSelectedRow(rows[1]);
    EXPECT_FALSE(holder->selectedRow());
}

TEST_F(AppTableProviderTest, TheInlineNewRowIsValidatedSavedAndCleared) {
    meta->columns = {{1, column("code")}, {2, column("patient/fullName")}, {3, column("note")}};
    meta->columns[0].column.required = true;
    meta->columns[1].column.required = true;
    std::vector<Json> created;
    meta->onCreate = [&](const Json& values) { created.push_back(values); };
    open();
    const TableRow templateRow = mapRow(R"({"code":""})");
    // One new row can be open at a time: the second call is ignored and does not replace the first
    // row.
    holder->addNewRow(templateRow);
    holder->addNewRow(mapRow("{}"));
    ASSERT_EQ(holder->addingRows().size(), 1u);
    EXPECT_TRUE(holder->addingRows()[0] == templateRow);
    struct Case {
        const char* values;
        bool valid;
    };
    // Both required columns need a value: a missing key, null and an empty text do not count,
    // while the number 7 does. The column note is not required and may be absent.
    const Case cases[] = {
        {R"({})", false},
        {R"({"code":"C1"})", false},
        {R"({"code":"C1","patient":{"fullName":"Bat"}})", false},  // the key is read as written
        {R"({"code":"","patient/fullName":"Bat"})", false},
        {R"({"code":null,"patient/fullName":"Bat"})", false},
        {R"({"code":7,"patient/fullName":"Bat"})", true},
        {R"({"code":"C1","patient/fullName":"Bat"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        holder->onChangeAddingData(Json::parse(c.values));
        EXPECT_EQ(holder->validate(), c.valid);
    }
    // The new values replace the earlier ones and are not merged into them; otherwise the name
    // from the last case would still be there and this would be valid.
    holder->onChangeAddingData(Json::parse(R"({"code":"C1"})"));
    holder->saveData();  // not valid: stays open, nothing created
    EXPECT_EQ(holder->addingRows().size(), 1u);
    EXPECT_TRUE(created.empty());
    holder->onChangeAddingData(Json::parse(R"({"code":"C1","patient/fullName":"Bat"})"));
    holder->saveData();
    ASSERT_EQ(created.size(), 1u);
    // Saving adds "id" with 0 to the values handed to onCreate.
    EXPECT_EQ(created[0], Json::parse(R"({"code":"C1","patient/fullName":"Bat","id":0})"));
    EXPECT_TRUE(holder->addingRows().empty());
    EXPECT_EQ(holder->addingData(), Json::object());

    holder->addNewRow(templateRow);
    holder->onChangeAddingData(Json::parse(R"({"code":"C2","patient/fullName":"Dorj"})"));
    holder->clearData();  // cancelled: its values go with it
    EXPECT_TRUE(holder->addingRows().empty());
    EXPECT_EQ(holder->addingData(), Json::object());
    // Opened again after a cancel, the row has no values, so saving is refused and the count of
    // created records stays at 1.
    holder->addNewRow(templateRow);
    holder->saveData();
    EXPECT_EQ(created.size(), 1u);
}

// Adds a table key, under which the holder keeps its settings in the preferences as "TABLE-"
// followed by the key. Stored text must be in place before open, because it is read during
// construction.
class AppTableSettingsTest : public AppTableProviderTest {
protected:
    static constexpr const char* kKey = "lab_tube_table";
    void SetUp() override {
        AppTableProviderTest::SetUp();
        describe();
    }
    // Kept apart from SetUp so that a test can put the original description on a new meta and open
    // the table a second time. It fills whatever object meta points to at that moment.
    void describe() {
        meta->tableKey = kKey;
        AppTableColumnMeta code = column("code");
        code.required = true;
        AppTableColumnMeta name = column("name");
        name.width = 120;
        meta->columns = {{1, code}, {2, name}, {3, column("status", EnumTableColumnType::status)}};
        // An empty list and not an absent one, so that a test can add a rule to it directly.
        meta->conditions = std::vector<AppTableRowColorCondition>{};
    }
    // The assertion inside returns from this helper alone; a test goes on after a failed write,
    // though it is marked as failed.
    void store(const std::string& text) { ASSERT_TRUE(prefs().set(std::string("TABLE-") + kKey, text)); }
    std::vector<int> order() const {
        std::vector<int> numbers;
        for (const auto& entry : meta->columns) numbers.push_back(entry.number);
        return numbers;
    }
};

TEST_F(AppTableSettingsTest, StoredSettingsApplyOverTheDescription) {
    // The order of the keys under "columns" is the order of the columns on screen, here 3, 1, 2.
    // Number 9 is unknown to the description and is dropped.
    store(R"({"itemCount":50,"rowHeight":40.0,"conditions":[{"key":"status","value":"DONE","selectedColor":4283215696,"operation":"eq","label":"Done"}],
        "columns":{"3":{"key":"old","label":"Old","width":90.0,"required":false,"show":false},
                   "9":{"key":"gone","label":"Gone","width":null,"required":false,"show":true},
                   "1":{"key":"code","label":"Code","width":null,"required":false,"show":true},
                   "2":{"key":"name","label":"Name","width":null,"required":false,"show":true}}})");
    stub->on("POST", kTableSearch, StubReply::json(kTwoRows));
    fetchFromServer();
    open();
    EXPECT_EQ(order(), (std::vector<int>{3, 1, 2}));
    // Column 3 is found by its number. The stored key "old" does not replace the described one,
    // and the type also stays that of the description.
    EXPECT_EQ(meta->columns[0].column.key, "status");
    EXPECT_EQ(meta->columns[0].column.type, EnumTableColumnType::status);
    EXPECT_EQ(meta->columns[0].column.width, std::optional<double>(90));
    EXPECT_FALSE(meta->columns[0].column.show);
    EXPECT_TRUE(meta->columns[1].column.required);  // "required" is stored, never applied
    // A stored null width is a setting in its own right and removes the described width of 120.
    EXPECT_FALSE(meta->columns[2].column.width);
    EXPECT_EQ(meta->itemCount, 50);
    EXPECT_EQ(meta->rowHeight, 40.0);
    ASSERT_TRUE(meta->conditions);
    ASSERT_EQ(meta->conditions->size(), 1u);
    // The colour is stored as a decimal number: 4283215696 equals 0xFF4CAF50.
    EXPECT_EQ(meta->conditions->front().selectedColor, std::optional<Argb>(0xFF4CAF50u));
    ASSERT_TRUE(fetched(1));
    // The stored page size is in force for the very first request, so settings are applied before
    // the first page is asked for.
    EXPECT_EQ(tableBodies()[0]["range"]["count"], 50);
}

// Stored settings are taken whole or not at all. The first text reads well but lacks column 3, and
// so even its itemCount of 50 and its column order are ignored.
TEST_F(AppTableSettingsTest, StoredSettingsThatDoNotFitChangeNothingAndStayStored) {
    const std::string cases[] = {
        // a column the screen gained since
        R"({"itemCount":50,"rowHeight":40.0,"conditions":null,"columns":{"2":{"key":"name","label":"Name","width":null,"required":false,"show":true},"1":{"key":"code","label":"Code","width":null,"required":false,"show":true}}})",
        // wrong types
        R"({"itemCount":50,"rowHeight":40.0,"conditions":null,"columns":{"1":{"key":"code","label":"Code","width":"wide","required":false,"show":true}}})",
        R"({"itemCount":"50","rowHeight":40.0,"conditions":null,"columns":{}})",
        "not json",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        store(text);
        // The same meta is used for each text, so anything applied from one of them would also
        // show in the passes that follow.
        open();
        EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
        // The values of an untouched description: 10 rows a page and a row height of 34.
        EXPECT_EQ(meta->itemCount, 10);
        EXPECT_EQ(meta->rowHeight, 34.0);
        EXPECT_TRUE(meta->conditions);
        // Opening the table must not overwrite or delete the text it could not use.
        EXPECT_EQ(prefs().getString(std::string("TABLE-") + kKey), std::optional<std::string>(text));
    }
}

TEST_F(AppTableSettingsTest, SavedSettingsAreStoredKeyForKeyAndReadBack) {
    open();
    AppTableRowColorCondition rule;
    rule.key = "status";
    rule.value = "DONE";
    rule.operation = "eq";  // no colour yet
    meta->conditions->push_back(rule);
    // Puts the columns in the order 3, 2, 1, so index 1 in the next line is still the column
    // "name".
    std::swap(meta->columns[0], meta->columns[2]);
    meta->columns[1].column.show = false;
    meta->itemCount = 20;
    const int before = notified;
    holder->saveTableConfig();
    EXPECT_EQ(notified, before + 1);
    const auto stored = prefs().getString(std::string("TABLE-") + kKey);
    ASSERT_TRUE(stored);
    // Compared as text and not as parsed JSON, because the order of the keys carries the column
    // order and a height must be written as 34.0.
    EXPECT_EQ(*stored,
              R"({"itemCount":20,"rowHeight":34.0,"conditions":[{"key":"status","value":"DONE","selectedColor":null,"operation":"eq","label":""}],)"
              R"("columns":{"3":{"key":"status","label":"status_label","width":null,"required":false,"show":true},)"
              R"("2":{"key":"name","label":"name_label","width":120.0,"required":false,"show":false},)"
              R"("1":{"key":"code","label":"code_label","width":null,"required":true,"show":true}}})");

    // A new table on the screen's original description takes the stored settings back.
    const Json saved = meta->toJson();
    // A separate object is needed: describing the old one again would not prove that the values
    // came from the store.
    meta = std::make_shared<AppTableMeta>();
    describe();
    open();
    EXPECT_EQ(meta->toJson(), saved);
}

TEST_F(AppTableSettingsTest, TwoColumnsOfOneKeyKeepTheirOwnSettings) {
    // The nurse's outpatient table shows two values of one key in two columns.
    meta->columns = {{14, column("primaryDiagnosisValue")}, {16, column("primaryDiagnosisValue")}, {1, column("code")}};
    open();
    // Gives the two columns different settings: a width for number 14, hidden state for number 16.
    // If settings were matched by key, one would overwrite the other.
    meta->columns[0].column.width = 90;
    meta->columns[1].column.show = false;
    holder->saveTableConfig();

    meta = std::make_shared<AppTableMeta>();
    meta->tableKey = kKey;
    meta->columns = {{14, column("primaryDiagnosisValue")}, {16, column("primaryDiagnosisValue")}, {1, column("code")}};
    // Reads the settings back onto a fresh description; the column numbers 14 and 16 tell the two
    // apart.
    open();
    ASSERT_EQ(order(), (std::vector<int>{14, 16, 1}));
    EXPECT_EQ(meta->columns[0].column.width, std::optional<double>(90));
    EXPECT_TRUE(meta->columns[0].column.show);
    EXPECT_FALSE(meta->columns[1].column.width);
    EXPECT_FALSE(meta->columns[1].column.show);
}

TEST_F(AppTableSettingsTest, WithoutATableKeyNothingIsStoredOrRead) {
    // The key is removed before open, so it is missing both when settings would be read and when
    // they would be saved.
    meta->tableKey.reset();
    open();
    const int before = notified;
    holder->saveTableConfig();
    // Saving without a key does nothing at all: listeners are not notified either, whereas a save
    // with a key notifies once.
    EXPECT_EQ(notified, before);
    EXPECT_FALSE(prefs().getString(std::string("TABLE-") + kKey));
}

} // namespace
