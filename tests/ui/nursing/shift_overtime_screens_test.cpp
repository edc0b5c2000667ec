// The shift list, the overtime list and the nurse dashboard on the stub: the shift rows with their
// delete and the leave form that sends nothing; the overtime rows with their derived columns, the
// second page and the add-overtime form; the dashboard's shifts, tasks in order and sample box.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QTest>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/note_dialog.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/nursing/nurse_dashboard.h"
#include "ui/nursing/nursing_screens.h"
#include "ui/nursing/nursing_widgets.h"
#include "ui/nursing/overtime_list_screen.h"
#include "ui/nursing/shift_list_screen.h"

namespace shift_overtime_screens_test {

using his::test::StubReply;

// The shift list and the dashboard both post here. Their requests differ in the page size they ask
// for, 16 against 100.
constexpr const char* kRoster = "/main/duty-roster/search";
constexpr const char* kTasks = "/main/careplan-task/search";
constexpr const char* kOvertime = "/nursing/nursing-overtime/search";
// This path is the beginning of kOvertime. Searches have already been posted when a test expects
// nothing here, so that check needs requestsTo to match the whole path and not a prefix.
constexpr const char* kCreateOvertime = "/nursing/nursing-overtime/";
// The rows are read by position: s2 is row 0 and s1 is row 1. The starts fall on Monday 3 March
// and Friday 7 March, both at +08:00 and in UTC (12:00 and 00:00). s1 has no end, department or
// duty type, so the screens also have to cope with a sparse row.
constexpr const char* kShifts = R"({"data":[
    {"id":"s2","voided":false,"startTime":"2025-03-03T20:00:00+08:00","endTime":"2025-03-04T08:00:00+08:00","status":"ASSIGNED",
     "organization":{"id":"o1","name":"Surgery ward"},"dutyType":{"id":"dt1","voided":false,"name":"Night"}},
    {"id":"s1","voided":false,"startTime":"2025-03-07T08:00:00+08:00","status":"COMPLETED"}],"totalCount":2,"totalPage":1})";
// One row is sent, but the totals claim 20 entries on 2 pages, which gives the paging test a
// second page to ask for.
constexpr const char* kEntries = R"({"data":[{"id":"ot1","startTime":"2025-03-07T18:00:00","endTime":"2025-03-07T20:30:00",
    "description":"Handover","organization":{"id":"o1","name":"Surgery ward"}}],"totalCount":20,"totalPage":2})";

// Holds what the screens need before they are built: the clock, the language, the dialogs and a
// reply for each search. Tests then call mount(), read cells by label and read the sent bodies
// through bodies().
class NurseListScreensTest : public his::test::DialogWindowFixture {
protected:
    // As a member it is in place before SetUp runs. The overtime day filter, the default times of
    // a new entry and the tasks' on-time flags are all expected relative to this moment.
    his::ScopedClock clock{his::DateTime::local(2025, 3, 7, 10, 30)};

    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::setAssetRoot({});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // its texts.
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        his::registerNursingDialogs(his::DialogRegistry::instance());
        stub->on("POST", kRoster, StubReply::json(kShifts));
        stub->on("POST", kOvertime, StubReply::json(kEntries));
        // Against the clock of 7 March 10:30, t1 is due the same day and its hour has passed,
        // while t2 is due on 12 March, five days later.
        stub->on("POST", kTasks, StubReply::json(R"({"data":[
            {"id":"t1","scheduledDate":"2025-03-07T09:00:00","note":"Dressing","service":{"id":"sv1","name":"Wound care"}},
            {"id":"t2","scheduledDate":"2025-03-12T11:00:00"}],"totalCount":2})"));
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        showWindow(QSize(1280, 800));
    }
    // Builds a screen in the window and returns it once its first answers are in. The window owns
    // it from setCentralWidget on, so callers must not delete it. The first settle lets the screen
    // send its searches and the second lets it take in the replies. The result of waitForReplies
    // is not checked here, which is why the tests also wait for their row counts.
    template <class Screen> Screen* mount() {
        auto* screen = new Screen(window_.get());
        window_->setCentralWidget(screen);
        his::test::settle();
        waitForReplies();
        his::test::settle();
        return screen;
    }
    // The cell's shown text under the column with that label.
    static QString cell(his::AppTable* table, int row, const std::string& label) {
        his::AppTableModel& model = table->model();
        // Columns are found by label, so the tests don't depend on column order. If a label occurs
        // twice, the first one is read.
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.column(c).label == label) return model.data(model.index(row, c), Qt::DisplayRole).toString();
        // A missing column gives a text that names it, so a failed comparison shows the reason at
        // once.
        return QStringLiteral("<no column %1>").arg(QString::fromStdString(label));
    }
    // Parses each body posted to the path, in the order the stub returns them, so back() is taken
    // as the latest. It is a snapshot: waits have to call it again, and back() needs at least one
    // request to exist.
    std::vector<his::Json> bodies(const char* path) const {
        std::vector<his::Json> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(his::Json::parse(r.body));
        return out;
    }
};

