// The care-plan details screen and the care-plan dialog, offscreen over the stub: the grid's
// header line, rows and cells, the action row by status, editing with its badge, a dropped card
// on an empty day, and the dialog's refusals, its create body and its read-only view.
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/route_args.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/nursing/care_plan_details_provider.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/frozen_grid_view.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/status_card.h"
#include "ui/nursing/care_plan_details_screen.h"
#include "ui/nursing/careplan_activity_list_item.h"
#include "ui/nursing/careplan_task_card.h"
#include "ui/nursing/nursing_care_plan_dialog.h"
#include "ui/theme/care_plan_palette.h"

using namespace his;
using his::test::StubReply;

namespace care_plan_details_screen_test {

// Opens the care-plan screen and the care-plan dialog over a stub server and a fixed clock, then
// reads the widgets and the recorded requests. The shared fixture registers the plan, the service
// names and the create reply; one derived fixture opens the screen by plan id, the other opens the
// dialog from JSON arguments. Both work on the plan that planReply() writes, so the expected
// numbers, such as three days, two activities and three tasks, come from there. A test that needs
// another plan registers a new reply on the same path before the read that should see it.
constexpr const char* kPlanPath = "/main/careplan/cp1";

// The plan is the same apart from its status, which is pasted in as given and so must need no JSON
// escaping. Activity a1 starts on 6 March with a repeat count of 2, and the grid is expected to
// run from the 6th to the 8th. Activity a2 has neither a start date nor tasks, which gives a row
// of empty days.
std::string planReply(const char* status) {
    return std::string(R"({"id":"cp1","title":"Wound care","description":"Twice a day","status":")") + status +
           R"(","patient":{"id":"p1","firstName":"Saraa","lastName":"Bold"},"activities":[
        {"id":"a1","voided":false,"serviceId":"s1","status":"ACTIVE","startDate":"2025-03-06T00:00:00","repeatCount":2,"tasks":[
            {"id":"t1","scheduledDate":"2025-03-06T09:00:00","practitionerId":"p1","status":"completed"},
            {"id":"t2","scheduledDate":"2025-03-07T09:00:00","status":"not-started"},
            {"id":"t3","scheduledDate":"2025-03-07T18:00:00","status":"not-started"}]},
        {"id":"a2","voided":false,"serviceId":"s2","status":"DRAFT","tasks":[]}]})";
}

// The stub answers the plan and its names; the clock stands on Friday 7 March 2025, 10:30.
class CarePlanWindowTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    // The dialog takes this instant as its first start date and refuses earlier days, so the dates
    // expected below depend on it.
    ScopedClock clock{DateTime::local(2025, 3, 7, 10, 30)};

    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("GET", kPlanPath, StubReply::json(planReply("ACTIVE")));
        // Service s1 has a name here and s2 has none, so the names cover just one of the plan's
        // two activities.
        stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"services":{"s1":{"id":"s1","name":"Dressing"}}})"));
        stub->on("POST", "/main/careplan/", StubReply::json(planReply("DRAFT")));
        showWindow(QSize(1280, 800));
    }
};

class CarePlanDetailsScreenTest : public CarePlanWindowTest {
protected:
    // Waits for replies before and after the loading check, so that a request sent because of the
    // first reply is finished too when the test looks at the grid. A timeout is not reported here;
    // it shows up in the checks the caller makes.
    CarePlanDetailsScreen* open(std::optional<QString> id = QStringLiteral("cp1")) {
        auto* screen = new CarePlanDetailsScreen(OptionalRecordIdArgs{std::move(id)}, window_.get());
        // The window takes the screen over. A second open() in the same test replaces the first
        // screen, which Qt hides and deletes later, so an older pointer must not be used after
        // that.
        window_->setCentralWidget(screen);
        waitForReplies();
        (void)test::waitFor([&] { return !screen->provider().loading() && screen->grid(); }, 2000);
        waitForReplies();
        test::settle();
        return screen;
    }
    // actionButtons() also returns the hidden buttons, so the visible ones are picked out here, in
    // their order on the row.
    static std::vector<QString> shownActions(const CarePlanDetailsScreen* screen) {
        std::vector<QString> shown;
        for (auto* b : screen->actionButtons())
            if (b->isVisible()) shown.push_back(b->text());
        return shown;
    }
};

