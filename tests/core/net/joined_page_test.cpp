// The list road on the parsed reply against the tree road: the same joined page, the same
// records, the same errors, and one tree per referenced record.
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "core/base/json_view.h"
#include "core/emr/encounter.h"
#include "core/net/crud.h"
#include "core/net/crud_helper.h"
#include "core/net/joined_page.h"
#include "core/store/hive_qor_impl.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;

namespace {

// One reply text that is sent down both roads. The name also becomes the test's name, so it has to
// stay unique after its punctuation is replaced.
struct RoadCase {
    const char* name;
    const char* reply;
    bool parsedRoad;  // false: a shape the tree road reads
    // When false, the page is read as it arrived, with no getEntityMap call on either road.
    bool join = true;
};

// The ids decide where a referenced record can come from. p1, 7, d1, d2, s1, l1 and l2 are in the
// boxes that fill() writes; p5, d7 and v1 exist only in the stubbed entity-map reply; p9 and s2
// are in neither. A new case that needs a found or fetched record has to use an id from the
// matching group, or extend fill() or the stub.
const RoadCase kRoadCases[] = {
    {"data list", R"({"page":2,"count":2,"totalCount":3,"data":[
        {"id":"e1","voided":false,"patientId":"p1","practitionerId":"d1","creatorUserId":"d2"},
        {"id":"e2","voided":false,"patientId":"p1","practitionerId":"d1","practitioner":{"id":"own"}},
        {"id":"e3","voided":false,"patientId":"p9","patient":{"id":"p9","firstName":"Own"},"locationId":"l1"}]})",
     true},
    {"bare list, number ids", R"([{"id":"e1","voided":false,"patientId":7,"practitionerId":"d1"}])", true},
    {"result list copied to data", R"({"data":null,"result":[{"id":"e1","voided":false,"patientId":"p1"}]})",
     true},
    {"result list without join", R"({"result":[{"id":"e1","voided":false,"patientId":"p1"}]})", true, false},
    {"repeated keys", R"({"data":[{"id":"e1","voided":false,"patientId":"x","patientId":"p1","patient":null,
        "status":"A","status":"B"}]})",
     true},
    {"merged service", R"({"data":[{"id":"e1","voided":false,"serviceId":"s1","service":{"price":1,"discount":5}},
        {"id":"e2","voided":false,"serviceId":"s1"},{"id":"e3","voided":false,"serviceId":"s2"}]})",
     true},
    {"missing records fetched", R"({"data":[{"id":"e1","voided":false,"patientId":"p5","practitionerId":"d1",
        "visitId":"v1"},{"id":"e2","voided":false,"nurseId":"d7","patientId":"p5"}]})",
     true},
    {"fetched records beside found ones", R"({"data":[{"id":"e1","voided":false,"patientId":"p5"},
        {"id":"e2","voided":false,"patientId":"p1"},{"id":"e3","voided":false,"patientId":"p5"}]})",
     true},
    {"type error in a row", R"({"data":[{"id":"e1","voided":false},{"id":"e2","voided":"no"}]})", true},
    {"type error in a joined row", R"({"data":[{"id":"e1","voided":false,"patientId":"p1"},
        {"id":"e2","voided":"no","patientId":"p1"},{"id":"e3","voided":false,"patientId":"p1"}]})",
     true},
    {"joined record of the wrong shape", R"({"data":[{"id":"e1","voided":false,"locationId":"l2"}]})", true},
    {"required key missing", R"({"data":[{"voided":false}]})", true},
    {"counter of the wrong type", R"({"page":"1","data":[]})", true},
    {"result object", R"({"result":{"id":"e1","voided":false}})", false},
    {"item that is not an object", R"({"data":[{"id":"e1","voided":false},3]})", false},
    {"items that are not objects, joined", R"({"data":[3,{"id":"e1","voided":false,"patientId":"p1"},null]})", false},
    {"id that is not an id", R"({"data":[{"id":"e1","voided":false,"patientId":true}]})", true},
    {"ids that are not ids beside rows that read", R"({"data":[{"id":"e1","voided":false,"practitionerId":{}},
        {"id":"e2","voided":false,"patientId":"p1"}]})",
     true},
    {"no item list", R"({"page":1,"patientId":"p1"})", false},
    {"dates repeated, unreadable and of the wrong type", R"({"data":[
        {"id":"e1","voided":false,"visitDate":"2024-03-05T10:30:00.000+08:00","dateCreated":"2024-03-01T08:00:00Z"},
        {"id":"e2","voided":false,"visitDate":"2024-03-06T10:30:00.000+08:00","dateCreated":"2024-03-01T08:00:00Z"},
        {"id":"e3","voided":false,"visitDate":"2024-03-05T10:30:00.000+08:00"},
        {"id":"e4","voided":false,"visitDate":"not a date","dateCreated":"2024-03-01T08:00:00Z"},
        {"id":"e5","voided":false,"visitDate":"not a date","dateCreated":"2024-03-01"},
        {"id":"e6","voided":false,"visitDate":7,"dateCreated":"2024-03-01T08:00:00Z"},
        {"id":"e7","voided":false,"visitDate":"2024-03-05T10:30:00.000+08:00","dateCreated":"2024-03-01"}]})",
     true},
};

