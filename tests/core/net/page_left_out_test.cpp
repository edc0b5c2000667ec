// One rule for every page reader: an item that does not read is left out, the page keeps the
// others and counts what it left out with the first error, and the list road tells it in one
// warning toast; a page whose frame does not read fails whole. The same on the tree road, on the
// parsed reply text and on the list road through the stub.
#include <gtest/gtest.h>

#include "core/appointment/appointment.h"
#include "core/base/json_parse.h"
#include "core/base/schema.h"
#include "core/net/crud.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

struct PageCase {
    const char* name;
    const char* reply;
    std::vector<std::string> ids;  // of the rows kept
    int leftOut = 0;
    const char* firstBad = nullptr;  // the first row left out, whose read error the page names
};

const PageCase kPageCases[] = {
    {"every row reads", R"({"totalCount":2,"data":[{"id":"a1"},{"id":"a2","status":"BOOKED"}]})", {"a1", "a2"}},
    {"a row without a required key", R"({"totalCount":3,"data":[{"id":"a1"},{"visitId":"v2"},{"id":"a3"}]})",
     {"a1", "a3"}, 1, R"({"visitId":"v2"})"},
    {"rows of the wrong kind", R"({"data":[3,{"id":"a1"},[{"id":"a2"}],"a3",null,true]})", {"a1"}, 5, "3"},
    {"a row with a wrong type in one field", R"({"data":[{"id":"a1","status":5},{"id":"a2"}]})", {"a2"}, 1,
     R"({"id":"a1","status":5})"},
    // The join leaves a key without an id alone: a record that reads the key names it.
    {"joined keys that hold no id", R"({"data":[{"id":"a1","nurseId":true},{"id":"a2","patientId":{}}]})", {"a1"}, 1,
     R"({"id":"a2","patientId":{}})"},
    {"rows under result", R"({"result":[{"id":"a1"},{"status":"BOOKED"}]})", {"a1"}, 1, R"({"status":"BOOKED"})"},
    {"a bare list", R"([{"id":"a1"},{}])", {"a1"}, 1, "{}"},
    {"no row reads", R"({"data":[{},{"id":7}]})", {}, 2, "{}"},
};

