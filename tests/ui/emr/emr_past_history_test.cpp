// The past history through its widgets: nothing in the detail pane before a click, the clicked
// item black and the others in the accent colour, a fold and the clicked item kept across the
// explorer's tabs, "View" opening the record's tab, and a picture of the history with an item open.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/lab/lab_result_screen.h"
#include "ui/common/pane_drag_handle.h"
#include "ui/emr/emr_past_history.h"
#include "ui/emr/record_explorer.h"
#include "ui/theme/theme.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Fixture for the history view on a stub server. SetUp registers a reply for each route the view's
// searches use and then shows the window; history() builds the view. A test that needs other data
// registers its reply before it calls history(), and the later registration of a route then takes
// the place of the one here.
class EmrPastHistoryTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        // One path serves two searches, so the handler looks at the body: with "parentId" it
        // answers the visit v9 made under the admission, otherwise the two outpatient visits. v1
        // and v2 share the speciality sp1, so they fall into one "Heart" group.
        stub->on("POST", "/main/visit/search", [](const test::RecordedRequest& r) {
            if (r.body.find("parentId") != std::string::npos)
                return StubReply::json(R"({"data":[{"id":"v9","dateCreated":"2025-05-26T08:30:00"}]})");
            return StubReply::json(R"({"data":[
                {"id":"v1","visitDate":"2025-05-30T09:15:00","speciality":{"id":"sp1","name":"Heart"}},
                {"id":"v2","visitDate":"2025-05-29T14:00:00","speciality":{"id":"sp1","name":"Heart"}}]})");
        });
        stub->on("POST", "/laboratory/visits/result-by-date", StubReply::json("[]"));
        stub->on("POST", "/radiology/study/search", StubReply::json(R"({"data":[
            {"id":"st1","dateCreated":"2025-05-26T10:30:00","order":{"id":"o1","service":{"id":"sv1","name":"X-ray"}}}]})"));
        // The admission brings its own visit av1. Together with v9 from the search above, that
        // makes two lines under the path {1, 0, 0}.
        stub->on("POST", "/ipd/admission/search", StubReply::json(R"({"data":[
            {"id":"ad1","voided":false,"visitId":"av1","admissionDate":"2025-05-25T11:00:00","location":{"id":"w1","name":"Ward 3"}}]})"));
        stub->on("POST", "/encounter/encounter/templates", StubReply::json("[]"));
        showWindow(QSize(1200, 800));
    }
    // Builds the view for patient p1 and returns once its searches are answered. The window owns
    // the view from setCentralWidget on, so a test must not delete it. The wait is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    EmrPastHistory* history() {
        auto* view = new EmrPastHistory("p1", window_.get());
        window_->setCentralWidget(view);
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return view;
    }
    // A path holds the index at each level from the top: {0} is "OPD", {0, 0} its first
    // speciality, {0, 0, 1} the orders in it. A tile inside a folded group is not visible to the
    // root and gives nullptr, so the groups above it have to be open first.
    static HistoryListTile* tile(QWidget* root, const HistoryGroupPath& path) {
        for (auto* t : root->findChildren<HistoryListTile*>())
            if (t->path() == path && t->isVisibleTo(root)) return t;
        return nullptr;
    }
    static void tap(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
        test::settle();
    }
    // Unfolds the groups on the path, top first.
    static void unfold(QWidget* root, const HistoryGroupPath& path) {
        // For {0, 0, 1} the prefixes are {0}, {0, 0} and {0, 0, 1}. The outer group comes first
        // because tile() finds visible tiles alone. A group that is already open is left as it is,
        // since a tap would fold it.
        for (std::size_t depth = 1; depth <= path.size(); ++depth) {
            const HistoryGroupPath prefix(path.begin(), path.begin() + long(depth));
            HistoryListTile* t = tile(root, prefix);
            // A failed ASSERT leaves this helper but not the calling test; the depth tells at
            // which level the tile was missing.
            ASSERT_TRUE(t) << depth;
            if (!t->body()->isVisible()) tap(t->header());
        }
    }
    // The visible lines in the order of the widget tree, which the tests index into. Lines in
    // folded groups are left out, so an index depends on what is open at the time of the call.
    static std::vector<HistoryItemLine*> lines(QWidget* root) {
        std::vector<HistoryItemLine*> out;
        for (auto* line : root->findChildren<HistoryItemLine*>())
            if (line->isVisibleTo(root)) out.push_back(line);
        return out;
    }
};

} // namespace HIS_LOCAL

using HIS_LOCAL::EmrPastHistoryTest;

