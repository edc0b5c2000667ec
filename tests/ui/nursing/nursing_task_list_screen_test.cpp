// The nurse's task list, the task setup dialog and the medication board on the stub: the day's
// rows with their status chips and menu, the setup's refusal and body, and the board's columns,
// rows and the details of a tapped cell.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QTest>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/dialogs/nursing_dialogs.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/nursing/medication_board_provider.h"
#include "core/nursing/nurse_task_list_provider.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/dropdown_choice.h"
#include "support/recording_ports.h"
#include "support/scripted_menu.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/context_menu_port.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/frozen_grid_view.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/nursing/nursing_medications_screen.h"
#include "ui/nursing/nursing_screens.h"
#include "ui/nursing/nursing_task_list_screen.h"
#include "ui/nursing/setup_task_dialog.h"
#include "ui/orders/medication_calendar_slot.h"

namespace nursing_task_list_screen_test {

using his::test::StubReply;

// The paths are named once because they serve twice: to register the stub's replies and to count
// the requests sent to them.
constexpr const char* kSearch = "/main/careplan-task/search";
constexpr const char* kBatch = "/main/careplan/activity/task/batch-status";
constexpr const char* kCreate = "/nursing/nursing-task/";
constexpr const char* kUsages = "/ipd/product-usage/search";
// One task with a service and a note, and one delayed task without either. The totals speak of 18
// tasks on two pages while this page brings two rows, so the row checks count what was delivered,
// not totalCount.
constexpr const char* kTasks = R"({"data":[
    {"id":"t1","voided":false,"status":"PLANNED","patientId":"p1","scheduledDate":"2025-03-07T09:00:00+08:00","note":"Dressing",
     "service":{"id":"s1","name":"Wound care"}},
    {"id":"t2","voided":false,"status":"DELAYED","patientId":"p1","scheduledDate":"2025-03-07T11:00:00+08:00"}],
    "totalCount":18,"totalPage":2})";

using his::test::ScriptedMenu;

// Common setup for the task list, the setup dialog and the board: a fixed morning, a scripted
// menu, registered dialogs and stubbed replies. The window is shown first and mount() then puts a
// screen in it. The two fixtures derived from this one add a dialog or a dialog port.
class NursingTaskScreensTest : public his::test::DialogWindowFixture {
protected:
    // Fixes today as 7 March 2025, the day both tasks are scheduled for. The day stepper test and
    // the date sent by the setup dialog count from it.
    his::ScopedClock clock{his::DateTime::local(2025, 3, 7, 10, 30)};
    his::test::RecordingPopupPort popups;
    // Takes the place of the context menu: answer is the value to choose, and offered keeps the
    // labels that were shown. The answer has to be set before the click that opens the menu.
    ScriptedMenu menu;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::setAssetRoot({});
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        // The list opens its setup dialog by way of the registry, so the nursing dialogs must be
        // registered before the button is clicked.
        his::registerNursingDialogs(his::DialogRegistry::instance());
        stub->on("POST", kSearch, StubReply::json(kTasks));
        stub->on("POST", kBatch, StubReply::json("{}"));
        // Tasks carry just a patientId. The names come from this second reply, keyed by that id,
        // which is why a test waits for the patient separately from the rows.
        stub->on("POST", "/main/app/entity-map",
                 StubReply::json(R"({"patients":{"p1":{"id":"p1","firstName":"Saraa","lastName":"Bold"}}})"));
        showWindow(QSize(1280, 800));
    }
    // Settles on both sides of the replies: the first pass lets the screen send its requests, the
    // second lets it show what came back. The window owns the screen, so the returned pointer must
    // not be deleted.
    template <class Screen> Screen* mount() {
        auto* screen = new Screen(window_.get());
        window_->setCentralWidget(screen);
        his::test::settle();
        waitForReplies();
        his::test::settle();
        return screen;
    }
    // Looks the chips up afresh at each call. Index 0 is used for task "t1" and index 1 for "t2",
    // in the order of the reply.
    static QList<his::TaskStatusChip*> chips(QWidget* screen) { return screen->findChildren<his::TaskStatusChip*>(); }
};

