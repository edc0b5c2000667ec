// The FHIR tab on the stub: the drag handle's limits, a table group and a card chosen into the
// detail pane, the record explorer's FHIR page, and a picture of the tab with its records.
#include <algorithm>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/brand_colors.h"
#include "core/net/load_slot.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/context_scope.h"
#include "ui/emr/record_explorer.h"
#include "ui/common/pane_drag_handle.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/fhir/emr_fhir_tab.h"
#include "ui/fhir/fhir_appointment_drawer.h"
#include "ui/fhir/fhir_detail_views.h"
#include "ui/fhir/fhir_group_views.h"
#include "ui/fhir/fhir_screens.h"
#include "ui/fhir/fhir_tab_parts.h"
#include "ui/fhir/fhir_value_widgets.h"

using namespace his;
using his::test::StubReply;

namespace {

// Exercises the FHIR tab as a user would: dragging its handle, opening groups and cards, watching
// the batch-job poll and reaching the tab through the record explorer. The fixture answers every
// resource type with an empty list, and loadedTab then replaces three of those replies so that
// exactly three groups appear. Helpers collect the visible lines by object name and send mouse
// events, after which the tests compare the widgets with the tab's holder. Replies must be
// registered before a tab is made, because a tab given a patient and hospital loads without
// further calls.
class EmrFhirTabTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        // The base address is pointed at the stub, so requests built from the environment stay
        // inside the test.
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        // The types are taken from the provider's own list, so a newly added type gets an empty
        // reply here without a change to the test.
        for (const auto& [type, table] : EmrFhirTabProvider::resourceTypes())
            stub->on("GET", "/report/" + type + "/patient/pat-9", StubReply::json("[]"));
        stub->on("POST", "/report/api/query/execute/patient",
                 StubReply::json(R"({"data":[{"id":"pat-9","nationalityId":"УБ99010203"}]})"));
        showWindow(QSize(1400, 800));
    }
    static FhirHospital hospital() {
        FhirHospital h;
        h.id = "h2";
        h.name = "Second Clinic";
        h.fhirLink = "https://h2.example.org/fhir";
        return h;
    }
    // A tab of the batch list's kind with its records shown.
    static constexpr const char* kOneEncounter =
        R"([{"id":"e1","basedOn":[{"display":"Visit"}],"actualPeriod":{"start":"2026-03-01T09:00:00+08:00"}}])";
    EmrFhirTab* loadedTab(const char* encounters = kOneEncounter) {
        // These replies take the place of the empty ones from SetUp: two conditions, one flag and
        // the given encounters.
        stub->on("GET", "/report/Condition/patient/pat-9", StubReply::json(R"([{"id":"c1"},{"id":"c2"}])"));
        stub->on("GET", "/report/Flag/patient/pat-9", StubReply::json(R"([{"id":"f1"}])"));
        stub->on("GET", "/report/encounter/patient/pat-9", StubReply::json(encounters));
        auto* tab = new EmrFhirTab(std::string("pat-9"), hospital(), window_.get());
        window_->setCentralWidget(tab);
        // Types with an empty list form no group, so three groups mean that Condition, Flag and
        // encounter have all arrived.
        EXPECT_TRUE(test::waitFor([&] { return !tab->holder().loading() && tab->holder().groups().size() == 3u; }, 5000));
        test::settle();
        return tab;
    }
    static std::vector<QPushButton*> named(QWidget* root, const char* name) {
        std::vector<QPushButton*> out;
        // Hidden widgets stay in the object tree, so findChildren would return them too; the
        // filter keeps what the user can see.
        for (auto* b : root->findChildren<QPushButton*>(QLatin1String(name)))
            if (b->isVisible()) out.push_back(b);
        return out;
    }
    static std::vector<FhirTapLine*> tapLines(QWidget* root, const char* name) {
        std::vector<FhirTapLine*> out;
        for (auto* l : root->findChildren<FhirTapLine*>(QLatin1String(name)))
            if (l->isVisible()) out.push_back(l);
        return out;
    }
    // Press, move and release are sent straight to the handle, with dx measured from the press
    // point. Global positions are given as well, since the handle itself moves when the list
    // changes width.
    static void drag(QWidget* handle, int dx) {
        const QPoint at(1, 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, handle->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(handle, &press);
        const QPoint to = at + QPoint(dx, 0);
        // A move event has no button of its own, but the left button must be listed as held for it
        // to count as a drag.
        QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(handle, &release);
        test::settle();
    }
};