TEST_F(NurseListScreensTest, TheShiftListShowsThePeriodsShiftsAndDeletesOneWithAReason) {
    auto* screen = mount<his::ShiftListScreen>();
    ASSERT_TRUE(his::test::waitFor([&] { return screen->table()->model().rowCount() == 2; }, 3000));
    EXPECT_EQ(cell(screen->table(), 0, "Department"), "Surgery ward");
    EXPECT_EQ(cell(screen->table(), 0, "Shift_type"), "Night");
    EXPECT_EQ(cell(screen->table(), 0, "Status"), "ASSIGNED") << "the status is shown as sent";
    // Pages count from 0, so the opening search asks for page 0.
    EXPECT_EQ(bodies(kRoster).back()["range"], his::Json::parse(R"({"count":16,"page":0})"));

    // The delete column's red button asks the reason, sends it and reloads.
    stub->on("DELETE", "/main/duty-roster/s2", StubReply::json("{}"));
    // Counted before the tap, so that the reload can be told from the opening search.
    const std::size_t before = bodies(kRoster).size();
    his::AppTableModel& model = screen->table()->model();
    // The delete action is expected in the last column, as the only action there.
    const his::AppTableColumnMeta& remove = model.column(model.columnCount() - 1);
    ASSERT_TRUE(remove.actions && remove.actions->size() == 1u);
    // The handler is called directly and not through a click on the painted cell. It has to return
    // while the reason dialog is still open, because the next statement is what answers that
    // dialog.
    remove.actions->front().onTap(model.rowAt(0));
    his::test::answerNoteDialog(QStringLiteral("Entered twice"));
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("DELETE", "/main/duty-roster/s2").empty(); }, 3000));
    // The path carries the id of row 0, which shows that the tapped row was the one deleted, and
    // the body holds nothing but the reason.
    EXPECT_EQ(his::Json::parse(stub->requestsTo("DELETE", "/main/duty-roster/s2")[0].body),
              his::Json::parse(R"({"reason":"Entered twice"})"));
    // The stub goes on sending both shifts after the delete, so the row count can't show the
    // reload. Only a further search request can.
    ASSERT_TRUE(his::test::waitFor([&] { return bodies(kRoster).size() > before; }, 3000)) << "a delete reloads";
}

