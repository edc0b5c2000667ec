// The openEHR query builder's holder against the loopback stub: the chips of a chosen template,
// the query text of the ticks, the pages of the answer, the patient look-up and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/json_parse.h"
#include "core/emr/open_ehr_query_builder_provider.h"
#include "core/patient/patient.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his::open_ehr_query_builder_test {

using test::StubReply;

constexpr const char* kTreePath = "/encounter/template/elements";
constexpr const char* kAqlPath = "/encounter/ehrbase/aql";
constexpr const char* kPatientsPath = "/encounter/patient/patients";
// These three repeat paths from the tree below and must match it to the letter, since the holder
// offers and toggles nodes by path.
constexpr const char* kSystolic = "/content[openEHR-EHR-OBSERVATION.bp.v2]/data[at0001]/items[at0004]/value/magnitude";
constexpr const char* kComment = "/content[openEHR-EHR-OBSERVATION.bp.v2]/data[at0001]/items[at0033]/value/value";
constexpr const char* kUnder = "/content[openEHR-EHR-OBSERVATION.bp.v2]/protocol[at0011]/items[at0013]/value/value";
constexpr const char* kNodeId = "openEHR-EHR-COMPOSITION.vitals.v1";

// The nodes are set out by case. n1 has a path but is an OBSERVATION and is not offered; n3
// repeats the path of n2 and loses to it; n4 is hidden; n5 is hidden too, yet its child n6 is
// offered; n7 has quotes and parentheses in its path. That leaves n2, n6 and n8, in tree order.
constexpr const char* kTree = R"({"t1":{"id":"root","name":"Vitals","childs":[
  {"id":"n1","abv":"a1","name":"Blood pressure","type":"OBSERVATION","aqlPath":"/content[openEHR-EHR-OBSERVATION.bp.v2]","childs":[
    {"id":"n2","abv":"a2","name":"systolic","localizedName":"Systolic","type":"DV_QUANTITY",
     "aqlPath":"/content[openEHR-EHR-OBSERVATION.bp.v2]/data[at0001]/items[at0004]/value/magnitude"},
    {"id":"n3","abv":"a3","name":"Same path later","type":"DV_TEXT",
     "aqlPath":"/content[openEHR-EHR-OBSERVATION.bp.v2]/data[at0001]/items[at0004]/value/magnitude"},
    {"id":"n4","abv":"a4","name":"Hidden","type":"DV_TEXT","hidden":true,"aqlPath":"/content/hidden"},
    {"id":"n5","abv":"a5","name":"Box","type":"CLUSTER","hidden":true,"childs":[
      {"id":"n6","abv":"a6","name":"Under a hidden box","type":"DV_TEXT",
       "aqlPath":"/content[openEHR-EHR-OBSERVATION.bp.v2]/protocol[at0011]/items[at0013]/value/value"}]},
    {"id":"n7","abv":"a7","name":"Unsafe","type":"DV_TEXT","aqlPath":"/content/x\") OR e/ehr_id/value=(\"1"},
    {"id":"n8","abv":"a8","name":"comment","localizedName":"Comment","type":"DV_TEXT",
     "aqlPath":"/content[openEHR-EHR-OBSERVATION.bp.v2]/data[at0001]/items[at0033]/value/value"}]}]}})";

// The suggestion as chooseTemplate takes it: a Template written out as JSON text. The node id can
// be replaced, as it ends up inside the query text.
std::string templateJson(const char* nodeId = kNodeId) {
    Template t(std::string("t1"), std::string("Vitals"));
    t.nodeId = nodeId;
    return t.toJson().dump();
}

// One row per id: a quantity of 120, a start time and the id itself. resultSize is sent as given
// and need not match the number of rows, so a single row can stand for a result of 120. The
// columns name four entries while a row has three cells; the fourth, "total", is there to be left
// out.
std::string answerOf(const std::vector<std::string>& ehrIds, int resultSize = 3, int fetch = 50) {
    std::string rows;
    for (const auto& id : ehrIds)
        rows += std::string(rows.empty() ? "" : ",") + R"([{"_type":"DV_QUANTITY","value":120},"2025-03-04T05:06:07",")" +
                id + R"("])";
    return R"({"meta":{"resultsize":)" + std::to_string(resultSize) + R"(,"fetch":)" + std::to_string(fetch) +
           R"(},"q":"x","columns":[{"name":"#0","path":"a_a)" + std::string(kSystolic) +
           R"("},{"name":"#1","path":"a_a/context/start_time/value"},{"name":"#2","path":"e/ehr_id/value"},)"
           R"({"name":"total","path":"a_a/x"}],"rows":[)" + rows + "]}";
}

