// The laboratory result matrix: grouping by analysis and confirmation date, the type choice that
// groups again without a request, the fetch and its failure, and the trend points of one row.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/base/json_parse.h"
#include "core/lab/lab_result_matrix.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// The type name is derived from the type id, so "bio" becomes "Type bio". The default value "1" is
// numeric, and a nullopt date makes an undated result.
LabResultSimple result(const char* id, const char* typeId, std::optional<DateTime> confirmed, const char* value = "1") {
    LabResultSimple r;
    r.id = id;
    r.typeId = typeId;
    r.type = std::string("Type ") + typeId;
    r.result = value;
    r.confirmedDate = confirmed;
    return r;
}

// Two calls with the same d give the same instant, 09:30 local time in March 2026, so their
// results fall in one column.
DateTime day(int d) { return DateTime::local(2026, 3, d, 9, 30); }

// Keeps the matrix's row order, so one comparison checks both which rows exist and how they are
// ordered.
std::vector<std::string> rowKeys(const LabResultMatrix& m) {
    std::vector<std::string> keys;
    for (const auto& row : m.rows()) keys.push_back(row.key);
    return keys;
}

} // namespace HIS_LOCAL

TEST(LabResultMatrix, GroupsRowsByIdAndColumnsByAscendingDistinctDates) {
    // Cells hold positions in this list: 0 is glu on the 9th, 1 hb on the 3rd, 2 glu on the 3rd, 3
    // glu on the 6th, 4 glu on the 9th again, and 5 the undated x. The dates are out of order on
    // purpose of the sort check, and a repeated analysis must not open a second row.
    const std::vector<LabResultSimple> results{
        HIS_LOCAL::result("glu", "bio", HIS_LOCAL::day(9), "5.1"), HIS_LOCAL::result("hb", "blood", HIS_LOCAL::day(3), "130"), HIS_LOCAL::result("glu", "bio", HIS_LOCAL::day(3), "4.9"),
        HIS_LOCAL::result("glu", "bio", HIS_LOCAL::day(6), "5.0"), HIS_LOCAL::result("glu", "bio", HIS_LOCAL::day(9), "5.3"), HIS_LOCAL::result("x", "bio", std::nullopt, "7")};
    const auto m = LabResultMatrix::group(results, std::nullopt);

    EXPECT_EQ(HIS_LOCAL::rowKeys(m), (std::vector<std::string>{"glu", "hb", "x"})) << "first-met order";
    ASSERT_EQ(m.dates().size(), 3u);
    // The undated result sits in a last "no date" column.
    ASSERT_TRUE(m.hasUndatedColumn());
    // Three dated columns plus the undated one; dates() itself does not count the undated column.
    EXPECT_EQ(m.columnCount(), 4u);
    EXPECT_EQ(m.cell(2, 3), 5u);
    // An empty cell tests false. Every glu result has a date, so row 0 has nothing in the undated
    // column.
    EXPECT_FALSE(m.cell(0, 3));
    EXPECT_EQ(m.dates()[0], HIS_LOCAL::day(3));
    EXPECT_EQ(m.dates()[1], HIS_LOCAL::day(6));
    EXPECT_EQ(m.dates()[2], HIS_LOCAL::day(9));
    EXPECT_EQ(m.cell(0, 0), 2u);
    EXPECT_EQ(m.cell(0, 1), 3u);
    EXPECT_EQ(m.cell(0, 2), 4u) << "the later result of the same row and date wins";
    EXPECT_EQ(m.cell(1, 0), 1u);
    EXPECT_FALSE(m.cell(1, 1));
    // Position 4 is both the last glu entry in the list and one on its latest date.
    EXPECT_EQ(m.rows()[0].last, 4u);
    EXPECT_EQ(m.types().size(), 2u);
    // The extra column appears only when some result has no date.
    EXPECT_FALSE(LabResultMatrix::group({HIS_LOCAL::result("glu", "bio", HIS_LOCAL::day(9))}, std::nullopt).hasUndatedColumn());
}