TEST_F(NurseListScreensTest, TheLeaveFormOffersItsPlaceholdersAndItsButtonsHaveNoCall) {
    auto* screen = mount<his::ShiftListScreen>();
    QTest::mouseClick(screen->findChild<his::AppSolidButton*>("shiftListRequestLeave"), Qt::LeftButton);
    his::test::settle();
    auto* dialog = his::test::shownTopLevel<his::RequestLeave>(QStringLiteral("requestLeave"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<his::AppSolidButton*>("popupSave")->isButtonDisabled());
    EXPECT_FALSE(dialog->findChild<QWidget*>("popupClear")->isEnabled());
    EXPECT_EQ(dialog->findChild<QLabel*>("requestLeaveNotAvailable")->text(), his::translate("Not_available"));
    const auto types = his::RequestLeaveForm::leaveTypes();
    // Fatal, because the entries at 0 and 3 are read next. The first label is numbered from 1,
    // while the fourth entry carries the value 3.
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0].label, "1. " + his::translate("Leave_annual"));
    EXPECT_EQ(types[3].value, "3");
    ASSERT_EQ(his::RequestLeaveForm::managers().size(), 4u);
    QTest::mouseClick(dialog->form()->fromAllDayBox(), Qt::LeftButton);
    EXPECT_TRUE(dialog->form()->fromAllDay());
    // Counts requests on all paths, so anything sent on leaving the form would show, whatever its
    // address.
    const std::size_t requests = stub->requestCount();
    dialog->leave();
    his::test::settle();
    EXPECT_EQ(stub->requestCount(), requests) << "the form sends nothing";
}

TEST_F(NurseListScreensTest, TheOvertimeListDerivesDateAndHoursAndReachesItsSecondPage) {
    auto* screen = mount<his::OvertimeListScreen>();
    ASSERT_TRUE(his::test::waitFor([&] { return screen->table()->model().rowCount() == 1; }, 3000));
    // From 18:00 to 20:30 is 150 minutes, shown as 2.5 hours.
    EXPECT_EQ(cell(screen->table(), 0, "Overtime_hours"), "2.5");
    EXPECT_FALSE(cell(screen->table(), 0, "Overtime_date").isEmpty());
    EXPECT_EQ(cell(screen->table(), 0, "Department"), "Surgery ward");
    EXPECT_EQ(cell(screen->table(), 0, "Description_"), "Handover");
    // The opening filter covers the whole day of the test clock, written as one text with both
    // ends in it.
    EXPECT_EQ(bodies(kOvertime).back()["filter"][0][0]["value"], "2025-03-07 00:00:00 - 2025-03-07 23:59:59");

    // Pages count from 0, so 1 is the second page. The handler is called directly, and the new
    // page has to reach the search body.
    screen->table()->holder().meta().onChangePage(1);
    ASSERT_TRUE(his::test::waitFor([&] { return bodies(kOvertime).back()["range"]["page"] == 1; }, 3000));
}