// The stub gives this one patient whatever ids are asked for, so e1 can be found and e2, e3 and e9
// cannot.
constexpr const char* kBat = R"({"id":"p1","ehrId":"e1","firstName":"Bat","lastName":"Dorj"})";

class OpenEhrQueryBuilderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kTreePath, StubReply::json(kTree));
        stub->on("POST", kPatientsPath, StubReply::json(std::string("[") + kBat + "]"));
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& entry : holder.fillableNodes()) out.push_back(entry.first);
        return out;
    }
    // Gives a null Json when nothing was sent, so a comparison fails with a message instead of
    // reading the back of an empty list.
    Json lastBody(const char* path) const {
        const auto seen = stub->requestsTo("POST", path);
        return seen.empty() ? Json() : parseJsonOrThrow(seen.back().body);
    }
    void choose() { QCoro::waitFor(holder.chooseTemplate(QString::fromStdString(templateJson()))); }

    // Declared before the holder and so destroyed after it.
    test::RecordingPopupPort popups;
    OpenEhrQueryBuilderProvider holder;
};

// The first node of each path, not the hidden one, but those under a hidden box; a path that is
// not an AQL path is not offered and is named once in the log.
TEST_F(OpenEhrQueryBuilderTest, ATemplateOffersItsFillableNodes) {
    choose();
    EXPECT_EQ(lastBody(kTreePath), Json::parse(R"({"templateIds":["t1"]})"));
    // Tree order, depth first: the node under the hidden box comes between the two plain ones.
    EXPECT_EQ(paths(), (std::vector<std::string>{kSystolic, kUnder, kComment}));
    EXPECT_EQ((*findKeyed(holder.fillableNodes(), kSystolic))->getLabel(), "Systolic");
    EXPECT_TRUE(printed("Query builder: a node whose path is not an AQL path is left out"));
    EXPECT_FALSE(holder.treeLoading());

    // Choosing again empties the selection; a failed tree changes nothing more.
    holder.toggle(kComment);
    // A path that is not among the offered nodes is ignored, so the selection below holds just the
    // comment.
    holder.toggle("/not/offered");
    EXPECT_EQ(holder.selection(), (std::vector<std::string>{kComment}));
    stub->on("POST", kTreePath, StubReply::json("{}", 500));
    choose();
    EXPECT_TRUE(holder.selection().empty());
    EXPECT_TRUE(holder.fillableNodes().empty());
    // A failed tree request is silent, unlike a failed query, which shows an error.
    EXPECT_TRUE(popups.shown.empty());
    // A suggestion that is no template is ignored.
    QCoro::waitFor(holder.chooseTemplate(QStringLiteral("{\"name\":\"no id\"}")));
    EXPECT_EQ(holder.templateRecord()->id, "t1");
}

TEST_F(OpenEhrQueryBuilderTest, TheQueryFollowsTheTicksInTheirOrder) {
    choose();
    // A reply is ready, so the empty request list below comes from apply() holding back and not
    // from a missing route.
    stub->on("POST", kAqlPath, StubReply::json(answerOf({})));
    QCoro::waitFor(holder.apply());
    EXPECT_TRUE(stub->requestsTo("POST", kAqlPath).empty());  // nothing ticked

    holder.toggle(kSystolic);
    holder.toggle(kComment);
    // The selection goes from systolic, comment to comment alone, then to comment, systolic. The
    // SELECT below lists the paths in that last order, followed by the start time and the EHR id,
    // which are there without a tick.
    holder.toggle(kSystolic);  // removed
    holder.toggle(kSystolic);  // and given again: now last
    QCoro::waitFor(holder.apply());
    const std::string q = std::string("SELECT a_a") + kComment + ", a_a" + kSystolic +
                          ", a_a/context/start_time/value, e/ehr_id/value FROM EHR e CONTAINS COMPOSITION a_a[" +
                          kNodeId + "]";
    Json sent = Json::object();
    sent["offset"] = 0;
    // The page size before an answer has given another.
    sent["fetch"] = 50;
    sent["q"] = q;
    EXPECT_EQ(lastBody(kAqlPath), sent);
    EXPECT_TRUE(printed("AQL query: " + q));
    EXPECT_FALSE(holder.basicTable());
}