// The error text of a row read alone: what the page names as its first error.
std::string readError(const char* row) {
    const Json json = Json::parse(row);
    if (!json.is_object())
        return "ListResponse: \"data\" expected list of objects, got list holding " + jsonKindName(json);
    try {
        (void)Appointment::fromJson(json);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(reads)";
}

std::vector<std::string> idsOf(const ListResponse<Appointment>& page) {
    std::vector<std::string> ids;
    for (const auto& a : page.data) ids.push_back(a.id.value_or(""));
    return ids;
}

void expectPage(const ListResponse<Appointment>& page, const PageCase& c, const char* road) {
    SCOPED_TRACE(std::string(road) + ": " + c.name);
    EXPECT_EQ(idsOf(page), c.ids);
    EXPECT_EQ(page.leftOut.count, c.leftOut);
    EXPECT_EQ(page.leftOut.firstError, c.firstBad ? readError(c.firstBad) : std::string());
}

// A page reply as the tree road takes it: a bare list is its "data".
Json pageTree(const char* reply) {
    Json tree = parseJsonOrThrow(reply);
    if (tree.is_array()) tree = Json{{"data", tree}};
    return tree;
}

class PageLeftOutTest : public test::ServerFixture {
protected:
    RequestHelperSearch<Appointment> search() const {
        return {"POST", QUrl(url("/appointment/appointment/search")), Json::object(), readerOf<Appointment>()};
    }
    std::vector<QString> warnings() const {
        std::vector<QString> out;
        for (const auto& e : toasts.entries)
            if (e.kind == "warning") out.push_back(e.description);
        return out;
    }
    test::RecordingNotifier toasts;
};

TEST_F(PageLeftOutTest, EveryRoadKeepsTheRowsThatReadAndCountsTheOthers) {
    for (const auto& c : kPageCases) {
        expectPage(ListResponse<Appointment>::fromJson(pageTree(c.reply)), c, "tree");
        if (Json::parse(c.reply).is_object()) expectPage(readListPageText<Appointment>(c.reply), c, "reply text");

        toasts.entries.clear();
        stub->on("POST", "/appointment/appointment/search", StubReply::json(c.reply));
        const auto reply = QCoro::waitFor(Crud::requestSearch(search()));
        ASSERT_TRUE(reply.isSuccess) << c.name;
        ASSERT_TRUE(reply.result) << c.name;
        expectPage(*reply.result, c, "list road");
        // One toast for the load, with the count; none when every row read.
        const std::vector<QString> told =
            c.leftOut ? std::vector<QString>{translatePlural("Rows_not_read", c.leftOut)} : std::vector<QString>{};
        EXPECT_EQ(warnings(), told) << c.name;
        EXPECT_EQ(toasts.entries.size(), told.size()) << c.name;
    }
    EXPECT_EQ(translatePlural("Rows_not_read", 1), "1 row could not be read and was left out");
    EXPECT_EQ(translatePlural("Rows_not_read", 5), "5 rows could not be read and were left out");
}

TEST_F(PageLeftOutTest, EachRowLeftOutIsLoggedWithItsIndexAndError) {
    stub->on("POST", "/appointment/appointment/search",
             StubReply::json(R"({"data":[{"id":"a1"},{"visitId":"v2"},{"id":"a3"},[]]})"));
    const auto reply = QCoro::waitFor(Crud::requestSearch(search()));
    ASSERT_TRUE(reply.result);
    EXPECT_TRUE(printedError("Page item 1 left out: " + readError(R"({"visitId":"v2"})")));
    EXPECT_TRUE(printedError("Page item 3 left out: ListResponse: \"data\" expected list of objects, got list holding list"));
    EXPECT_FALSE(printedError("Page item 0"));
    EXPECT_EQ(reply.result->leftOut.count, 2);
}

TEST_F(PageLeftOutTest, APageWhoseFrameDoesNotReadStillFailsWhole) {
    const char* frames[] = {
        R"({"page":"1","data":[{"id":"a1"}]})",
        R"({"totalCount":1.5,"data":[{"id":"a1"}]})",
        R"({"data":{"id":"a1"}})",
        R"({"data":"a1"})",
    };
    for (const char* frame : frames) {
        EXPECT_THROW((void)ListResponse<Appointment>::fromJson(Json::parse(frame)), RecordReadError) << frame;
        EXPECT_THROW((void)readListPageText<Appointment>(frame), RecordReadError) << frame;
        toasts.entries.clear();
        stub->on("POST", "/appointment/appointment/search", StubReply::json(frame));
        const auto reply = QCoro::waitFor(Crud::requestSearch(search()));
        EXPECT_FALSE(reply.isSuccess) << frame;
        EXPECT_FALSE(reply.result) << frame;
        EXPECT_TRUE(warnings().empty()) << frame;
    }
    // A reply that is no object nor list is no page at all.
    for (const char* frame : {"5", R"("a1")", "null"}) {
        EXPECT_THROW((void)ListResponse<Appointment>::fromJson(Json::parse(frame)), RecordReadError) << frame;
        EXPECT_THROW((void)readListPageText<Appointment>(frame), RecordReadError) << frame;
        stub->on("POST", "/appointment/appointment/search", StubReply::json(frame));
        const auto reply = QCoro::waitFor(Crud::requestSearch(search()));
        EXPECT_FALSE(reply.result) << frame;
    }
    EXPECT_TRUE(warnings().empty());
}

// There is nothing to show instead of a record.
TEST_F(PageLeftOutTest, ASingleRecordThatDoesNotReadStillFails) {
    for (const char* record : {R"({"visitId":"v1"})", R"({"id":"a1","patientId":true})", R"({"id":"a1","status":5})"}) {
        stub->on("GET", "/appointment/appointment/a1", StubReply::json(record));
        const RequestHelper<Appointment> d{"GET", QUrl(url("/appointment/appointment/a1")), std::nullopt,
                                           readerOf<Appointment>()};
        const auto reply = QCoro::waitFor(Crud::request(d));
        EXPECT_FALSE(reply.isSuccess) << record;
        EXPECT_FALSE(reply.result) << record;
    }
    EXPECT_TRUE(warnings().empty());
}

TEST_F(PageLeftOutTest, RowPagesLeaveOutTheSameWay) {
    // Rows that are arrays (an audit page): a row of another kind or shape is left out.
    const auto rows = ListResponse<AppointmentAudit>::fromArray(
        Json::parse(R"({"data":[[{"id":"a1"},{"id":"r1","timestamp":1000},"ADD"],{"id":"a2"},
                                [{"status":"BOOKED"},{"id":"r3","timestamp":3000},"MOD"],
                                [{"id":"a4"},{"id":"r4","timestamp":4000},"DEL"]]})"),
        [](const Json& row) { return AppointmentAudit::fromArray(row); });
    ASSERT_EQ(rows.data.size(), 2u);
    EXPECT_EQ(rows.data[0].id, "r1");
    EXPECT_EQ(rows.data[1].id, "r4");
    EXPECT_EQ(rows.leftOut.count, 2);
    EXPECT_EQ(rows.leftOut.firstError, R"(ListResponse: "data" expected list of lists, got list holding object)");
}

} // namespace HIS_LOCAL
} // namespace