// The task's result put in `out`, or the text of what it threw (waiting on a task that threw
// does not end).
template <class T> QCoro::Task<std::string> awaitCatching(QCoro::Task<T> task, T* out) {
    // `out` is written only when the task succeeds, so after an error it still holds what the
    // caller put there.
    try {
        *out = co_await std::move(task);
    } catch (const std::exception& e) {
        // The text is copied into a string because the exception object is gone once the handler
        // is left.
        co_return std::string(e.what());
    }
    // An empty string stands for success, and callers test for it with empty().
    co_return std::string();
}

// Runs each RoadCase against a stubbed server and freshly filled boxes. treePage() produces the
// expected page, and outcome() turns either road's record list into text that can be compared.
class JoinedPageTest : public test::ServerFixture, public ::testing::WithParamInterface<RoadCase> {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        // The reply is fixed whatever ids the request names, so both roads are offered the same
        // three records.
        stub->on("POST", "/main/app/entity-map",
                 StubReply::json(R"({"patients":{"p5":{"id":"p5","firstName":"Fetched"}},
                     "practitioners":{"d7":{"id":"d7","firstName":"Nurse"}},"visits":{"v1":{"id":"v1"}}})"));
        fill();
    }
    // The same boxes before each road: what the first one fetched is not there for the second.
    static void fill() {
        // Clearing first matters: setting the four boxes again would not by itself take away
        // records fetched into another one, such as visits.
        HiveQorImpl::clearHives();
        // The second patient's id is the string "7", while the case with number ids sends
        // patientId as the number 7, so that case covers matching across the two types.
        HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"p1","firstName":"Bat"},
            {"id":"7","firstName":"Number"}]})"));
        HiveQorImpl::setData("practitioners", Json::parse(R"({"data":[{"id":"d1","firstName":"Saraa"},
            {"id":"d2","firstName":"Author"}]})"));
        HiveQorImpl::setData("services", Json::parse(R"({"data":[{"id":"s1","name":"X-ray","price":9000}]})"));
        // l2 carries a number as its name on purpose: the case with a joined record of the wrong
        // shape refers to it.
        HiveQorImpl::setData("locations", Json::parse(R"({"data":[{"id":"l1","name":"Ward"},{"id":"l2","name":7}]})"));
    }

    // The tree road: the page parsed as a tree and joined; the join's error text.
    static std::string treePage(const std::string& text, bool join, Json& page) {
        page = Json::parse(text);
        // A bare list is wrapped as {"data": [...]} because the join and the list reader are given
        // an object here; [x] becomes {"data":[x]}.
        if (page.is_array()) page = Json{{"data", page}};
        // Without a join the parsed page is itself the expected result, and the empty text reports
        // no error.
        if (!join) return {};
        Json joined;
        const std::string error = QCoro::waitFor(awaitCatching(CrudHelper::getEntityMap(page), &joined));
        // After a failed join this leaves the page null, so the caller has to look at the error
        // text before using the page.
        page = joined;
        return error;
    }

    // A record list, or the error text.
    template <class Read> static std::string outcome(Read read) {
        // Reading is passed in as a callable so that a throw inside it is caught here. A list and
        // an error both end up as one string, and a single comparison covers the records, the
        // counters, the rows left out and the failure text.
        try {
            const ListResponse<Encounter> list = read();
            Json out = Json::array();
            // Each record is written back to JSON, so the comparison sees what the typed record
            // holds and not the text it was read from.
            for (const auto& e : list.data) out.push_back(e.toJson());
            return Json{{"page", list.page},
                        {"count", list.count},
                        {"totalCount", list.totalCount},
                        {"data", out},
                        {"leftOut", list.leftOut.count},
                        {"firstError", list.leftOut.firstError}}
                .dump();
        } catch (const std::exception& e) {
            // The prefix keeps a thrown message from being taken for a dumped list.
            return std::string("error: ") + e.what();
        }
    }
};