TEST_F(NursingTaskScreensTest, TheDaysTasksShowWithTheirPatientsAndAChipChangesOneRow) {
    auto* screen = mount<his::NursingTaskListScreen>();
    ASSERT_TRUE(his::test::waitFor([&] { return chips(screen).size() == 2; }, 3000));
    EXPECT_EQ(screen->table()->model().rowCount(), 2);
    EXPECT_EQ(screen->dayStepper()->dateLabel()->text().isEmpty(), false);
    // Rows can be there before their patients are, so the name is read after a wait of its own.
    ASSERT_TRUE(his::test::waitFor([&] { return screen->provider().patientOf(screen->provider().tasks()[0]) != nullptr; }, 3000));
    EXPECT_EQ(screen->provider().patientOf(screen->provider().tasks()[0])->fullName(), "Saraa Bold");

    // The delayed task shows its label on the blue chip.
    his::TaskStatusChip* delayed = chips(screen)[1];
    EXPECT_EQ(delayed->text(), his::taskStatusLabel(std::string("DELAYED")));
    EXPECT_EQ(delayed->color(), QColor::fromRgba(his::material::kBlue));

    his::TaskStatusChip* planned = chips(screen)[0];
    // Confirms that the first chip belongs to the planned task before it is clicked, as the rest
    // of the test rests on that.
    ASSERT_EQ(planned->task().id, "t1");
    menu.answer = QStringLiteral("COMPLETED");
    QTest::mouseClick(planned, Qt::LeftButton);
    // Four choices are offered, and the planned status the row already has is not among them.
    EXPECT_EQ(menu.offered, (QStringList{his::translate("In_progress"), his::translate("Completed"), his::translate("Cancelled"),
                                         his::translate("On_hold")}));
    ASSERT_TRUE(his::test::waitFor([&] { return !stub->requestsTo("POST", kBatch).empty(); }, 3000));
    waitForReplies();
    ASSERT_TRUE(his::test::waitFor([&] {
        // The chips are fetched again inside the wait and the planned pointer is not reused,
        // because a change of status may rebuild the row's widgets.
        const auto shown = chips(screen);
        return shown.size() == 2 && shown[0]->task().status == "COMPLETED";
    }, 3000));
    EXPECT_EQ(chips(screen)[0]->text(), his::translate("Completed"));
    // The change stays with the clicked row; its neighbour keeps its status.
    EXPECT_EQ(chips(screen)[1]->task().status, "DELAYED");
    // The one search is the screen's first. The new status reaches the row without loading the
    // list again.
    EXPECT_EQ(stub->requestsTo("POST", kSearch).size(), 1u) << "no new search";

    // The current word carries the check mark.
    menu.answer.reset();
    QTest::mouseClick(chips(screen)[0], Qt::LeftButton);
    EXPECT_EQ(menu.offered[1], QStringLiteral("\u2713 ") + his::translate("Completed"));
}