// Moves that would reach 100 or 500 are ignored, not clamped.
TEST_F(EmrFhirTabTest, TheHandleResizesTheListWithinItsLimits) {
    auto* tab = new EmrFhirTab(std::nullopt, std::nullopt, window_.get());
    window_->setCentralWidget(tab);
    test::settle();
    EXPECT_EQ(tab->dragHandle()->width(), PaneDragHandle::kWidth);
    EXPECT_EQ(tab->dragHandle()->cursor().shape(), Qt::SplitHCursor);
    struct Case {
        int dx;
        int width;
    };
    // The cases run in sequence, each from the width the last one left. From 250, -150 would give
    // 100 and +250 would give 500, so both are ignored; -149 gives 101, and a further -1 is
    // ignored. Then 101 + 398 gives 499, +1 is ignored, and 499 - 199 gives 300.
    const Case cases[] = {{-150, 250}, {250, 250}, {-149, 101}, {-1, 101}, {398, 499}, {1, 499}, {-199, 300}};
    for (const Case& c : cases) {
        drag(tab->dragHandle(), c.dx);
        EXPECT_EQ(tab->listColumn()->width(), c.width) << c.dx;
    }
}

TEST_F(EmrFhirTabTest, ATableGroupAndACardFillTheDetailPane) {
    EmrFhirTab* tab = loadedTab();
    // With a hospital given, the button for choosing one is not made at all, rather than merely
    // hidden.
    EXPECT_FALSE(tab->findChild<QWidget*>("fhirTabChooseHospital"));
    EXPECT_EQ(tab->findChild<QLabel*>("fhirTabChosen")->text(), translate("Chosen") + ": Second Clinic");
    // The detail pane is a stack: index 0 is the not-found picture, 1 a record's card and 2 a
    // group's table.
    EXPECT_EQ(tab->detail()->currentIndex(), 0);
    EXPECT_TRUE(tab->findChild<QWidget*>("fhirTabNotFound")->isVisible());
    auto* button = tab->findChild<FhirCreateAppointmentRequestBtn*>("fhirAppointmentButton");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());

    std::vector<QString> lines;
    for (QPushButton* line : named(tab, "fhirTabGroupLine")) lines.push_back(line->text());
    // The lines are sorted so that the comparison does not depend on the order of the groups.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<QString>{translate("Condition") + " (2)", translate("Flag") + " (1)"}));
    // The count in the label picks out Condition, the one table group with two records, whatever
    // the language.
    for (QPushButton* line : named(tab, "fhirTabGroupLine"))
        if (line->text().endsWith(" (2)")) QTest::mouseClick(line, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(tab->detail()->currentIndex(), 2);
    auto* table = tab->findChild<FhirRecordsGroupListTable*>("fhirGroupTable");
    ASSERT_TRUE(table);
    // The property holds the untranslated title, unlike the line's text, which goes through
    // translate.
    EXPECT_EQ(table->property("groupTitle").toString(), "Condition");
    EXPECT_EQ(table->table()->model().rowCount(), 2);
    EXPECT_EQ(table->table()->model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), translate("Date"));

    // Encounters are shown as a folding tile instead of a table line. It starts folded, so its
    // item appears only after the header is clicked.
    ASSERT_EQ(tapLines(tab, "fhirListTileHeader").size(), 1u);
    EXPECT_EQ(tapLines(tab, "fhirListTileHeader")[0]->text(), translate("encounter") + " (1)");
    EXPECT_TRUE(tapLines(tab, "fhirListTileItem").empty());
    QTest::mouseClick(tapLines(tab, "fhirListTileHeader")[0], Qt::LeftButton);
    test::settle();
    ASSERT_EQ(tapLines(tab, "fhirListTileItem").size(), 1u);
    // The label joins the first "basedOn" display with the period's start, which is printed
    // exactly as received.
    EXPECT_EQ(tapLines(tab, "fhirListTileItem")[0]->text(), "Visit (2026-03-01T09:00:00+08:00)");
    QTest::mouseClick(tapLines(tab, "fhirListTileItem")[0], Qt::LeftButton);
    test::settle();
    EXPECT_EQ(tab->detail()->currentIndex(), 1);
    auto* card = tab->findChild<FhirEncounterDetails*>("fhirEncounterDetails");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->holder().encounter().id, "e1");
    // The context is looked up from the card itself, which shows that the hospital's link reaches
    // widgets inside the detail pane.
    const FhirTabContext* context = findContext<FhirTabContext>(card);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->fhirLink, "https://h2.example.org/fhir");
    EXPECT_TRUE(tapLines(tab, "fhirListTileItem")[0]->property("selected").toBool());
}