TEST_F(CarePlanDetailsScreenTest, TheGridHasTheHeaderLineAndOneRowPerActivityWithItsDayCells) {
    CarePlanDetailsScreen* screen = open();
    FrozenGridView* grid = screen->grid();
    ASSERT_TRUE(grid);
    auto* corner = grid->findChild<QLabel*>(QStringLiteral("carePlanActivitiesHeader"));
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->text(), translate("Activities"));
    // The corner is as wide as the activity items, 200, so the column below lines up with it.
    EXPECT_EQ(corner->size(), QSize(200, 40));
    const auto headers = grid->findChildren<QLabel*>(QStringLiteral("carePlanDayHeader"));
    ASSERT_EQ(headers.size(), 3);
    // The headers run by day without gaps: the 6th and 7th hold tasks, while the 8th holds none
    // and is there because of the repeat count.
    EXPECT_EQ(headers[0]->text(), "2025.03.06 Thu");
    EXPECT_EQ(headers[2]->text(), "2025.03.08 Sat");
    EXPECT_EQ(headers[0]->size(), QSize(250, 30));
    const auto items = grid->findChildren<CareplanActivityListItem*>();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->width(), 200);
    const auto rows = grid->findChildren<QWidget*>(QStringLiteral("carePlanActivityRow"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->height(), items[0]->height()) << "the item and its cells share the row's height";
    // Two tasks on the 7th share a cell in reply order; the draft's row has only empty days.
    const auto cards = rows[0]->findChildren<CareplanTaskCard*>();
    // One card for t1 on the 6th, then t2 and t3 from the shared cell of the 7th.
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[1]->task().id, "t2");
    EXPECT_EQ(cards[2]->task().id, "t3");
    EXPECT_EQ(cards[0]->width(), 250);
    EXPECT_EQ(rows[1]->findChildren<CareplanTaskCard*>().size(), 0);
    const auto empty = rows[1]->findChildren<QWidget*>(QStringLiteral("carePlanEmptyCell"));
    ASSERT_EQ(empty.size(), 3);
    // With no card in the row an empty cell is 40 high and keeps the day's full width of 250.
    EXPECT_EQ(empty[0]->size(), QSize(250, 40));
    // An empty day must accept drops, or a task could not be moved to it.
    EXPECT_TRUE(empty[0]->acceptDrops());
    EXPECT_EQ(screen->statusChip()->text(), translate("Active"));
}

TEST_F(CarePlanDetailsScreenTest, TheActionRowFollowsThePlanStatus) {
    const struct {
        const char* status;
        std::vector<QString> shown;
    } cases[] = {
        {"DRAFT", {translate("Start")}},
        {"ACTIVE", {translate("Revoke"), translate("Finish"), translate("Hold_visit")}},
        {"ON_HOLD", {translate("Resume")}},
        {"COMPLETED", {}},
    };
    // Each round registers its reply first and then opens a new screen, because the status is read
    // from the server when the screen opens.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        stub->on("GET", kPlanPath, StubReply::json(planReply(c.status)));
        CarePlanDetailsScreen* screen = open();
        EXPECT_EQ(shownActions(screen), c.shown);
    }
    // A status without a colour: the chip takes the fallback.
    stub->on("GET", kPlanPath, StubReply::json(planReply("PAUSED")));
    CarePlanDetailsScreen* screen = open();
    EXPECT_EQ(screen->statusChip()->color(), QColor::fromRgba(theme::carePlan::statusFallback));
    // Hold_visit is the one action left for a status outside the table; DRAFT, ON_HOLD and
    // COMPLETED hide it.
    EXPECT_EQ(shownActions(screen), std::vector<QString>{translate("Hold_visit")});
}

