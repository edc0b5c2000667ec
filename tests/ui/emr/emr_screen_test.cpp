// The record screen through the real router against the loopback stub: the loading overlay,
// then the slots; a picked patient opens the order history only while the record tab is current;
// a refresh mark reloads the record once.
#include <memory>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/emr/emr_provider.h"
#include "core/patient/patient.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/mounted_window.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_loading.h"
#include "ui/common/context_scope.h"
#include "ui/emr/emr_header.h"
#include "ui/emr/emr_screen.h"
#include "ui/emr/form_explorer.h"
#include "ui/emr/record_explorer.h"
#include "ui/frame/my_app.h"
#include "ui/frame/router_view.h"
#include "ui/screens.h"

namespace his {
namespace {

using test::StubReply;

// The query fills the screen's inputs: v2 and p1 are the ids stubbed below, and emrType=opd
// arrives as EMRType::outpatient in the record context and as "OUTPATIENT" in the order table's.
constexpr const char* kRecord = "/emr-home?visitId=v2&patientId=p1&emrType=opd&speciality=Heart";

// Mounts the application window over the stub and reaches the record screen by its route, as a
// user's navigation would. A test opens the record with openRecord(), calls finish() to let the
// load and its replies run out, and then inspects the slots or pushes a change through app().
// Picked patients and refresh marks travel through that shared AppProvider, and the screen reacts
// to them.
class EmrScreenTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The login is stored before the window is mounted, so the application starts with a token
        // and a user already in place. The exp value lies decades ahead.
        prefs().setToken("token-1");
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1"})"));
        // The process id in this claim is what makes the strip slot visible in the overlay test.
        stub->on("POST", "/emd/emdDiagnosis/search",
                 StubReply::json(R"({"data":[{"id":"d1","insuranceProcessId":"ip1"}],"totalCount":1})"));
        mounted_ = std::make_unique<test::MountedWindow>();
    }
    // The window goes first, so its screens are destroyed while the stub server they talk to still
    // exists.
    void TearDown() override {
        mounted_.reset();
        ServerFixture::TearDown();
    }
    AppProvider& app() { return mounted_->app(); }
    void go(const QString& location) {
        app().router().go(location);
        test::settle();
    }
    // Null when the current page is something other than a record screen, which is why tests
    // assert on it before use.
    EmrScreen* screen() { return qobject_cast<EmrScreen*>(mounted_->currentPage()); }
    // Opens the record with its visit answered after `delay`, and waits for the run to end.
    EmrScreen* openRecord(std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
        // The answer is registered before the route changes, because opening the screen starts the
        // request. The handler keeps its own copy of `delay`, as it runs after this function has
        // returned. The record may still be loading on return; finish() is what waits for it.
        stub->on("GET", "/main/visit/v2", [delay](const test::RecordedRequest&) {
            StubReply reply = StubReply::json(R"({"id":"v2","status":"SCHEDULED"})");
            reply.delay = delay;
            return reply;
        });
        go(kRecord);
        return screen();
    }
    // Waits in three steps: the record's own loading flag, the replies still under way, then the
    // events they queued. `s` must not be null. A failed ASSERT leaves this helper but not the
    // test that called it.
    static void finish(EmrScreen* s) {
        ASSERT_TRUE(his::test::waitFor([&] { return !s->record().isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    static std::vector<Patient> onePatient() {
        Patient p;
        // Differs from the record's own p1, so the dialog argument checked later can have come
        // from the picked patient alone.
        p.id = "p9";
        return {p};
    }

    std::unique_ptr<test::MountedWindow> mounted_;
};

TEST_F(EmrScreenTest, ShowsTheOverlayWhileLoadingThenTheSlots) {
    // The 300 ms delay holds the visit's answer back, so the screen is still loading when the
    // checks below run.
    EmrScreen* s = openRecord(std::chrono::milliseconds(300));
    ASSERT_NE(s, nullptr);
    auto* overlay = s->findChild<AppFullScreenLoader*>(QStringLiteral("emrLoading"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(s->record().isLoading());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(s->headerSlot()->isVisible());
    // The overlay covers this screen only, never the window.
    EXPECT_FALSE(overlay->isWindow());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    finish(s);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(s->headerSlot()->isVisible());
    EXPECT_TRUE(s->stripSlot()->isVisible());  // the claim line has a process id
    ASSERT_NE(s->orderTableSlot(), nullptr);
    auto* scroll = s->findChild<QScrollArea*>(QStringLiteral("emrScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->widget()->isAncestorOf(s->explorerSlot()));
    EXPECT_TRUE(scroll->widget()->isAncestorOf(s->orderTableSlot()));

    // The contexts are looked up from the slots, the way a widget placed inside them would find
    // them. They carry the route's visit and type and, for the table, the loaded patient.
    const RecordContext* record = findContext<RecordContext>(s->explorerSlot());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->visitId, "v2");
    EXPECT_EQ(record->emrType, EMRType::outpatient);
    const OrderTableContext* table = findContext<OrderTableContext>(s->orderTableSlot());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->type, "OUTPATIENT");
    EXPECT_FALSE(table->readOnly);
    ASSERT_TRUE(table->patient);
    EXPECT_EQ(table->patient->id, "p1");
}

TEST_F(EmrScreenTest, APickedPatientOpensTheOrderHistoryOnlyWhileTheRecordIsCurrent) {
    // Both ports stand in for the real dialogs and popups and record what was asked for, so the
    // test can read names and arguments without a window opening.
    test::ScriptedDialogPort dialogs;
    test::RecordingPopupPort popups;
    finish(openRecord());
    app().setPatients(onePatient());
    // The screen takes the picked patient by emptying the shared list, so an empty list marks the
    // pick as handled.
    ASSERT_TRUE(his::test::waitFor([&] { return app().patients().empty(); }, 3000));
    test::settle();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "DialogOrderHistory");
    EXPECT_EQ(dialogs.opened[0].arguments["patientId"], "p9");
    ASSERT_EQ(popups.shown.size(), 1u);  // the dialog picked nothing
    EXPECT_EQ(translate(popups.shown[0].text), "No visit was found for this patient.");

    // With the dashboard current, the same pick must stay in the list for another taker: the
    // dialog count remains 1 and the list still holds one patient.
    go(QStringLiteral("/dashboard"));
    app().setPatients(onePatient());
    test::settle();
    EXPECT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(app().patients().size(), 1u);
}

TEST_F(EmrScreenTest, ARefreshMarkReloadsOnceAndKeepsOtherMarks) {
    EmrScreen* s = openRecord();
    finish(s);
    // Drops the requests of the first load, so the counts of 1 below belong to the reload alone.
    stub->clearRequests();
    // Two marks are set, and the screen may remove just its own; the other has to survive for the
    // screen it is meant for.
    app().setRefreshPath(QStringLiteral("/search_profile"));
    app().setRefreshPath(QStringLiteral("/emr-home"));
    finish(s);
    EXPECT_EQ(stub->requestsTo("GET", "/main/visit/v2").size(), 1u);
    EXPECT_EQ(stub->requestsTo("GET", "/main/patient/p1").size(), 1u);
    EXPECT_EQ(stub->requestsTo("POST", "/emd/emdDiagnosis/search").size(), 1u);
    EXPECT_FALSE(app().refreshPaths().contains(QStringLiteral("/emr-home")));
    EXPECT_TRUE(app().refreshPaths().contains(QStringLiteral("/search_profile")));
    EXPECT_EQ(screen(), s);  // reloaded in place
}

// A second screen of the shown visit (another tab of it) reloads with the first; a screen of
// another visit, built before them, neither takes the mark nor reloads.
TEST_F(EmrScreenTest, ARefreshMarkReloadsEveryOpenScreenOfTheShownVisit) {
    stub->on("GET", "/main/visit/v3", StubReply::json(R"({"id":"v3","status":"SCHEDULED"})"));
    // Builds a screen outside the router. The null second argument means it makes its own record
    // state, and the order table is left out.
    const auto screenOf = [](const char* visitId) {
        EmrScreenInputs inputs;
        inputs.visitId = visitId;
        inputs.patientId = "p1";
        inputs.showOrderTable = false;
        return std::make_unique<EmrScreen>(inputs, nullptr);
    };
    // Built first on purpose of the check: if it took the mark, the two screens of v2 would find
    // none left.
    const auto other = screenOf("v3");
    EmrScreen* shown = openRecord();
    finish(shown);
    const auto second = screenOf("v2");
    finish(second.get());
    finish(other.get());
    stub->clearRequests();

    app().setRefreshPath(QStringLiteral("/emr-home"));
    // Lets both v2 screens start their reload first; finish() on a screen that has not begun would
    // see nothing loading.
    test::settle();
    finish(shown);
    finish(second.get());
    // One request from the routed screen and one from the second; v3 was asked for nothing.
    EXPECT_EQ(stub->requestsTo("GET", "/main/visit/v2").size(), 2u);
    EXPECT_EQ(stub->requestsTo("GET", "/main/visit/v3").size(), 0u);
    EXPECT_FALSE(app().refreshPaths().contains(QStringLiteral("/emr-home")));
}

// At the workstation's smallest window the record keeps the window's size: the explorer and the
// side column share the width in a splitter that holds each at its least width, nothing scrolls
// sideways, and the header's controls are one height and stay inside the window.
TEST_F(EmrScreenTest, AtTheSmallestWindowThePanesShareTheWidthAndNothingGrowsTheWindow) {
    QWidget& window = mounted_->window();
    window.resize(1280, 800);
    test::settle();
    EmrScreen* s = openRecord();
    ASSERT_NE(s, nullptr);
    finish(s);
    // Layout changes can queue further layout work, so several rounds are run before the size is
    // judged; growth in a later round would otherwise go unseen.
    for (int pass = 0; pass < 5; ++pass) test::settle();
    EXPECT_EQ(window.size(), QSize(1280, 800));

    QSplitter* panes = s->panes();
    ASSERT_NE(panes, nullptr);
    ASSERT_EQ(panes->count(), 2);
    EXPECT_EQ(panes->widget(0), s->explorer());
    EXPECT_EQ(panes->widget(1), s->formExplorer());
    EXPECT_GE(s->explorer()->width(), EmrScreen::kExplorerMinWidth);
    EXPECT_GE(s->formExplorer()->width(), EmrScreen::kSideColumnMinWidth);
    EXPECT_EQ(s->formExplorer()->width(), int(FormExplorer::kInitialWidth));
    EXPECT_FALSE(s->formExplorer()->handle()->isVisible());  // the splitter's handle is the drag edge
    auto* scroll = s->findChild<QScrollArea*>(QStringLiteral("emrScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_LE(panes->width(), scroll->viewport()->width());

    // The handle moves the border, never past a pane's least width.
    const int both = s->explorer()->width() + s->formExplorer()->width();
    // The two sizes keep the same sum, and the 100 asked for is below the least width, so the
    // splitter has to stop at the minimum. The second call does the same from the other side.
    panes->setSizes({both - 100, 100});
    test::settle();
    EXPECT_EQ(s->formExplorer()->width(), EmrScreen::kSideColumnMinWidth);
    EXPECT_EQ(s->formExplorer()->columnWidth(), EmrScreen::kSideColumnMinWidth);
    panes->setSizes({100, both - 100});
    test::settle();
    EXPECT_EQ(s->explorer()->width(), EmrScreen::kExplorerMinWidth);
    EXPECT_EQ(window.size(), QSize(1280, 800));

    // The control's corner is mapped into the window's coordinates, the same ones this rectangle
    // uses, so contains() compares like with like.
    const QRect inside = window.rect();
    for (const QString& name : s->header()->shownControls()) {
        auto* control = s->header()->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(control->height(), 24) << name.toStdString();
        EXPECT_TRUE(inside.contains(QRect(control->mapTo(&window, QPoint(0, 0)), control->size()))) << name.toStdString();
    }
}

TEST_F(EmrScreenTest, AHandedInRecordStateIsUsedAndOutlivesTheScreen) {
    EmrRecordArgs args;
    args.visitId = "v2";
    args.patientId = "p1";
    stub->on("GET", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"COMPLETE"})"));
    // Declared outside the inner block so that it outlives the screen, which uses it without
    // owning it. Its status is read once more after the screen is gone.
    EmrProvider state(args);
    EmrScreenInputs inputs;
    inputs.visitId = "v2";
    inputs.patientId = "p1";
    inputs.emrType = EMRType::emergency;
    inputs.showOrderTable = false;
    inputs.emergencyCaseId = "case-1";
    {
        EmrScreen s(inputs, &state);
        EXPECT_EQ(&s.record(), &state);
        EXPECT_EQ(s.orderTableSlot(), nullptr);
        EXPECT_EQ(findContext<RecordContext>(s.explorerSlot())->emergencyCaseId, "case-1");
        ASSERT_TRUE(his::test::waitFor([&] { return !state.isLoading(); }, 5000));
    }
    // Replies may still be under way when the screen is destroyed; they must finish before `state`
    // leaves scope.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(state.visitStatusText(), "COMPLETE");
}

} // namespace
} // namespace his
