// The record explorer's tabs, the result summary's text and its read against the stub, the
// template inputs and the past history's records.
#include <QTest>

#include <gtest/gtest.h>

#include "core/emr/record_explorer_provider.h"
#include "core/templates/template_records.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// Checks the plain functions behind the record explorer, then RecordExplorerProvider itself
// against a stub server. A provider requests its summary while being constructed, so the provider
// tests register that reply first and wait for it before they end. A useful reply is parsed into
// entries, joined by summaryText, kept in summary(), handed to onSummary and announced through
// changed. The remaining tests count changed to separate calls that notify, such as a height
// toggle or a loaded result, from silent ones, such as saving values or adding template inputs.
std::vector<ArcheTypeSummary> entries(const char* json) {
    std::vector<ArcheTypeSummary> out;
    for (const Json& e : Json::parse(json)) out.push_back(ArcheTypeSummary::fromJson(e));
    return out;
}

TEST(RecordExplorerSummary, EntriesGiveLabelValueText) {
    struct Case {
        const char* entries;
        std::string text;
    } cases[] = {
        {R"([{"label":"A","value":5},{"label":"B","value":["x","y"]},{"label":"C"}])", "A: 5, B: x, y, "},
        {R"([{"label":"M","value":{"unit":"kg"}},{"label":"N","value":{"value":"72"}}])", "M: , N: 72, "},
        {R"([{"label":"R","value":36.6},{"label":"W","value":72.0},{"label":"F","value":true}])",
         "R: 36.6, W: 72.0, F: true, "},
        {R"([{"label":"Z","value":null},{"value":"t"}])", ": t, "},
        {R"([])", ""},
    };
    for (const Case& c : cases) {
        // Rows share one assertion, so the trace puts the row's JSON into a failure message.
        SCOPED_TRACE(c.entries);
        EXPECT_EQ(summaryText(entries(c.entries)), c.text);
    }
}

// The fifth tab needs the right kind and an admission together: ipd with "a1" has five tabs, while
// ipd without an id and outpatient with "a1" stay at four.
TEST(RecordExplorerTabs, TheKindAndAdmissionDecideTheMedicationTab) {
    struct Case {
        EMRType type;
        std::optional<std::string> admissionId;
        std::size_t count;
    } cases[] = {
        {EMRType::outpatient, std::string("a1"), 4},
        {EMRType::ipd, std::string("a1"), 5},
        {EMRType::ipd, std::nullopt, 4},
        {EMRType::icu, std::string(""), 4},
    };
    for (const Case& c : cases) {
        const auto tabs = explorerTabs(c.type, c.admissionId);
        // Fatal on purpose: tabs is indexed up to 4 below, which would read past the end of a
        // shorter list.
        ASSERT_EQ(tabs.size(), c.count);
        EXPECT_EQ(tabs[0], ExplorerTab::emr);
        EXPECT_EQ(tabs[2], ExplorerTab::files);
        // Labels are C strings, so the characters are compared; a plain equality would compare
        // addresses.
        if (c.count == 5) { EXPECT_STREQ(explorerTabLabel(tabs[4]), "Medication"); }
    }
    EXPECT_STREQ(explorerTabLabel(ExplorerTab::pastVisitHistory), "Past_visit_history");
}

// Groups are found by position, so their order is part of the rule: OPD comes first and open, IPD
// second and closed.
TEST(RecordExplorerHistoryRecords, StartGroupsAndTextForms) {
    const auto groups = RecordExplorerHistory::initialGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].title, "OPD");
    EXPECT_TRUE(groups[0].isExpanded);
    EXPECT_EQ(groups[1].title, "IPD");
    EXPECT_FALSE(groups[1].isExpanded);
    EXPECT_TRUE(groups[0].items.empty() && groups[1].groups.empty());
    EXPECT_EQ(toString(HistoryItemType::widget), "HistoryItemType.widget");
    EXPECT_EQ(toString(HistoryItemType::table), "HistoryItemType.table");
}

// The arguments built here lead the summary callback back into handed. Texts are appended, not
// overwritten, so a summary delivered twice would show up as two entries.
class RecordExplorerProviderTest : public test::ServerFixture {
protected:
    RecordExplorerArgs args() {
        RecordExplorerArgs a;
        a.patientId = "p1";
        a.visitId = "v1";
        // The callback holds the fixture's this. Providers in these tests end before the fixture
        // does, so the pointer stays valid for as long as they can call it.
        a.onSummary = [this](const std::string& text) { handed.push_back(text); };
        return a;
    }
    std::vector<std::string> handed;
};