// Takes one reply down the tree road, then down the parsed road, and compares them in stages:
// whether a page is made at all, the join's error, the joined JSON, and last the typed records.
// Each stage relies on the one before, hence the early returns.
TEST_P(JoinedPageTest, GivesWhatTheTreeRoadGives) {
    const RoadCase& c = GetParam();
    Json tree;
    const std::string treeError = treePage(c.reply, c.join, tree);
    // Needed between the two roads: a record such as p5 that the first join fetched could
    // otherwise be found in a box, and the second road would skip its own fetch.
    fill();
    auto page = JoinedPage::of(std::make_shared<const ParsedReply>(std::string_view(c.reply)), c.join);
    // A null page is the expected answer for shapes left to the tree road, such as
    // {"result":{...}}; nothing further can be compared for those.
    ASSERT_EQ(page != nullptr, c.parsedRoad);
    if (!page) return;
    std::string viewError;
    if (c.join) {
        std::shared_ptr<JoinedPage> joined;
        viewError = QCoro::waitFor(awaitCatching(CrudHelper::getEntityMap(page), &joined));
        // If the join threw, `joined` is still null and the page stays the unjoined one; the error
        // texts are then what counts.
        if (joined) page = joined;
    }
    EXPECT_EQ(viewError, treeError);
    // A join that failed on both roads leaves no joined page, so matching error texts complete the
    // case.
    if (!treeError.empty()) return;
    EXPECT_EQ(page->toJson().dump(), tree.dump());  // key order too
    // Both sides use the same reader, so a difference here comes from how the rows are handed to
    // it. Rows that cannot be read are compared too, through the leftOut count and first error.
    EXPECT_EQ(outcome([&] { return readJoinedPage(*page, readerOf<Encounter>()); }),
              outcome([&] { return ListResponse<Encounter>::fromJson(tree, readerOf<Encounter>()); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinedPageTest, ::testing::ValuesIn(kRoadCases),
                         [](const auto& info) {
                             // GoogleTest refuses parameter names with spaces or punctuation, so
                             // other characters become underscores: "bare list, number ids" turns
                             // into bare_list__number_ids. Names that differ only in punctuation
                             // would collide.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             // The string is a copy, so the case table keeps its readable names.
                             return name;
                         });

// The same server fixture without parameters. It does not call fill(), so a test here puts its own
// records in the boxes or registers its own stub route.
class JoinedPageSharingTest : public test::ServerFixture {};

TEST_F(JoinedPageSharingTest, RowsPointAtOneTreePerRecord) {
    HiveQorImpl::setData("patients", Json::parse(R"({"data":[{"id":"p1","firstName":"Bat"}]})"));
    // Two rows name the same patient, the smallest page on which sharing can be seen.
    auto page = JoinedPage::of(std::make_shared<const ParsedReply>(std::string_view(
                                   R"({"data":[{"id":"1","voided":false,"patientId":"p1"},
                                               {"id":"2","voided":false,"patientId":"p1"}]})")),
                               true);
    ASSERT_TRUE(page);
    // getEntityMap hands back the joined page, and the variable has to take it over before the
    // rows are asked for their records.
    page = QCoro::waitFor(CrudHelper::getEntityMap(page));
    ASSERT_EQ(page->rows.size(), 2u);
    const auto* first = page->rows[0].setFor("patient");
    const auto* second = page->rows[1].setFor("patient");
    // setFor gives a pointer that is checked for null before the values behind it are used.
    ASSERT_TRUE(first && second);
    // This compares the pointers, not the contents: two equal copies of the patient would fail
    // here.
    EXPECT_EQ(first->value, second->value);
    EXPECT_EQ((*first->value)["firstName"], "Bat");

    const auto list = readJoinedPage(*page, readerOf<Encounter>());
    ASSERT_EQ(list.data.size(), 2u);
    // Equal contents alone would also hold for two copies; the address check that follows is what
    // proves the sharing survives into typed records.
    EXPECT_EQ(list.data[1].patient->toJson(), list.data[0].patient->toJson());
    EXPECT_EQ(&*list.data[1].patient, &*list.data[0].patient);  // one record, held by both rows
}

// Many distinct ids on one page, the same id texts in two kinds: each row finds its own record
// of each kind, and rows naming one id share its one tree.
TEST_F(JoinedPageSharingTest, ManyDistinctIdsResolveEachToItsOwnRecordPerKind) {
    // 300 ids and twice as many rows, so each patient id occurs in exactly two rows.
    constexpr int kIds = 300;
    Json patients = Json::array(), practitioners = Json::array();
    // x0 to x299 are used in both kinds with different names, so a lookup by id text alone,
    // without the kind, would give a patient where a doctor belongs.
    for (int i = 0; i < kIds; ++i) {
        patients.push_back({{"id", "x" + std::to_string(i)}, {"firstName", "patient " + std::to_string(i)}});
        practitioners.push_back({{"id", "x" + std::to_string(i)}, {"firstName", "doctor " + std::to_string(i)}});
    }
    HiveQorImpl::setData("patients", Json{{"data", patients}});
    HiveQorImpl::setData("practitioners", Json{{"data", practitioners}});
    std::string reply = R"({"data":[)";
    // Patients repeat in order while doctors are spread by a factor of 7: row 1 names patient x1
    // and doctor x7, and row 43 names doctor x1, since 43 * 7 = 301 and 301 % 300 = 1. Because 7
    // and 300 share no factor, each block of 300 rows still names every doctor once.
    for (int row = 0; row < 2 * kIds; ++row)
        reply += std::string(row ? "," : "") + R"({"id":"e)" + std::to_string(row) + R"(","voided":false,"patientId":"x)" +
                 std::to_string(row % kIds) + R"(","practitionerId":"x)" + std::to_string((row * 7) % kIds) + R"("})";
    reply += "]}";
    auto page = JoinedPage::of(std::make_shared<const ParsedReply>(std::string_view(reply)), true);
    ASSERT_TRUE(page);
    page = QCoro::waitFor(CrudHelper::getEntityMap(page));
    ASSERT_EQ(page->rows.size(), std::size_t(2 * kIds));
    for (int row = 0; row < 2 * kIds; ++row) {
        const auto* patient = page->rows[std::size_t(row)].setFor("patient");
        const auto* doctor = page->rows[std::size_t(row)].setFor("practitioner");
        // Stops at the first row with no record, before the pointers are followed; the row number
        // is printed to find it.
        ASSERT_TRUE(patient && doctor) << row;
        EXPECT_EQ((*patient->value)["firstName"], "patient " + std::to_string(row % kIds)) << row;
        EXPECT_EQ((*doctor->value)["firstName"], "doctor " + std::to_string((row * 7) % kIds)) << row;
        // Row 301 has to hold the very tree that row 1 holds. For the first 300 rows this compares
        // a row with itself, so the second half does the real checking.
        EXPECT_EQ(patient->value, page->rows[std::size_t(row % kIds)].setFor("patient")->value) << row;
    }
}