TEST_F(EmrPastHistoryTest, TheClickedItemFillsTheDetailAndTurnsBlack) {
    EmrPastHistory* view = history();
    EXPECT_EQ(view->listPane()->width(), 250);
    EXPECT_EQ(view->dragHandle()->width(), PaneDragHandle::kWidth);
    EXPECT_EQ(view->dragHandle()->cursor().shape(), Qt::SplitHCursor);
    // No child at all, so an untouched detail pane has no placeholder either.
    EXPECT_TRUE(view->detail()->findChildren<QWidget*>().isEmpty());
    // "OPD" open with its speciality folded; "IPD" folded; the marks follow the folds.
    ASSERT_TRUE(tile(view, {0}) && tile(view, {1}));
    EXPECT_EQ(tile(view, {0})->mark()->codePoint(), Glyph::minus);
    EXPECT_EQ(tile(view, {1})->mark()->codePoint(), Glyph::addBoxOutline);
    EXPECT_EQ(tile(view, {0, 0})->title(), "Heart");
    // "OPD" is open, but the items sit two levels further down, behind folded groups.
    EXPECT_TRUE(lines(view).empty());

    unfold(view, {0, 0, 0});
    unfold(view, {0, 0, 1});
    std::vector<HistoryItemLine*> shown = lines(view);
    ASSERT_EQ(shown.size(), 4u);  // two visits under notes, the same two under orders
    EXPECT_EQ(shown[0]->text(), "2025/05/30 09:15");
    // Indices 0 and 1 are the notes, 2 and 3 the orders, so this is the first order.
    tap(shown[2]);
    shown = lines(view);
    const auto& t = theme::current();
    // The same visits stand under both groups. A selection kept by visit alone would turn two
    // lines black; here index 2 must be the single one.
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i]->textColor(), i == 2 ? t.ink : t.primaryTone) << i;
    EXPECT_TRUE(view->detail()->findChild<QWidget*>("emrHistoryTable"));

    // A note replaces the order table with the button that opens the record, and the black moves
    // along with the click.
    tap(shown[0]);
    EXPECT_FALSE(view->detail()->findChild<QWidget*>("emrHistoryTable"));
    EXPECT_TRUE(view->detail()->findChild<AppSolidButton*>("pastHistoryViewRecord"));
    shown = lines(view);
    EXPECT_EQ(shown[0]->textColor(), t.ink);
    EXPECT_EQ(shown[2]->textColor(), t.primaryTone);
}

TEST_F(EmrPastHistoryTest, AFoldAndTheClickedItemSurviveATabSwitch) {
    // The explorer's first tab sends requests of its own for v0; these empty replies let it
    // settle.
    stub->on("POST", "/report/tm/template/search", StubReply::json("[]"));
    stub->on("POST", "/report/tm/archetype-result/search", StubReply::json("[]"));
    stub->on("GET", "/report/tm/archetype-result/summary/v0", StubReply::json("[]"));
    stub->on("GET", "/file/exam/list/v0", StubReply::json("[]"));
    stub->on("GET", "/file/exam/list/base64/v0_endoscopy", StubReply::json("[]"));
    RecordExplorerArgs args;
    args.patientId = "p1";
    args.visitId = "v0";
    auto* explorer = new RecordExplorer(args, std::nullopt, window_.get());
    window_->setCentralWidget(explorer);
    EXPECT_TRUE(waitForReplies());
    test::settle();
    // Nothing is fetched before the tab is shown.
    EXPECT_FALSE(explorer->pastHistory());
    EXPECT_TRUE(stub->requestsTo("POST", "/main/visit/search").empty());
    // Selecting tab 1 is what creates the history view, which is why pastHistory() was null until
    // now.
    explorer->onSelectExplorerTab(1);
    EmrPastHistory* view = explorer->pastHistory();
    ASSERT_TRUE(view);
    EXPECT_TRUE(waitForReplies());
    test::settle();

    unfold(view, {0, 0, 1});
    tap(lines(view)[0]);
    ASSERT_TRUE(view->detail()->findChild<QWidget*>("emrHistoryTable"));
    // Folding the top group hides the clicked line, yet the detail pane must keep its table
    // through the switch below.
    tap(tile(view, {0})->header());
    EXPECT_FALSE(tile(view, {0})->body()->isVisible());

    explorer->onSelectExplorerTab(2);
    test::settle();
    explorer->onSelectExplorerTab(1);
    test::settle();
    // The same pointer and a single admission search show that the view is kept, neither built
    // again nor loaded again.
    EXPECT_EQ(explorer->pastHistory(), view);
    EXPECT_FALSE(tile(view, {0})->body()->isVisible());
    EXPECT_EQ(tile(view, {0})->mark()->codePoint(), Glyph::addBoxOutline);
    EXPECT_TRUE(view->detail()->findChild<QWidget*>("emrHistoryTable"));
    EXPECT_EQ(stub->requestsTo("POST", "/ipd/admission/search").size(), 1u);
}