// The columns follow the answer's; a name other than "#n" is left out with a log line.
TEST_F(OpenEhrQueryBuilderTest, ColumnsAndCellsOfTheAnswer) {
    choose();
    holder.toggle(kSystolic);
    stub->on("POST", kAqlPath, StubReply::json(answerOf({"e1", "e9"})));
    QCoro::waitFor(holder.apply());
    // The patient look-up may still be out when apply() ends, and the name cells depend on it.
    ASSERT_TRUE(test::waitFor([&] { return !holder.lookingUp(); }));
    ASSERT_EQ(holder.columns().size(), 3u);
    EXPECT_TRUE(printed("Query builder: a column not named"));
    const auto& cols = holder.columns();
    EXPECT_EQ(cols[0].label, "Systolic");
    EXPECT_EQ(cols[1].label, "Date_created");
    // This label is a translation key, to be translated where it is shown; "Patient" below is not
    // marked as one.
    EXPECT_TRUE(cols[1].labelIsKey);
    EXPECT_EQ(cols[2].label, "Patient");
    EXPECT_FALSE(cols[2].labelIsKey);
    const auto& rows = holder.answer()->rows;
    ASSERT_EQ(rows.size(), 2u);
    // The cell is an object of type DV_QUANTITY; its value alone is shown. The time in the next
    // cell loses its T for a space.
    EXPECT_EQ(holder.cellText(rows[0], cols[0]), "120");
    EXPECT_EQ(holder.cellText(rows[0], cols[1]), "2025-03-04 05:06:07");
    EXPECT_EQ(holder.cellText(rows[0], cols[2]), Patient::fromJson(Json::parse(kBat)).fullName());
    EXPECT_EQ(holder.cellText(rows[1], cols[2]), "");  // not found
    OpenEhrQueryColumn beyond = cols[0];
    // The rows have cells 0 to 2, so 7 lies past the end and must give empty text.
    beyond.number = 7;
    EXPECT_EQ(holder.cellText(rows[0], beyond), "");  // no such cell
}

// Three rows of one patient send that id three times; the next run sends only ids not known.
TEST_F(OpenEhrQueryBuilderTest, TheLookupSendsOnlyIdsNotYetKnown) {
    choose();
    holder.toggle(kSystolic);
    stub->on("POST", kAqlPath, StubReply::json(answerOf({"e1", "e1", "e2"})));
    QCoro::waitFor(holder.apply());
    // Waits for the patient as well as the flag, as lookingUp() alone would also be false before
    // the look-up has begun.
    ASSERT_TRUE(test::waitFor([&] { return !holder.lookingUp() && holder.patients().contains("e1"); }));
    EXPECT_EQ(lastBody(kPatientsPath), Json::parse(R"(["e1","e1","e2"])"));

    stub->on("POST", kAqlPath, StubReply::json(answerOf({"e1", "e2", "e3"})));
    QCoro::waitFor(holder.apply());
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kPatientsPath).size() == 2 && !holder.lookingUp(); }));
    // e1 is known by now. e2 was asked for before but did not come back, so it still counts as
    // unknown and is sent again with e3.
    EXPECT_EQ(lastBody(kPatientsPath), Json::parse(R"(["e2","e3"])"));

    // Every id known: the list still goes, empty; a failed lookup leaves the patients as they were.
    stub->on("POST", kAqlPath, StubReply::json(answerOf({"e1"})));
    stub->on("POST", kPatientsPath, StubReply::json("{}", 500));
    QCoro::waitFor(holder.apply());
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kPatientsPath).size() == 3 && !holder.lookingUp(); }));
    EXPECT_EQ(lastBody(kPatientsPath), Json::array());
    // Still just the patient of e1, from the first look-up.
    EXPECT_EQ(holder.patients().size(), 1u);
}