TEST_F(NurseListScreensTest, AddOverTimeWaitsForADepartmentRefusesGapsAndPostsTheFiveKeys) {
    auto* screen = mount<his::OvertimeListScreen>();
    stub->on("POST", kCreateOvertime, StubReply::json(R"({"id":"ot2"})"));
    // The call is held and not awaited: it belongs to a dialog that the steps below still have to
    // fill in and save.
    auto adding = screen->addOverTime();
    his::test::settle();
    auto* dialog = his::test::shownTopLevel<his::AddOverTime>(QStringLiteral("addOverTime"));
    ASSERT_NE(dialog, nullptr);
    his::AppFormBody* row = dialog->form()->form()->row(0);
    // Looked up anew on each call, so the test reads the field the row has at that moment, even if
    // choosing a department replaces it. The cast gives null for a renderer of another kind.
    auto employee = [&] { return qobject_cast<his::FormBodyAutoCompleteAsync*>(row->renderer(1)); };
    auto editable = [&] {
        const QLineEdit* input = employee() ? employee()->field()->input() : nullptr;
        return input && input->isEnabled() && !input->isReadOnly();
    };
    // editable() is also false when there is no employee field, so the field has to be proved
    // present before the next check means anything.
    ASSERT_NE(employee(), nullptr);
    EXPECT_FALSE(editable()) << "the employee waits for a department";

    // Save without an employee: the refusal, nothing sent.
    auto* department = qobject_cast<his::FormBodyAutoCompleteAsync*>(row->renderer(0));
    // A choice is a shown label plus the record as JSON text. Its id, o1, later comes back as
    // organizationId.
    department->field()->choose({"Surgery ward", R"({"id":"o1","name":"Surgery ward"})"});
    ASSERT_TRUE(his::test::waitFor([&] { return editable(); }, 3000));
    QTest::mouseClick(dialog->findChild<his::AppSolidButton*>("popupSave"), Qt::LeftButton);
    // The popup is the sign that Save has been handled. Checking for requests before it appears
    // would prove nothing.
    ASSERT_TRUE(his::test::waitFor([&] { return his::test::shownTopLevel<his::ModalSurface>("customSmallPopUp"); }, 3000));
    EXPECT_TRUE(stub->requestsTo("POST", kCreateOvertime).empty());
    his::test::shownTopLevel<his::ModalSurface>("customSmallPopUp")->leave();
    his::test::settle();

    employee()->field()->choose({"Saraa Bold", R"({"id":"pr-2","firstName":"Saraa"})"});
    his::test::settle();
    const std::size_t searches = bodies(kOvertime).size();
    // The dialog may be destroyed when it closes, which would leave a plain pointer dangling.
    // QPointer turns null then, so the wait below accepts both a deleted and a hidden dialog.
    const QPointer<his::AddOverTime> stillOpen = dialog;
    QTest::mouseClick(dialog->findChild<his::AppSolidButton*>("popupSave"), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("POST", kCreateOvertime).empty(); }, 3000));
    // Whole bodies are compared, so an extra key fails as much as a missing one. No description
    // was typed and none is sent. Both times are the untouched default, midnight of the clock's
    // day.
    EXPECT_EQ(his::Json::parse(stub->requestsTo("POST", kCreateOvertime)[0].body),
              his::Json::parse(R"({"practitionerId":"pr-2","organizationId":"o1",
                  "startTime":"2025-03-07T00:00:00.000","endTime":"2025-03-07T00:00:00.000"})"));
    ASSERT_TRUE(his::test::waitFor([&] { return !stillOpen || !stillOpen->isVisible(); }, 3000));
    ASSERT_TRUE(his::test::waitFor([&] { return bodies(kOvertime).size() > searches; }, 3000)) << "a save reloads the list";
}

TEST_F(NurseListScreensTest, TheDashboardShowsThePeriodsShiftsTasksInOrderAndItsSampleBox) {
    auto* screen = mount<his::NurseDashboard>();
    // Shifts and tasks come from separate searches, so both are awaited before rows and tiles are
    // read by index.
    ASSERT_TRUE(his::test::waitFor([&] {
        return screen->shiftTable()->model().rowCount() == 2 && screen->taskTiles().size() == 2;
    }, 3000));
    EXPECT_EQ(cell(screen->shiftTable(), 0, "Week_day"), "Monday");
    EXPECT_EQ(cell(screen->shiftTable(), 1, "Week_day"), "Friday");
    EXPECT_EQ(bodies(kRoster).back()["range"]["count"], 100);
    // The stub sends the tasks in a set order whatever is asked, so the sorting is checked in the
    // request.
    EXPECT_EQ(bodies(kTasks).back()["sort"][0]["name"], "scheduledDate");
    const auto tiles = screen->taskTiles();
    // The title takes its number from the tile's place and not from the task's data: t1 has a note
    // and a service, yet reads as task 1.
    EXPECT_EQ(tiles[0]->findChild<QLabel*>("nurseTaskTitle")->text(), QStringLiteral("• ") + his::translate("Task") + " 1");
    EXPECT_EQ(tiles[1]->findChild<QLabel*>("nurseTaskTitle")->text(), QStringLiteral("• ") + his::translate("Task") + " 2");
    EXPECT_FALSE(tiles[0]->onTime()) << "due today";
    EXPECT_TRUE(tiles[1]->onTime()) << "five days left";
    // None of the stubbed replies holds messages. The two shown come with the card, and its label
    // marks them as sample data.
    EXPECT_EQ(screen->messageCard()->findChildren<QFrame*>("nurseDashboardMessage").size(), 2);
    EXPECT_EQ(screen->messageCard()->findChild<QLabel*>("nurseDashboardSampleData")->text(), his::translate("Sample_data"));
}

} // namespace shift_overtime_screens_test