TEST_F(EmrPastHistoryTest, ViewOpensTheVisitsRecordAsAnOutpatientRecord) {
    test::RecordingTabPort tabs;
    // The speciality name holds "&" and "=", which would break the query string of the tab's path
    // if they were not escaped.
    stub->on("POST", "/appointment/appointment/search", StubReply::json(R"({"data":[
        {"id":"a1","visitId":"v9","emd":false,"specialityId":"sp1","speciality":{"id":"sp1","name":"A&B=C"},
         "patient":{"id":"p1","firstName":"Bold","lastName":"Dorj"}}]})"));
    EmrPastHistory* view = history();
    // The admission's own visit, then its visit v9: both open as "opd".
    unfold(view, {1, 0, 0});
    std::vector<HistoryItemLine*> shown = lines(view);
    ASSERT_EQ(shown.size(), 2u);
    tap(shown[1]);
    auto* open = view->detail()->findChild<AppSolidButton*>("pastHistoryViewRecord");
    ASSERT_TRUE(open);
    QTest::mouseClick(open, Qt::LeftButton);
    // The tab opens after the appointment search has answered, so the test polls for it instead of
    // reading the list right after the click.
    ASSERT_TRUE(test::waitFor([&] { return !tabs.opened.empty(); }, 5000));
    EXPECT_EQ(tabs.opened[0].title, "EMR (Bold Dorj)");
    // "A&B=C" becomes A%26B%3DC, and emrType is "opd" although the item was clicked under "IPD".
    EXPECT_EQ(tabs.opened[0].path,
              "/emr-home?visitId=v9&emrType=opd&patientId=p1&appointmentId=a1&speciality=A%26B%3DC&emd=false"
              "&specialityId=sp1");
    const auto searches = stub->requestsTo("POST", "/appointment/appointment/search");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_NE(searches[0].body.find(R"("value":"v9")"), std::string::npos);
}

TEST_F(EmrPastHistoryTest, ALaboratoryItemShowsItsResultInTheResultView) {
    // Replaces the fixture's empty list for this route, so it has to come before history().
    stub->on("POST", "/laboratory/visits/result-by-date", StubReply::json(R"([
        {"visit":{"id":"lv1","dateCreated":"2025-05-28T08:00:00"},"specimens":[
         {"id":"s1","type":{"nameMn":"Биохими"},"collectedUserId":"u1","detail":[{"nameMn":"Глюкоз","result":"7.5","flag":"H"}]}]}])"));
    // Turns the collector's id u1 into the name "Bold" that the specimen block shows.
    stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"practitioners":{"u1":{"fullName":"Bold"}}})"));
    EmrPastHistory* view = history();
    unfold(view, {0, 1, 2});
    const std::vector<HistoryItemLine*> shown = lines(view);
    ASSERT_EQ(shown.size(), 1u);
    tap(shown[0]);
    auto* results = view->detail()->findChild<LabResultScreen*>();
    ASSERT_TRUE(results);
    EXPECT_FALSE(results->visitId()) << "the result is given, not loaded again";
    ASSERT_TRUE(results->content());
    const auto blocks = results->content()->findChildren<QWidget*>("labResultSpecimen");
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0]->findChild<QWidget*>("labResultCollected")->findChild<QLabel*>("labResultStaffName")->text(), "Bold");
    // Waits before the last check, since a request still on its way would otherwise be missed.
    EXPECT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("GET", "/laboratory/visits/result/lv1").empty());
}

TEST_F(EmrPastHistoryTest, APictureOfTheHistoryWithAnItemOpen) {
    // Set before the view is built, so that its texts are made in the picture's language.
    test::usePictureTexts();
    EmrPastHistory* view = history();
    unfold(view, {0, 0, 0});
    unfold(view, {0, 1, 3});
    unfold(view, {1, 0, 0});
    const std::vector<HistoryItemLine*> shown = lines(view);
    ASSERT_FALSE(shown.empty());
    tap(shown.back());
    test::settleLayout(view);
    // Without the variable the test still opens the groups and the item but writes no file. The
    // directory must exist, as save() does not create it.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(view->grab().save(dir + QStringLiteral("/past-history.png")));
    }
}

} // namespace
} // namespace his