// A column is an instant: the same time written again, or written in universal time, shares it,
// and the first result met names it.
TEST(LabResultMatrix, ResultsConfirmedAtOneInstantShareAColumn) {
    const DateTime nine = HIS_LOCAL::day(3);
    // Five results but three instants: entries 0, 2 and 3 are all at 09:30 on the 3rd, entry 4 is
    // one microsecond later, and entry 1 is a day later.
    const std::vector<LabResultSimple> results{
        HIS_LOCAL::result("glu", "bio", nine.toUtc()), HIS_LOCAL::result("hb", "blood", HIS_LOCAL::day(4)),
        HIS_LOCAL::result("hb", "blood", nine), HIS_LOCAL::result("crp", "bio", nine),
        HIS_LOCAL::result("glu", "bio", DateTime::local(2026, 3, 3, 9, 30, 0, 1))};
    const auto m = LabResultMatrix::group(results, std::nullopt);
    ASSERT_EQ(m.dates().size(), 3u);
    // Entry 0 is in universal time and comes before the local entries 2 and 3, so the column keeps
    // the universal form although all three are equal.
    EXPECT_TRUE(m.dates()[0].isUtc()) << "named by the first result met";
    EXPECT_EQ(m.dates()[0], nine);
    // Dates must be told apart down to the microsecond. If they were rounded, entries 0 and 4
    // would share a cell and the later one would hide the other.
    EXPECT_EQ(m.dates()[1].microsecond(), 1);
    EXPECT_EQ(m.dates()[2], HIS_LOCAL::day(4));
    EXPECT_EQ(m.cell(0, 0), 0u);
    EXPECT_EQ(m.cell(0, 1), 4u);
    // hb was met first on the 4th, yet its entry on the 3rd belongs in column 0: columns follow
    // time, not the order of the list.
    EXPECT_EQ(m.cell(1, 0), 2u);
    EXPECT_EQ(m.cell(1, 2), 1u);
    EXPECT_EQ(m.cell(2, 0), 3u);
}

TEST(LabResultMatrix, ATypeChoiceKeepsOnlyThatTypesRowsAndDates) {
    const std::vector<LabResultSimple> results{HIS_LOCAL::result("glu", "bio", HIS_LOCAL::day(9)), HIS_LOCAL::result("hb", "blood", HIS_LOCAL::day(3))};
    // The choice must narrow the dates as well as the rows. Otherwise the 9th, which only the bio
    // result has, would stay as an empty column.
    const auto m = LabResultMatrix::group(results, std::string("blood"));
    EXPECT_EQ(HIS_LOCAL::rowKeys(m), std::vector<std::string>{"hb"});
    ASSERT_EQ(m.dates().size(), 1u);
    EXPECT_EQ(m.dates()[0], HIS_LOCAL::day(3));
}

TEST(LabResultMatrix, TrendPointsComeFromNumericDatedResultsOnly) {
    // An empty number means the text gives no trend value at all, which differs from giving 0.
    struct Case {
        std::optional<std::string> text;
        std::optional<double> number;
    };
    // Spaces around a number are accepted, but the whole text must be numeric: "5.2 mmol" is
    // refused and not cut down to 5.2. Infinity, NaN and 1e400, which is too large for a double,
    // are refused too, so a trend holds finite values.
    const std::vector<Case> cases{{"5.2", 5.2}, {" 6 ", 6.0}, {"-1.5", -1.5}, {"word", {}}, {"", {}}, {std::nullopt, {}},
                                  {"5.2 mmol", {}}, {"inf", {}}, {"nan", {}}, {"1e400", {}}};
    for (const auto& c : cases) EXPECT_EQ(labResultNumber(c.text), c.number) << c.text.value_or("<none>");

    // Two of the four entries drop out for different reasons: "word" has a date but no number, and
    // "7" is a number but has no date.
    const std::vector<LabResultSimple> row{HIS_LOCAL::result("glu", "bio", HIS_LOCAL::day(3), "5.2"), HIS_LOCAL::result("glu", "bio", HIS_LOCAL::day(4), "word"),
                                           HIS_LOCAL::result("glu", "bio", HIS_LOCAL::day(5), "6"), HIS_LOCAL::result("glu", "bio", std::nullopt, "7")};
    const auto points = labTrendPoints(row);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].y, 5.2);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[0].dateValue, HIS_LOCAL::day(3));
    EXPECT_DOUBLE_EQ(points[1].y, 6);
    // The second point carries its own date, the 5th, not that of the skipped entry on the 4th.
    EXPECT_EQ(points[1].dateValue, HIS_LOCAL::day(5));
}