// The tile folds and unfolds the tab's group, and its black line follows the tab's selection.
TEST_F(EmrFhirTabTest, TheListTileFollowsTheTabsGroupAndSelection) {
    EmrFhirTab* tab = loadedTab(R"([{"id":"e1","basedOn":[{"display":"First"}]},{"id":"e2","basedOn":[{"display":"Second"}]}])");
    // The state is read from the holder and not from the tile, so the test shows that a click on
    // the header changes the tab's own group.
    auto expanded = [&] {
        for (const auto& group : tab->holder().groups())
            if (group.title == "encounter") return group.isExpanded;
        return false;
    };
    EXPECT_FALSE(expanded());
    QTest::mouseClick(tapLines(tab, "fhirListTileHeader")[0], Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(expanded());
    const QColor brand = QColor::fromRgba(kBrandColor);
    // An item counts as black when its text colour differs from the brand colour; the exact shade
    // is not checked.
    auto colours = [&] {
        std::vector<bool> black;
        for (FhirTapLine* line : tapLines(tab, "fhirListTileItem"))
            black.push_back(line->palette().color(QPalette::WindowText) != brand);
        return black;
    };
    EXPECT_EQ(colours(), (std::vector<bool>{false, false}));
    // Picking the second item must also turn the first one back, so both colours are compared
    // after each click.
    for (int pick : {0, 1}) {
        QTest::mouseClick(tapLines(tab, "fhirListTileItem")[pick], Qt::LeftButton);
        test::settle();
        EXPECT_EQ(colours(), (std::vector<bool>{pick == 0, pick == 1})) << pick;
    }
    QTest::mouseClick(tapLines(tab, "fhirListTileHeader")[0], Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(expanded());
    EXPECT_TRUE(tapLines(tab, "fhirListTileItem").empty());
}

// Three failed asks of the batch-job poll show the error with "Retry" instead of the circle; a
// retry asks again; the hidden tab's poll rests and the shown tab asks again.
TEST_F(EmrFhirTabTest, AStoppedPollShowsItsErrorAndRetriesAndAHiddenTabRests) {
    constexpr const char* kJobs = "/report/api/query/execute/batch-job";
    stub->on("POST", kJobs, StubReply::json(R"({"message":"No route"})", 404));
    // The last argument shortens the poll's interval to 2 ms, so that several asks fit well inside
    // the timeouts.
    auto* tab = new EmrFhirTab(std::nullopt, std::nullopt, window_.get(), std::chrono::milliseconds(2));
    window_->setCentralWidget(tab);
    test::settle();
    auto* notice = tab->findChild<FhirPollStopped*>(QStringLiteral("fhirPollStopped"));
    auto* busy = tab->findChild<QWidget*>(QStringLiteral("fhirTabBatchBusy"));
    ASSERT_TRUE(notice && busy);
    EXPECT_FALSE(notice->isVisible());
    (void)tab->holder().startBatchJobTimer();
    ASSERT_TRUE(test::waitFor([&] { return tab->holder().pollStopped(); }, 5000));
    test::settle();
    // The exact count matters: the poll gives up after the third failure and sends no fourth ask.
    EXPECT_EQ(stub->requestsTo("POST", kJobs).size(), 3u);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->textLabel()->text(), translate("Poll_stopped").arg(QStringLiteral("No route")));
    EXPECT_FALSE(busy->isVisible());

    // The reply now succeeds with a job still in progress, which keeps the poll going.
    stub->on("POST", kJobs, StubReply::json(R"({"data":[{"id":"j1","status":"IN_PROGRESS"}]})"));
    QTest::mouseClick(notice->retryButton(), Qt::LeftButton);
    // Three asks failed before, so five in total means at least two since the retry: polling has
    // resumed, not just asked once.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kJobs).size() >= 5u; }, 5000));
    test::settle();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(busy->isVisible());

    // This run's task is kept so that its ending can be read. Hiding the tab finishes it as
    // overtaken, not as a failure.
    auto run = tab->holder().startBatchJobTimer();
    tab->hide();
    ASSERT_TRUE(test::waitFor([&] { return run.isReady(); }, 5000));
    EXPECT_EQ(QCoro::waitFor(std::move(run)), LoadSlot::PollEnd::overtaken);
    // An ask may still be under way when the tab hides, so the baseline is counted after its reply
    // has arrived.
    ASSERT_TRUE(waitForReplies());
    const std::size_t rested = stub->requestsTo("POST", kJobs).size();
    tab->show();
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kJobs).size() > rested; }, 5000));
    // The poll would otherwise go on asking, so it is stopped before the fixture takes the stub
    // down.
    tab->holder().stop();
}