TEST_F(NursingTaskScreensTest, TheDayStepperSearchesTheDayBeforeAndSetupOpensTheDialog) {
    auto* screen = mount<his::NursingTaskListScreen>();
    QTest::mouseClick(screen->dayStepper()->backButton(), Qt::LeftButton);
    his::test::settle();
    waitForReplies();
    const auto sent = stub->requestsTo("POST", kSearch);
    // One search from mounting the screen and one from the step back.
    ASSERT_EQ(sent.size(), 2u);
    // One step back from the fixed 7 March asks for the whole of 6 March, from the first second to
    // the last.
    EXPECT_EQ(his::Json::parse(sent.back().body)["filter"][0][0]["value"], "2025-03-06 00:00:00 - 2025-03-06 23:59:59");

    auto* setup = screen->findChild<his::AppSolidButton*>("nurseTaskSetup");
    ASSERT_NE(setup, nullptr);
    QTest::mouseClick(setup, Qt::LeftButton);
    his::test::settle();
    auto* dialog = his::test::shownTopLevel<his::SetupTask>(QStringLiteral("setupTask"));
    ASSERT_NE(dialog, nullptr) << "the popup factory opens the registered dialog";
    // A QPointer turns null when its object is deleted. The wait can then accept either outcome of
    // closing, a hidden dialog or a deleted one, without touching a dangling pointer.
    const QPointer<his::SetupTask> open = dialog;
    QTest::mouseClick(dialog->findChild<QWidget*>("popupClear"), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return !open || !open->isVisible(); }, 3000)) << "Clear closes it";
    EXPECT_EQ(stub->requestsTo("POST", kSearch).size(), 2u) << "the list is not searched again";
}

// Opens the setup dialog directly on the window, without going through the list, and offers
// helpers that fill and save it the way a user would.
class SetupTaskTest : public NursingTaskScreensTest {
protected:
    // Points at the dialog that is open now. It is not an owner, and a test that closes the dialog
    // sets it to null before opening another.
    his::SetupTask* dialog = nullptr;

    void SetUp() override {
        NursingTaskScreensTest::SetUp();
        // The reply to the create request is in place before the dialog opens, so a test can save
        // straight away.
        stub->on("POST", kCreate, StubReply::json(R"({"id":"nt1","voided":false})"));
        dialog = new his::SetupTask(window_.get());
        (void)his::showModal(dialog);
        his::test::settle();
    }
    his::SetupTaskForm* form() const { return dialog->form(); }
    // Clicks the real save button, so the form's own check runs before anything is sent.
    void save() {
        QTest::mouseClick(dialog->findChild<his::AppSolidButton*>("popupSave"), Qt::LeftButton);
        his::test::settle();
    }
    // Types key by key into the inner input, so the text reaches the form through the editor's
    // normal signals.
    void describe(const QString& text) {
        QTest::keyClicks(form()->descriptionField()->editor()->input(), text);
        his::test::settle();
    }
};