TEST_F(CarePlanDetailsScreenTest, HoldSendsItsCallOnceAndReadsThePlanAgain) {
    stub->on("POST", "/main/careplan/cp1/status/on-hold", StubReply::json(planReply("ON_HOLD")));
    CarePlanDetailsScreen* screen = open();
    // The swap comes after open(), which has to read ACTIVE for the hold button to be there. Later
    // reads of the plan get the held state.
    stub->on("GET", kPlanPath, StubReply::json(planReply("ON_HOLD")));
    // The index counts hidden buttons as well. Among the three visible ones of an ACTIVE plan
    // Hold_visit is at position 2, in the full list at 3.
    AppOutlinedButton* hold = screen->actionButtons().at(3);
    QTest::mouseClick(hold, Qt::LeftButton);
    // The second click follows without waiting for the first call's reply, so the screen itself
    // has to hold it back; the request count below proves it.
    QTest::mouseClick(hold, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return shownActions(screen) == std::vector<QString>{translate("Resume")}; }, 3000));
    const auto sent = stub->requestsTo("POST", "/main/careplan/cp1/status/on-hold");
    ASSERT_EQ(sent.size(), 1u);
    // The new status is in the path, so the call has no body.
    EXPECT_EQ(sent[0].body, "");
}

TEST_F(CarePlanDetailsScreenTest, EditingTicksTasksAndCancelEmptiesTheChoice) {
    CarePlanDetailsScreen* screen = open();
    EXPECT_TRUE(screen->editButton()->isVisible());
    EXPECT_FALSE(screen->cancelButton()->isVisible());
    EXPECT_FALSE(screen->saveButton()->isVisible());
    // Outside editing the cards have no check boxes at all, as opposed to disabled ones.
    EXPECT_TRUE(screen->grid()->findChildren<AppCheckbox*>(QStringLiteral("carePlanTaskCheck")).isEmpty());
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    test::settle();
    const auto checks = screen->grid()->findChildren<AppCheckbox*>(QStringLiteral("carePlanTaskCheck"));
    // One box for each of the plan's three tasks, in card order: t1, t2, t3.
    ASSERT_EQ(checks.size(), 3);
    EXPECT_FALSE(screen->saveButton()->isVisible()) << "nothing chosen yet";
    // The last box is ticked before the first on purpose of the order check: the choice keeps the
    // order of the clicks, so t3 comes out ahead of t1.
    QTest::mouseClick(checks[2], Qt::LeftButton);
    QTest::mouseClick(checks[0], Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(screen->saveButton()->isVisible());
    EXPECT_EQ(screen->selectedBadge()->text(), "2");
    ASSERT_EQ(screen->provider().selectedTasks().size(), 2u);
    EXPECT_EQ(screen->provider().selectedTasks()[0].id, "t3");
    // Cancel has to drop the choice as well as leave editing, or the two ticked tasks would still
    // be chosen the next time Edit is pressed.
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(screen->provider().selectedTasks().empty());
    EXPECT_FALSE(screen->saveButton()->isVisible());
    EXPECT_TRUE(screen->editButton()->isVisible());
}

// A repeat count of 2^31 days and a task in the year 9999 neither freeze the screen nor widen the
// grid: it lays out the plan's first year and says so; a plan within a year has no note.
TEST_F(CarePlanDetailsScreenTest, APlanOfMoreThanAYearShowsItsFirstYearAndSaysSo) {
    // The repeat count 2147483648 is one more than a signed 32-bit number can hold, so it also
    // checks that reading it neither overflows nor turns negative.
    stub->on("GET", kPlanPath, StubReply::json(R"({"id":"cp1","status":"ACTIVE","activities":[
        {"id":"a1","voided":false,"serviceId":"s1","status":"ACTIVE","startDate":"2025-03-06T00:00:00",
         "repeatCount":2147483648,"tasks":[
            {"id":"t1","scheduledDate":"2025-03-07T09:00:00","status":"not-started"},
            {"id":"t2","scheduledDate":"9999-12-31T09:00:00","status":"not-started"}]}]})"));
    CarePlanDetailsScreen* screen = open();
    ASSERT_TRUE(screen->grid());
    const auto headers = screen->grid()->findChildren<QLabel*>(QStringLiteral("carePlanDayHeader"));
    // The first year is 365 days with the start day counted in: 6 March 2025 plus 364 days is 5
    // March 2026.
    ASSERT_EQ(headers.size(), 365);
    EXPECT_EQ(headers.front()->text(), "2025.03.06 Thu");
    EXPECT_EQ(headers.back()->text(), "2026.03.05 Thu");
    const auto cards = screen->grid()->findChildren<CareplanTaskCard*>();
    // Task t2 lies beyond the last day laid out and gets no card; t1 on the second day keeps its
    // own.
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0]->task().id, "t1");
    ASSERT_TRUE(screen->firstYearNote());
    EXPECT_TRUE(screen->firstYearNote()->isVisible());
    EXPECT_EQ(screen->firstYearNote()->text(), translate("Care_plan_first_year_only"));
    // Compares with the bare key, because the check before it would also pass if the text had no
    // translation.
    EXPECT_NE(screen->firstYearNote()->text(), "Care_plan_first_year_only") << "shown in words";

    // The ordinary plan is opened in the same test to show that the note goes with the plan's
    // length.
    stub->on("GET", kPlanPath, StubReply::json(planReply("ACTIVE")));
    screen = open();
    EXPECT_EQ(screen->grid()->findChildren<QLabel*>(QStringLiteral("carePlanDayHeader")).size(), 3);
    EXPECT_FALSE(screen->firstYearNote()->isVisible());
}