// Pages are ceil(resultsize / fetch); a page change runs the last query from page × fetch; an
// answer without fetch gives no pages and keeps the last fetch.
TEST_F(OpenEhrQueryBuilderTest, AnotherPageRunsTheQueryFromItsOffset) {
    choose();
    holder.toggle(kSystolic);
    stub->on("POST", kAqlPath, StubReply::json(answerOf({"e1"}, 120, 50)));
    QCoro::waitFor(holder.apply());
    EXPECT_EQ(holder.resultSize(), 120);
    // 120 / 50 is 2.4, rounded up to 3.
    EXPECT_EQ(holder.pages(), 3);
    EXPECT_EQ(holder.page(), 0);
    const Json first = lastBody(kAqlPath);
    const int key = holder.tableKey();

    holder.toggle(kComment);  // a tick after the run does not change the page's query
    stub->on("POST", kAqlPath, StubReply::json(answerOf({"e1"}, 120, 20)));
    // The offset is 1 × 50, from the fetch of the answer before. The new answer's 20 takes effect
    // afterwards, which makes 120 / 20 = 6 pages.
    QCoro::waitFor(holder.changePage(1));
    Json second = first;
    second["offset"] = 50;
    EXPECT_EQ(lastBody(kAqlPath), second);
    EXPECT_EQ(holder.page(), 1);
    EXPECT_EQ(holder.fetch(), 20);
    EXPECT_EQ(holder.pages(), 6);
    // The key goes up with a new answer, and after a failed query too, so a change of table
    // content can be told from it.
    EXPECT_GT(holder.tableKey(), key);

    stub->on("POST", kAqlPath, StubReply::json(R"({"meta":{"resultsize":120},"rows":[]})"));
    QCoro::waitFor(holder.changePage(2));
    // Page 2 times the 20 of the last answer.
    EXPECT_EQ(lastBody(kAqlPath)["offset"], 40);
    EXPECT_EQ(holder.pages(), 0);
    EXPECT_EQ(holder.fetch(), 20);
}

TEST_F(OpenEhrQueryBuilderTest, AFailedQueryShowsTheErrorAndLeavesNoAnswer) {
    choose();
    holder.toggle(kSystolic);
    // A good run first, so that there is an answer for the failure to take away.
    stub->on("POST", kAqlPath, StubReply::json(answerOf({"e1"})));
    QCoro::waitFor(holder.apply());
    ASSERT_TRUE(holder.answer());
    const int key = holder.tableKey();
    stub->on("POST", kAqlPath, StubReply::json(R"({"message":"Could not parse AQL"})", 400));
    QCoro::waitFor(holder.apply());
    EXPECT_FALSE(holder.answer());
    EXPECT_TRUE(holder.columns().empty());
    EXPECT_FALSE(holder.running());
    EXPECT_GT(holder.tableKey(), key);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_FALSE(popups.shown[0].text.isEmpty());
}

// A node id that is not an AQL path never reaches the server.
TEST_F(OpenEhrQueryBuilderTest, AnUnsafeNodeIdIsNotSent) {
    QCoro::waitFor(holder.chooseTemplate(QString::fromStdString(templateJson("x] WHERE e/ehr_id/value = 'a"))));
    // The ticked path is a good one, so the missing query text comes from the node id alone; its
    // "=" is refused just as in "x=1" below.
    holder.toggle(kSystolic);
    EXPECT_FALSE(holder.queryText());
    QCoro::waitFor(holder.apply());
    EXPECT_TRUE(stub->requestsTo("POST", kAqlPath).empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Error");
    // Square brackets, commas, spaces and single quotes belong to a path with a named node and
    // must pass.
    for (const char* ok : {"openEHR-EHR-COMPOSITION.vitals.v1", "/data[at0001, 'Any event']/x",
                           "/items[at0004]/value/magnitude"})
        EXPECT_TRUE(OpenEhrQueryBuilderProvider::isAqlPath(ok)) << ok;
    // One case each for the equals sign, the double quote, the semicolon, parentheses and a line
    // break.
    for (const char* bad : {"x=1", "a\"b", "a;b", "a(b)", "a\nb"})
        EXPECT_FALSE(OpenEhrQueryBuilderProvider::isAqlPath(bad)) << bad;
}

// A holder closed while its query is out is left alone by the reply.
TEST_F(OpenEhrQueryBuilderTest, AReplyToAClosedHolderChangesNothing) {
    // Made with new and not as the fixture's holder, so that the test can end its life while the
    // query is out.
    auto* closing = new OpenEhrQueryBuilderProvider();
    QCoro::waitFor(closing->chooseTemplate(QString::fromStdString(templateJson())));
    closing->toggle(kSystolic);
    stub->on("POST", kAqlPath, StubReply::json(answerOf({"e1"})));
    auto task = closing->apply();
    delete closing;
    // The task is an object of its own and outlives the holder. It is still waited for, so that
    // the code after the reply runs with the holder gone; touching a member there would be a use
    // after delete.
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace his::open_ehr_query_builder_test