TEST_F(SetupTaskTest, OnlyAPractitionerIsRefusedWithThePopupAndNothingIsSent) {
    EXPECT_EQ(dialog->panel()->width(), his::SetupTaskForm::kWidth);
    // The description is left empty. One filled field must not be enough to pass the form's check.
    form()->practitionerField()->choose({"Saraa Bold", R"({"id":"pr1","firstName":"Saraa"})"});
    save();
    auto* notice = his::test::shownTopLevel<his::ModalSurface>(QStringLiteral("customSmallPopUp"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->findChild<QLabel*>("popupText")->text(), his::translate("Please_fill_all_fields"));
    // The notice is closed first, so that the checks below show the dialog still open behind it,
    // with nothing sent.
    notice->leave();
    his::test::settle();
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SetupTaskTest, AnUntouchedPriorityIsSentAsLowAndAChosenOneAsItsCode) {
    // An empty chosen means the priority field is never touched; sent is the code expected in the
    // request's body.
    struct Case {
        std::optional<const char*> chosen;
        const char* sent;
    };
    for (const Case& c : {Case{std::nullopt, "LOW"}, Case{"HIGH", "HIGH"}}) {
        // The first round uses the dialog opened by SetUp. It is closed by the save, so the second
        // round, finding null here, opens a new one.
        if (!dialog) {
            dialog = new his::SetupTask(window_.get());
            (void)his::showModal(dialog);
            his::test::settle();
        }
        form()->practitionerField()->choose({"Saraa Bold", R"({"id":"pr1","firstName":"Saraa"})"});
        describe(QStringLiteral("Turn the patient"));
        // The value in chosen acts as a yes or no here: the option picked is the one labelled
        // "High", and the body must then carry the code "HIGH" rather than the label.
        if (c.chosen) his::test::chooseOption(form()->priorityField(), his::translate("High"));
        const QPointer<his::SetupTask> open = dialog;
        // The stub keeps the requests of earlier rounds, so the count is taken before saving: 0 in
        // the first round and 1 in the second, with exactly one more expected after each save.
        const std::size_t before = stub->requestsTo("POST", kCreate).size();
        save();
        ASSERT_TRUE(his::test::waitFor([&] { return !open || !open->isVisible(); }, 3000)) << c.sent;
        const auto created = stub->requestsTo("POST", kCreate);
        ASSERT_EQ(created.size(), before + 1);
        const his::Json body = his::Json::parse(created.back().body);
        EXPECT_EQ(body["priority"], c.sent);
        EXPECT_EQ(body["practitionerId"], "pr1");
        EXPECT_EQ(body["description"], "Turn the patient");
        EXPECT_EQ(body["voided"], false);
        // The date is midnight at the start of the clock's day, not the moment of saving at 10:30.
        EXPECT_EQ(body["date"], his::DateTime::local(2025, 3, 7).toIsoString());
        EXPECT_FALSE(body.contains("status"));
        auto* success = his::test::shownTopLevel<his::ModalSurface>(QStringLiteral("customSmallPopUp"));
        ASSERT_NE(success, nullptr);
        EXPECT_EQ(success->findChild<QLabel*>("popupText")->text(), his::translate("Success"));
        // The success popup outlives the dialog. It is closed before the next round, whose search
        // under the same name could otherwise find this one.
        success->leave();
        his::test::settle();
        dialog = nullptr;
    }
}

// Adds a scripted dialog port to the task fixture, so a tapped cell's dialog is recorded with its
// arguments, and a helper that writes usage records.
class MedicationBoardScreenTest : public NursingTaskScreensTest {
protected:
    his::test::ScriptedDialogPort dialogs;

    // Builds one usage as JSON. The id also shapes the prescription detail, so "u9" belongs to
    // "d-u9", and the patient's id appears both beside the record and inside the patient object.
    static std::string usage(const char* id, const char* patientId, const char* planned) {
        return std::string(R"({"id":")") + id + R"(","voided":false,"patientId":")" + patientId +
               R"(","prescriptionDetailId":"d-)" + id + R"(","visitId":"v1","plannedDate":")" + planned +
               R"(","status":"ACTIVE","service":{"name":"Paracetamol"},"patient":{"id":")" + patientId +
               R"(","firstName":"Anu","lastName":"Bat"}})";
    }
};