TEST_F(RecordExplorerProviderTest, ConstructionReadsTheSummaryAndHandsItOn) {
    // Must come before the constructor, which already sends the request.
    stub->on("GET", "/report/tm/archetype-result/summary/v1",
             StubReply::json(R"([{"label":"A","value":5},{"label":"B","value":["x","y"]}])"));
    RecordExplorerProvider explorer(args());
    EXPECT_EQ(explorer.explorerHeight(), 445);
    EXPECT_TRUE(explorer.isExpanded());
    EXPECT_EQ(explorer.summary(), "");
    int notified = 0;
    // Connecting after construction misses nothing: the summary is still empty here, and the reply
    // is handled during the wait below. That is why exactly one notification is expected.
    QObject::connect(&explorer, &RecordExplorerProvider::changed, [&] { ++notified; });
    ASSERT_TRUE(his::test::waitFor([&] { return !handed.empty(); }, 5000));
    EXPECT_EQ(explorer.summary(), "A: 5, B: x, y, ");
    EXPECT_EQ(handed, std::vector<std::string>{"A: 5, B: x, y, "});
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(stub->requestsTo("GET", "/report/tm/archetype-result/summary/v1").size(), 1u);
}

// An empty list and a 500 have the same outcome: the summary stays empty and onSummary is not
// called.
TEST_F(RecordExplorerProviderTest, AFailedOrEmptySummaryChangesNothing) {
    for (const StubReply& reply : {StubReply::json("[]"), StubReply::json(R"({"message":"no"})", 500)}) {
        stub->on("GET", "/report/tm/archetype-result/summary/v1", reply);
        // A fresh provider per pass, because the read belongs to construction; the second one
        // meets the 500 registered just above.
        RecordExplorerProvider explorer(args());
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(explorer.summary(), "");
        EXPECT_TRUE(handed.empty());
    }
}

// Inputs merge by key: the second call replaces "bp" and leaves "hr" alone, so two remain. As
// changed stays silent, a listener does not learn of new inputs from the signal.
TEST_F(RecordExplorerProviderTest, TemplateInputsAreAddedAndReplacedWithoutNotifying) {
    stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json("[]"));
    RecordExplorerProvider explorer(args());
    int notified = 0;
    QObject::connect(&explorer, &RecordExplorerProvider::changed, [&] { ++notified; });
    explorer.addTemplateInputs({{"bp", Json{{"label", "BP"}}}, {"hr", Json{{"label", "HR"}}}});
    explorer.addTemplateInputs({{"bp", Json{{"label", "Pressure"}}}});
    ASSERT_EQ(explorer.templateInputs().size(), 2u);
    EXPECT_EQ(explorer.templateInputs().at("bp").at("label"), "Pressure");
    EXPECT_EQ(explorer.templateInputs().at("hr").at("label"), "HR");
    EXPECT_EQ(notified, 0);
    // Lets the constructor's own summary read finish before the provider and the fixture are torn
    // down.
    ASSERT_TRUE(waitForReplies());
}

// The request is still open when its owner is deleted. The late reply must neither touch the dead
// object nor call onSummary, and handed can still be checked because it belongs to the fixture.
TEST_F(RecordExplorerProviderTest, AReplyAfterTheExplorerClosedChangesNothing) {
    stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json(R"([{"label":"A","value":5}])"));
    // Allocated by hand so that the provider can be ended at a chosen moment, before the wait lets
    // the reply in.
    auto* explorer = new RecordExplorerProvider(args());
    delete explorer;
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(handed.empty());
}

} // namespace
} // namespace his

namespace his {
namespace {

// Two views of the same saves are kept. savedValues() merges them under the last path segment,
// while lastValues() holds the newest map with its full paths.
TEST_F(RecordExplorerProviderTest, SavedValuesAreKeptByLastSegmentOverWhatWasKept) {
    stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json("[]"));
    RecordExplorerProvider explorer(args());
    int notified = 0;
    QObject::connect(&explorer, &RecordExplorerProvider::changed, [&] { ++notified; });
    EXPECT_FALSE(explorer.hasSavedValues("T1"));
    // Both keys shorten to "weight", so they collide and the later 71 replaces 70. The next save
    // adds "height" without dropping "weight".
    explorer.saveFilledTemplateData({{"T1", Json::parse(R"({"a/b/weight":70,"x/weight":71})")}});
    explorer.saveFilledTemplateData({{"T1", Json::parse(R"({"c/height":180})")}, {"T2", Json::object()}});
    EXPECT_EQ(explorer.savedValues().at("T1"), Json::parse(R"({"weight":71,"height":180})"));
    // An empty map still counts as saved, so the test is whether the template is known and not
    // whether it has values.
    EXPECT_TRUE(explorer.hasSavedValues("T2"));
    // Whole, the last map alone.
    ASSERT_NE(explorer.lastValues("T1"), nullptr);
    EXPECT_EQ(*explorer.lastValues("T1"), Json::parse(R"({"c/height":180})"));
    // An unknown template gives a null pointer, so callers have to check before they dereference.
    EXPECT_EQ(explorer.lastValues("T3"), nullptr);
    EXPECT_EQ(notified, 0);
    ASSERT_TRUE(waitForReplies());
}

// A loaded result goes into three places: the list of fills, the merged saved values and the last
// values. Four calls give three notifications, since the one without a template id is dropped
// whole.
TEST_F(RecordExplorerProviderTest, ALoadedFillIsRememberedAndReplacesTheSameTemplatesFill) {
    stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json("[]"));
    RecordExplorerProvider explorer(args());
    int notified = 0;
    QObject::connect(&explorer, &RecordExplorerProvider::changed, [&] { ++notified; });
    explorer.onResultLoaded(Json::parse(R"({"template":{"id":"T1"},"values":{"a/bp":"120/80"}})"));
    explorer.onResultLoaded(Json::parse(R"({"template":{"id":"T2"},"values":{}})"));
    explorer.onResultLoaded(Json::parse(R"({"template":{"id":"T1"},"values":{"a/hr":"72"}})"));
    explorer.onResultLoaded(Json::parse(R"({"template":{},"values":{"a":"b"}})"));  // no id: ignored
    ASSERT_EQ(explorer.filledTemplates().size(), 2u);
    // The second T1 fill removes the first and is appended, so T2 moves up to index 0. Code that
    // remembers an index across loads would point at the wrong fill.
    EXPECT_EQ(explorer.filledTemplates()[0]["template"]["id"], "T2");
    EXPECT_EQ(explorer.filledTemplates()[1]["values"], Json::parse(R"({"a/hr":"72"})"));
    // The merged values still hold "bp" from the replaced fill; replacing an entry in the list
    // does not clear what was saved from it.
    EXPECT_EQ(explorer.savedValues().at("T1"), Json::parse(R"({"bp":"120/80","hr":"72"})"));
    EXPECT_EQ(*explorer.lastValues("T1"), Json::parse(R"({"a/hr":"72"})"));
    EXPECT_EQ(notified, 3);
    ASSERT_TRUE(waitForReplies());
}