// A shared record reads like an optional one; a change never reaches the other holders.
TEST(SharedRecord, EditCopiesWhatOthersHold) {
    Shared<Json> first = Json{{"name", "Bat"}};
    // Copying a Shared does not copy the value: both names refer to one object until one of them
    // is edited.
    Shared<Json> second = first;
    EXPECT_EQ(&*first, &*second);
    // `first` still holds the value, so edit() gives `second` a copy of its own before the name
    // changes.
    second.edit()["name"] = "Dorj";
    EXPECT_EQ((*first)["name"], "Bat");
    EXPECT_EQ((*second)["name"], "Dorj");
    // By now `second` is the sole holder, and the address is kept to show that another edit makes
    // no further copy.
    const Json* own = &*second;
    second.edit()["code"] = 1;
    EXPECT_EQ(&*second, own);  // its own value is changed in place
    // An emptied Shared tests false, equals nullopt and throws from value(), as an empty
    // std::optional would; `first` keeps its value throughout.
    second.reset();
    EXPECT_FALSE(second);
    EXPECT_EQ(second, std::nullopt);
    EXPECT_EQ(std::optional<Json>(first), Json({{"name", "Bat"}}));
    EXPECT_THROW((void)second.value(), std::bad_optional_access);
}

// The compact text of a parsed value is the tree writer's text of it.
TEST(JsonViewText, IsTheTreeWritersText) {
    // The samples are chosen for places where two writers could differ: control characters and
    // escapes, the largest unsigned 64-bit integer, exponents and negative zero, and text outside
    // ASCII. With repeated keys the last value wins, so the second sample is written as
    // {"a":2,"b":{"x":[3]}}.
    const char* texts[] = {
        R"({"a":"q\"b\\s/\n\t\r\b\f\u0001\u001f\u007f","b":[1,-2,18446744073709551615,1.5,1e300,-0.0,2.0,1E2],
            "c":{"d":null,"e":true,"f":false,"g":{}},"h":[],"ü":"Монгол 😀"})",
        R"({"a":1,"a":2,"b":{"x":1,"x":[3]}})",
        R"([{"k":"v"},"t",3])",
    };
    for (const char* text : texts) {
        const ParsedReply parsed{std::string_view(text)};
        // Checked before root() is used, so a refused sample is reported with its text.
        ASSERT_TRUE(parsed.ok()) << text;
        EXPECT_EQ(parsed.root().compactText(), Json::parse(text).dump()) << text;
    }
}