TEST_F(MedicationBoardScreenTest, AWeekShowsSevenColumnsAndATapOpensTheCellsDetails) {
    std::string page = R"({"data":[)";
    // One administration a day from 7 to 13 March, with ids "u7" to "u13", so an id tells which
    // day it belongs to.
    for (int d = 7; d <= 13; ++d) {
        // Single-digit days get a leading zero: 7 becomes "2025-03-07" and 10 stays "2025-03-10".
        const std::string day = "2025-03-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "T08:00:00+08:00";
        page += (d > 7 ? "," : "") + usage(("u" + std::to_string(d)).c_str(), "p1", day.c_str());
    }
    // A full first day: four administrations, more than a standard row holds.
    for (const char* id : {"x1", "x2", "x3"}) page += "," + usage(id, "p1", "2025-03-07T20:00:00+08:00");
    // This usage has a patientId but no patient object. It must not add a row to the board.
    page += R"(,{"id":"lone","voided":false,"patientId":"p2","plannedDate":"2025-03-07T08:00:00+08:00"}],"totalCount":8})";
    stub->on("POST", kUsages, StubReply::json(page));
    stub->on("POST", "/pharmacy/prescription-detail/search", StubReply::json(R"({"data":[]})"));
    auto* screen = mount<his::NursingMedicationsScreen>();
    // Waits for the end of loading and also for the last day's cell, since the provider can be
    // done before the grid has built its cells.
    ASSERT_TRUE(his::test::waitFor([&] { return !screen->provider().loading() && screen->cell(0, "2025-03-13"); }, 3000));
    EXPECT_EQ(screen->provider().days().size(), 7u);
    // Seven cells are one row of seven days. A second patient's row would double the count.
    EXPECT_EQ(screen->grid()->findChildren<his::MedicationBoardCell*>().size(), 7u) << "one patient; the one without a record is left out";
    for (const std::string& day : screen->provider().days()) {
        his::MedicationBoardCell* cell = screen->cell(0, day);
        ASSERT_NE(cell, nullptr) << day;
        const auto* slot = cell->findChild<his::MedicationCalendarSlot*>();
        // The first day holds "u7" together with "x1", "x2" and "x3", which makes four; the other
        // days hold one.
        EXPECT_EQ(slot->items().size(), day == "2025-03-07" ? 4u : 1u) << day;
        // The fullest cell sets the height for its whole row, so the days with one item are as
        // tall as 7 March.
        EXPECT_EQ(cell->height(), screen->cell(0, "2025-03-07")->height()) << day << ": one height a row";
        EXPECT_GE(cell->height(), his::NursingMedicationsScreen::kRowHeight);
    }
    const auto* fullest = screen->cell(0, "2025-03-07")->findChild<his::MedicationCalendarSlot*>();
    // Comparing with the slot's own minimum shows that the row grew enough for four items, not
    // merely that it grew.
    EXPECT_GE(fullest->height(), fullest->minimumSizeHint().height()) << "the full day is not squeezed";
    EXPECT_GT(screen->cell(0, "2025-03-07")->height(), his::NursingMedicationsScreen::kRowHeight);
    // 800 is the height of the test window, so the taller row must not make the screen ask for
    // more than that.
    EXPECT_LE(screen->sizeHint().height(), 800);

    // The point is relative to the cell, whose day is 9 March, so the dialog should receive the
    // single usage "u9".
    QTest::mouseClick(screen->cell(0, "2025-03-09"), Qt::LeftButton, {}, QPoint(20, 150));
    his::test::settle();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "EmrMedicationDetailsDialog");
    const his::Json& arguments = dialogs.opened[0].arguments;
    ASSERT_EQ(arguments["productUsages"].size(), 1u);
    EXPECT_EQ(arguments["productUsages"][0]["id"], "u9");
    EXPECT_EQ(arguments["patient"]["id"], "p1");
    EXPECT_EQ(arguments["visitId"], "v1");
    // Opening the details works from the data already loaded; the single search is the one made
    // when the board was mounted.
    EXPECT_EQ(stub->requestsTo("POST", kUsages).size(), 1u) << "the board is not loaded again";

    // Pictures are saved when this variable names a directory. Without it the test checks the same
    // behaviour and writes no files.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(window_->grab().save(dir + QStringLiteral("/medication-board.png")));
    }
}

TEST_F(MedicationBoardScreenTest, APictureOfTheTaskListAndTheSetupDialog) {
    auto* screen = mount<his::NursingTaskListScreen>();
    ASSERT_TRUE(his::test::waitFor([&] { return chips(screen).size() == 2; }, 3000));
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // The list is captured before the dialog is opened, so the first picture shows the screen by
    // itself.
    if (!dir.isEmpty()) {
        EXPECT_TRUE(window_->grab().save(dir + QStringLiteral("/nurse-task-list.png")));
    }
    auto* dialog = new his::SetupTask(window_.get());
    (void)his::showModal(dialog);
    his::test::settle();
    EXPECT_TRUE(dialog->isVisible());
    if (!dir.isEmpty()) {
        // Grabs the dialog itself rather than the window, which gives a picture of the dialog on
        // its own.
        EXPECT_TRUE(dialog->grab().save(dir + QStringLiteral("/setup-task.png")));
    }
}

} // namespace nursing_task_list_screen_test