// The explorer's FHIR page holds the tab, made without arguments: nothing asked, the choice
// buttons and the not-found picture shown.
TEST_F(EmrFhirTabTest, TheExplorersFhirPageShowsTheTab) {
    // The views are installed before the explorer is built, since its FHIR page is made through
    // the installed page maker.
    installFhirViews();
    RecordExplorerArgs args;
    args.patientId = "p1";
    args.visitId = "v1";
    stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json("[]"));
    auto* explorer = new RecordExplorer(std::move(args), std::nullopt, window_.get());
    window_->setCentralWidget(explorer);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    QWidget* page = explorer->page(ExplorerTab::fhir);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), "recordExplorerFhir");
    auto* tab = page->findChild<EmrFhirTab*>();
    // The maker is cleared once the page exists and before the fatal check, so it is reset even
    // when the tab is missing.
    installFhirPageMaker({});
    ASSERT_TRUE(tab);
    // The page has to be the current one, because visibility checks fail for widgets on a tab that
    // is not shown.
    explorer->tabs()->setCurrentWidget(page);
    test::settle();
    EXPECT_TRUE(tab->isVisible());
    EXPECT_TRUE(tab->findChild<QWidget*>("fhirTabChooseHospital")->isVisible());
    EXPECT_TRUE(tab->findChild<QWidget*>("fhirTabChooseBatch")->isVisible());
    EXPECT_EQ(tab->detail()->currentIndex(), 0);
    // No hospital has been chosen, so the appointment button is absent.
    EXPECT_FALSE(tab->findChild<QWidget*>("fhirAppointmentButton"));
    // Every recorded request is checked: the explorer may make its own calls, but none may go to
    // the query paths that the FHIR tab uses.
    for (const auto& r : stub->requests()) EXPECT_EQ(r.path.find("/report/api/query"), std::string::npos) << r.path;
}

TEST_F(EmrFhirTabTest, APictureOfTheTab) {
    // The picture texts are set before the tab is built, so its labels are created with them.
    test::usePictureTexts();
    EmrFhirTab* tab = loadedTab();
    QTest::mouseClick(tapLines(tab, "fhirListTileHeader")[0], Qt::LeftButton);
    test::settle();
    for (QPushButton* line : named(tab, "fhirTabGroupLine"))
        if (line->text().endsWith(" (2)")) QTest::mouseClick(line, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(tab->detail()->currentIndex(), 2);
    // The picture is written only when this variable names a folder; without it the test still
    // checks that the group's table opens.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(tab->grab().save(dir + QStringLiteral("/fhir-tab.png")));
    }
}

} // namespace