// A drag is added to the current height and taken when the result is above 300: 445 - 144 = 301 is
// kept, 445 - 145 = 300 is not. The toggle goes to 445 from any tested height above 445, and to
// 900 otherwise.
TEST_F(RecordExplorerProviderTest, HeightTogglesAndDragsAboveThreeHundred) {
    stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json("[]"));
    struct Case {
        std::vector<double> drags;  // applied from 445 before the toggle
        double afterDrags;
        double afterToggle;
    };
    const std::vector<Case> cases{
        {{}, 445, 900},
        {{455}, 900, 445},  // 445 + 455: taken, then back to 445
        {{-95}, 350, 900},  // 350 is not above 445
        {{-145}, 445, 900},  // ending at 300: ignored
        {{-144}, 301, 900},
        {{-100, -100}, 345, 900},  // the second would reach 245
    };
    for (const Case& c : cases) {
        RecordExplorerProvider explorer(args());
        int notified = 0;
        QObject::connect(&explorer, &RecordExplorerProvider::changed, [&] { ++notified; });
        for (double drag : c.drags) explorer.onUpdateExplorerHeight(drag);
        EXPECT_EQ(explorer.explorerHeight(), c.afterDrags);
        // Counted before the toggle, so that its single notification is checked apart from however
        // many the drags caused.
        const int dragNotes = notified;
        explorer.toggleHeight();
        EXPECT_EQ(explorer.explorerHeight(), c.afterToggle);
        EXPECT_EQ(notified, dragNotes + 1);
    }
    // The providers of the loop are already gone; any replies still on their way arrive here
    // without an owner.
    ASSERT_TRUE(waitForReplies());
}

TEST_F(RecordExplorerProviderTest, ExpandAllFlipsAndNotifies) {
    stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json("[]"));
    RecordExplorerProvider explorer(args());
    int notified = 0;
    QObject::connect(&explorer, &RecordExplorerProvider::changed, [&] { ++notified; });
    explorer.toggleExpanded();
    EXPECT_FALSE(explorer.isExpanded());
    explorer.toggleExpanded();
    EXPECT_TRUE(explorer.isExpanded());
    EXPECT_EQ(notified, 2);
    ASSERT_TRUE(waitForReplies());
}

// The counter counts characters and not UTF-8 bytes: "Ам: 5, " is seven characters but nine bytes,
// as each Cyrillic letter takes two.
TEST_F(RecordExplorerProviderTest, TheCounterTooltipCountsTheDescription) {
    stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json("[]"));
    RecordExplorerProvider empty(args());
    EXPECT_EQ(empty.emdDescriptionForFront(), "Даатгалд зориулсан үзлэгийн 300 тэмдэгтээс 0 тэмдэгт оруулсан байна.\n ");
    ASSERT_TRUE(waitForReplies());
    // Replaces the earlier reply for the next provider; the first one has already done its read.
    stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json(R"([{"label":"Ам","value":5}])"));
    RecordExplorerProvider filled(args());
    ASSERT_TRUE(his::test::waitFor([&] { return !filled.summary().empty(); }, 5000));
    // "Ам: 5, " is seven characters.
    EXPECT_EQ(filled.emdDescriptionForFront(),
              "Даатгалд зориулсан үзлэгийн 300 тэмдэгтээс 7 тэмдэгт оруулсан байна.\n Ам: 5, ");
}

} // namespace
} // namespace his