TEST_F(CarePlanDetailsScreenTest, WithoutAnIdNothingIsAskedAndNoPlanIsShown) {
    // With no id the screen still builds a grid, but one without days or rows, and it sends no
    // request.
    CarePlanDetailsScreen* screen = open(std::nullopt);
    EXPECT_EQ(stub->requestCount(), 0u);
    ASSERT_TRUE(screen->grid());
    EXPECT_TRUE(screen->grid()->findChildren<QLabel*>(QStringLiteral("carePlanDayHeader")).isEmpty());
    EXPECT_TRUE(screen->grid()->findChildren<CareplanActivityListItem*>().isEmpty());
    // With no plan there is no status, and the action row is the same as for an unknown one.
    EXPECT_EQ(shownActions(screen), std::vector<QString>{translate("Hold_visit")});
}

// The screen's refresh mark while its path is current reads the plan once more and leaves the
// other marks.
TEST_F(CarePlanDetailsScreenTest, ItsRefreshMarkReadsThePlanAgain) {
    prefs().setToken("token-1");
    prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
    // The default route is static and outlives the providers, which is why the end of the test
    // sets it back to "/".
    AppProvider::setDefaultRoute(QStringLiteral("/care-plan-details"));
    auto providers = std::make_unique<AppProviders>();
    providers->makeCurrent();
    // The mark takes effect only for the screen whose path is current, so the router has to stand
    // on this path before the mark is set.
    providers->app().router().go(QStringLiteral("/care-plan-details?id=cp1"));
    test::settle();
    open();
    // Opening the screen has already read the plan, so the test counts from here and not from
    // zero.
    const std::size_t before = stub->requestsTo("GET", kPlanPath).size();
    // The mark for another path is set first and must still be there at the end, while the screen
    // takes its own mark away once it has acted on it.
    providers->app().setRefreshPath(QStringLiteral("/lab/process"));
    providers->app().setRefreshPath(QStringLiteral("/care-plan-details"));
    test::settle();
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("GET", kPlanPath).size() == before + 1; }, 2000));
    EXPECT_FALSE(providers->app().refreshPaths().contains(QStringLiteral("/care-plan-details")));
    EXPECT_TRUE(providers->app().refreshPaths().contains(QStringLiteral("/lab/process")));
    // Replacing the central widget and letting the deferred deletion run removes the screen before
    // the providers it uses are reset.
    window_->setCentralWidget(new QWidget);
    test::settle();
    providers.reset();
    AppProvider::setDefaultRoute(QStringLiteral("/"));
}

class NursingCarePlanDialogTest : public CarePlanWindowTest {
protected:
    // The arguments go through the same JSON reader as a real call, so a test can leave a key out,
    // set it to null or give it empty text. The window is the dialog's parent.
    NursingCarePlanDialog* dialog(const char* args) {
        auto* d = new NursingCarePlanDialog(window_.get(), NursingCarePlanArgs::read(Json::parse(args)));
        d->show();
        waitForReplies();
        test::settle();
        return d;
    }
};