// A large reply lets the parse's own buffers go once parsed: its values stay readable, beside a
// reply parsed after it, read in place (padded) or copied.
TEST(JsonViewText, LargeReplyKeepsItsValuesAfterTheParse) {
    // Builds 60000 small rows, about 1.66 million characters. The mark goes into each id, so
    // values from the two replies cannot be mistaken for each other.
    const auto largeReply = [](char mark) {
        std::string text = R"({"data":[)";
        for (int i = 0; i < 60000; ++i)
            text += std::string(i ? "," : "") + R"({"id":")" + mark + std::to_string(i) + R"(","n":[)" +
                    std::to_string(i) + "]}";
        return text + "]}";
    };
    std::string first = largeReply('a');
    // Guards the premise of the test: if the rows are ever made shorter, the text must still
    // exceed 1048576 bytes.
    ASSERT_GT(first.size(), std::size_t(1) << 20);
    // Taken while the text is intact, as it is padded and then overwritten below.
    const std::string expected = Json::parse(first).dump();
    // Padding has to come before the string is handed to ParsedReply, which then reads it in
    // place; the string_view form used for the second reply needs no padding.
    ParsedReply::pad(first);
    const ParsedReply padded{first};
    first.assign(first.size(), ' ');  // the values do not point into the text
    const std::string second = largeReply('b');
    const ParsedReply copied{std::string_view(second)};
    // Both results are alive together from here on, so the second parse had its chance to disturb
    // the values of the first.
    ASSERT_TRUE(padded.ok() && copied.ok());
    EXPECT_EQ(padded.root().compactText(), expected);
    EXPECT_EQ(copied.root().compactText(), Json::parse(second).dump());
}