class TestResultsHolderTest : public test::ServerFixture {
protected:
    static constexpr const char* kMatrixPath = "/laboratory/visits/get-matrix/p1";
    // The dates run backwards, from 5 to 3 March, and the newer glu result comes first, so the
    // order of the reply cannot pass for the sorted order.
    static std::string reply() {
        return R"({"data":[)"
               R"({"id":"glu","typeId":"bio","type":"Biochemistry","result":"5.2","confirmedDate":"2026-03-05T09:00:00"},)"
               R"({"id":"hb","typeId":"blood","type":"Blood","result":"130","confirmedDate":"2026-03-04T09:00:00"},)"
               R"({"id":"glu","typeId":"bio","type":"Biochemistry","result":"5.9","confirmedDate":"2026-03-03T09:00:00"}]})";
    }
    test::RecordingPopupPort popups;
};

TEST_F(TestResultsHolderTest, FetchesOnceAndAChosenTypeRegroupsWithoutARequest) {
    stub->on("GET", kMatrixPath, StubReply::json(reply()));
    TestResultsHolder holder("p1", std::string("blood"));
    // The holder counts as loading from construction, before load() is called.
    EXPECT_TRUE(holder.loading());
    QCoro::waitFor(holder.load());

    const auto sent = stub->requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].path, "/laboratory/visits/get-matrix/p1");
    EXPECT_FALSE(holder.loading());
    // The first grouping after the reply makes revision 1, and each type choice below that groups
    // again adds to it.
    EXPECT_EQ(holder.revision(), 1);
    EXPECT_EQ(holder.types(), (TestResultsHolder::Types{{"blood", "Blood"}})) << "with an initial type only it is met";
    EXPECT_EQ(holder.matrix().rows().size(), 1u);

    holder.selectType(std::nullopt);
    EXPECT_EQ(holder.revision(), 2);
    // Newly met types are appended: blood keeps its first place from the earlier grouping although
    // bio comes first in the reply.
    EXPECT_EQ(holder.types(), (TestResultsHolder::Types{{"blood", "Blood"}, {"bio", "Biochemistry"}}));
    ASSERT_EQ(holder.matrix().rows().size(), 2u);
    ASSERT_EQ(holder.matrix().dates().size(), 3u);
    // The reply's dates carry no zone and are read as local time.
    EXPECT_EQ(holder.matrix().dates()[0], DateTime::local(2026, 3, 3, 9));
    const auto glucose = holder.rowResults(0);
    ASSERT_EQ(glucose.size(), 2u);
    // Row 0 is glu. Its 3 March value 5.9 comes before the 5.2 of 5 March, the reverse of the
    // reply.
    EXPECT_EQ(glucose[0].result, "5.9") << "a row's results follow the date columns";

    holder.selectType(std::string("bio"));
    EXPECT_EQ(holder.types().size(), 2u) << "types are never cleared";
    EXPECT_EQ(holder.matrix().rows().size(), 1u);
    EXPECT_EQ(stub->requests().size(), 1u) << "no second request";
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(TestResultsHolderTest, AFailedFetchShowsTheMessageOrTheFixedTextAndAnEmptyMatrix) {
    struct Case {
        std::string body;
        QString shown;
    };
    // An empty message and a missing one are treated alike: both bring up the fixed text.
    const std::vector<Case> cases{{R"({"message":"Lab offline"})", "Lab offline"}, {R"({"message":""})", "Failed to fetch lab results."}, {"{}", "Failed to fetch lab results."}};
    for (const auto& c : cases) {
        // The recorder outlives each case, so without this the count of one popup below would fail
        // from the second case on.
        popups.shown.clear();
        stub->on("GET", kMatrixPath, StubReply::json(c.body, 500));
        TestResultsHolder holder("p1");
        QCoro::waitFor(holder.load());
        EXPECT_FALSE(holder.loading());
        EXPECT_TRUE(holder.matrix().rows().empty());
        EXPECT_TRUE(holder.matrix().dates().empty());
        ASSERT_EQ(popups.shown.size(), 1u) << c.body;
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, c.shown);
    }
}

TEST_F(TestResultsHolderTest, AReplyToAHolderThatHasGoneChangesNothing) {
    StubReply late = StubReply::json(reply());
    // The delay keeps the reply outstanding while the holder is deleted below.
    late.delay = std::chrono::milliseconds(200);
    stub->on("GET", kMatrixPath, late);
    auto* holder = new TestResultsHolder("p1");
    // The task is kept apart from the holder so that it can still be awaited after the delete. The
    // coroutine has to finish without touching the holder's members.
    auto task = holder->load();
    delete holder;
    QCoro::waitFor(std::move(task));
    // The check for popups means something only once the late reply has come in.
    EXPECT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace
} // namespace his