TEST_F(NursingCarePlanDialogTest, ASecondServiceIsRefusedAPastStartToastsAndSaveSendsTheBody) {
    // A new plan: carePlanId is null and the dialog type is create, so there is a save button but
    // no task table.
    NursingCarePlanDialog* d = dialog(R"({"visitId":"","patientId":"p1","dialogType":"create","carePlanId":null,"episodeId":"e1"})");
    EXPECT_TRUE(d->saveButton());
    EXPECT_FALSE(d->taskTable());
    const QString service = QStringLiteral(R"({"id":"s1","name":"Dressing"})");
    d->addService(service);
    // The same service again. It is recognised by its id; a popup tells the user and the draft
    // keeps its single activity.
    d->addService(service);
    test::settle();
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, translate("Service_already_added"));
    EXPECT_EQ(d->holder().draft().activities().size(), 1u);
    EXPECT_EQ(d->activities()->findChildren<QWidget*>(QStringLiteral("nursingCarePlanActivity")).size(), 1);
    // 5 March is two days before the clock. The toast appears and the field keeps the date it had,
    // the clock's own 7 March, 10:30.
    d->onStartDateChanged(DateTime::local(2025, 3, 5));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, translate("Date_must_be_in_future"));
    EXPECT_EQ(d->startField()->selectedDate(), DateTime::local(2025, 3, 7, 10, 30));

    // Without a title nothing is sent.
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // The check for no request comes after settling, so a call started by the click would have had
    // its chance to go out.
    test::settle();
    EXPECT_TRUE(stub->requestsTo("POST", "/main/careplan/").empty());
    // The title is typed key by key, so the text reaches the draft through the field's own change
    // handling.
    test::typeKeys(d->titleField()->editor()->lineEdit(), QStringLiteral("Wound care"));
    auto* repeat = d->activities()->findChild<AppFormField*>(QStringLiteral("nursingCarePlanActivityRepeat"));
    ASSERT_TRUE(repeat);
    // The editor gets the focus first, since the Backspace is meant for its text.
    repeat->editor()->lineEdit()->setFocus();
    QTest::keyClick(repeat->editor()->lineEdit(), Qt::Key_Backspace);
    test::settle();
    EXPECT_EQ(d->holder().draft().activities()[0].second.repeatCount, 1) << "an empty repeat counts as 1";
    EXPECT_EQ(d->holder().draft().title, "Wound care");
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("POST", "/main/careplan/").empty(); }, 2000));
    // The earlier click without a title sent nothing, so the first recorded request is the one
    // from this save.
    const Json body = Json::parse(stub->requestsTo("POST", "/main/careplan/")[0].body);
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    // This holds only if the body is parsed into a type that keeps the order of keys. The empty
    // visitId and the null carePlanId from the arguments are both absent.
    EXPECT_EQ(keys, (std::vector<std::string>{"startDate", "endDate", "episodeId", "patientId", "title", "activities",
                                              "episodeType"}))
        << "the keys in order; empty ones are left off the wire";
    // The activities are keyed by service id. Inside an activity the null locationId is still
    // sent, unlike the empty keys at the top level.
    EXPECT_EQ(body["activities"], Json::parse(R"({"s1":{"frequency":"QD","repeatCount":1,
        "startDate":"2025-03-07T10:30:00.000","locationId":null}})"));
    EXPECT_EQ(body["title"], "Wound care");
}

TEST_F(NursingCarePlanDialogTest, AnExistingPlanIsShownReadOnlyWithItsTasks) {
    NursingCarePlanDialog* d = dialog(R"({"visitId":"","patientId":"","dialogType":"view","carePlanId":"cp1"})");
    // The dialog is on display before the plan has been read, so the fields are checked only once
    // the holder has it.
    ASSERT_TRUE(test::waitFor([&] { return d->holder().plan().has_value(); }, 2000));
    test::settle();
    // In view mode the save button and the service field are not created at all, so the getters
    // return null.
    EXPECT_FALSE(d->saveButton());
    EXPECT_FALSE(d->serviceField());
    EXPECT_EQ(d->titleField()->text(), "Wound care");
    EXPECT_EQ(d->descriptionField()->text(), "Twice a day");
    ASSERT_TRUE(d->taskTable());
    // One row for each of a1's three tasks; a2 has no tasks and adds none.
    EXPECT_EQ(d->taskTable()->model().rowCount(), 3);
}

} // namespace care_plan_details_screen_test