// A box written from the parsed reply holds what writing the tree stores.
TEST_F(JoinedPageSharingTest, BoxesStoreTheTreeWritersText) {
    // The shapes differ in where the records sit: in a data list, as the whole object beside a
    // null data, in a bare list, and in a list where one item has no id. The first also has a
    // number id, a nested object with an id and an embedded zero character.
    const char* replies[] = {
        R"({"data":[{"id":"a","n":1.0,"s":"x\u0000y"},{"id":7,"list":[{"id":"inner"}]}]})",
        R"({"id":"whole","data":null,"v":"w"})",
        R"([{"id":"from-list"}])",
        R"({"data":[{"id":"ok"},{"noId":true}]})",
    };
    for (const char* text : replies) {
        // Cleared before each writer as well as between samples, so neither list can contain
        // records left by an earlier write.
        HiveQorImpl::clearHives();
        Json tree = Json::parse(text);
        // Only the tree is wrapped by hand; the parsed root is passed as it is, so that setData
        // has to cope with a bare list itself.
        if (tree.is_array()) tree = Json{{"data", tree}};
        HiveQorImpl::setData("patients", tree);
        const auto fromTree = HiveQorImpl::getListData("patients");
        HiveQorImpl::clearHives();
        const ParsedReply parsed{std::string_view(text)};
        HiveQorImpl::setData("patients", parsed.root());
        const auto fromView = HiveQorImpl::getListData("patients");
        // Has to hold before the loop, which indexes both lists by the length of one.
        ASSERT_EQ(fromView.size(), fromTree.size()) << text;
        for (std::size_t i = 0; i < fromView.size(); ++i) EXPECT_EQ(fromView[i].dump(), fromTree[i].dump()) << text;
    }
}

// Text the fast parser refuses keeps the tree road's answer through the whole request.
TEST_F(JoinedPageSharingTest, RefusedTextKeepsItsAnswer) {
    // A reply with the answer expected of the whole request: either the start of an error text, or
    // the number of rows read.
    struct Refused {
        std::string reply;
        std::string error;  // empty: read
        std::size_t rows = 0;
    };
    // 18446744073709551616 is one more than the largest unsigned 64-bit integer, and that reply
    // still has to read as one row. The others must fail with their own message: text that breaks
    // off, the byte 0xFF, which never occurs in UTF-8, and 300 nested arrays.
    const Refused cases[] = {
        {R"({"data":[{"id":"a"},)", "FormatException: the list reply is not JSON"},
        {R"({"data":[{"id":"a","n":18446744073709551616}]})", "", 1},
        {"{\"data\":[{\"id\":\"\xff\"}]}", "FormatException: the reply is not valid UTF-8"},
        {R"({"data":[{"id":"a","x":)" + std::string(300, '[') + std::string(300, ']') + "}]}",
         "FormatException: the JSON text nests"},
    };
    for (const auto& c : cases) {
        stub->on("POST", "/main/list", StubReply::json(c.reply));
        RequestHelperSearch<BaseTableId> d{"POST", QUrl(url("/main/list")), Json::object(), readerOf<BaseTableId>()};
        // Goes through the full request, so the check covers how a failure is reported in the
        // result and not only what a parser throws.
        const auto page = QCoro::waitFor(Crud::requestSearch(d));
        if (c.error.empty()) {
            ASSERT_TRUE(page.result) << page.error.value_or("");
            EXPECT_EQ(page.result->data.size(), c.rows);
        } else {
            EXPECT_FALSE(page.isSuccess) << c.reply.substr(0, 40);
            EXPECT_FALSE(page.result);
            // rfind with position 0 tests for a prefix, so a message may carry further detail
            // after the expected start. A missing error becomes an empty string and fails the
            // check.
            EXPECT_EQ(page.error.value_or("").rfind(c.error, 0), 0u) << page.error.value_or("");
        }
    }
}

} // namespace
