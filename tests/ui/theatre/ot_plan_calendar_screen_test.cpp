// The theatre plan calendar, the scheduled-surgery screen and the waiting list offscreen against
// the stub: planning a carried queued surgery from a painted cell, the menus of cells and blocks,
// the hover card, the list view's row menu, and what the two lists ask for.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoroTask>
#include <QEnterEvent>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/delay_timer.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/scripted_menu.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/theatre/ot_plan_calendar_screen.h"
#include "ui/theatre/ot_surgery_add_details.h"
#include "ui/theatre/ot_surgery_schedule_screen.h"

using namespace his;
using his::test::StubReply;

namespace ot_plan_calendar_screen_test {

// The plan calendar, its list view and both list screens all search on this one path, so a single
// stub reply feeds them, and the bodies recorded for it show what a screen asked for.
constexpr const char* kSearch = "/ot/surgery/search";
// The same two surgeries answer a search whatever its filter says. They differ on purpose in
// theatre, status and priority: p1 is planned on t1 from 09:00 to 10:30, c1 is confirmed on t2
// from 12:00 to 13:00. Both fall on the day the fixture's clock is set to.
constexpr const char* kDay = R"({"data":[
    {"id":"p1","status":"PLANNED","priority":"EMERGENCY","operationTheatreId":"t1",
     "plannedStartDateTime":"2025-03-05T09:00:00","plannedEndDateTime":"2025-03-05T10:30:00","durationMin":90,
     "patient":{"id":"pa1","firstName":"Anu","lastName":"Bat","gender":"FEMALE"}},
    {"id":"c1","status":"CONFIRMED","priority":"ROUTINE","operationTheatreId":"t2",
     "plannedStartDateTime":"2025-03-05T12:00:00","plannedEndDateTime":"2025-03-05T13:00:00","durationMin":60,
     "diagnosisIcd9Id":"47.0"}],"totalCount":2})";

class OtPlanCalendarScreenTest : public test::DialogWindowFixture {
protected:
    // The base set-up has to run first because it provides the stub. The replies are registered
    // before a screen is built, since the screens start asking as soon as a test opens them.
    void SetUp() override {
        test::DialogWindowFixture::SetUp();
        stub->on("POST", "/ot/operation-theatre/search",
                 StubReply::json(R"({"data":[{"id":"t1","name":"OR A"},{"id":"t2","name":"OR B"}],"totalCount":2})"));
        stub->on("POST", kSearch, StubReply::json(kDay));
        // q1 has no theatre and starts at 08:00, so a theatre or another hour seen later in its
        // plan can only have come from the clicked cell.
        stub->on("GET", "/ot/surgery/q1", StubReply::json(R"({"id":"q1","status":"QUEUED","priority":"ROUTINE",
            "plannedStartDateTime":"2025-03-05T08:00:00","durationMin":60})"));
        stub->on("GET", "/ot/enums/all", StubReply::json(R"({"surgeryPriority":["ROUTINE","EMERGENCY"],
            "cancellationReason":["PATIENT_REFUSED"]})"));
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        showWindow({1280, 800});
    }
    // Passing an id carries that surgery into the calendar, while nullopt opens the screen without
    // one. The wait needs exactly two theatres and two blocks, so a test that changes those
    // replies has to build the screen itself. The check is an EXPECT because the ASSERT macros
    // cannot be used in a function that returns a value.
    OTPlanCalendarScreen* open(std::optional<std::string> id) {
        auto* screen = new OTPlanCalendarScreen(std::move(id), window_.get());
        window_->setCentralWidget(screen);
        EXPECT_TRUE(test::waitFor([screen] {
            return screen->provider().theatres().size() == 2 && screen->provider().blocks().size() == 2;
        }, 5000));
        test::settle();
        return screen;
    }
    // A secondary click: the context menu's event at the cell.
    static void rightClickCell(OTPlanCalendarScreen* screen, int column, int row) {
        // Columns follow the theatres and rows the hours: column 1, row 10 is OR B at 10:00.
        const OtEmptyCell* cell = screen->provider().emptyCellAt(column, row, 0);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(cell, nullptr);
        QWidget* surface = screen->calendar()->surface();
        const QPoint at = screen->cellRect(*cell).center();
        // The cell has no widget of its own, so the event goes to the painted surface with the
        // cell's centre as its local point, and the same point mapped to the screen as its global
        // one.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, surface->mapToGlobal(at));
        QApplication::sendEvent(surface, &event);
    }
    static void clickCell(OTPlanCalendarScreen* screen, int column, int row) {
        const OtEmptyCell* cell = screen->provider().emptyCellAt(column, row, 0);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(screen->calendar()->surface(), Qt::LeftButton, {}, screen->cellRect(*cell).center());
    }
    // Gives nullptr when no block carries the id, so callers assert the result before using it.
    static OtCalendarSlot* blockOf(OTPlanCalendarScreen* screen, const std::string& id) {
        for (auto* block : screen->findChildren<OtCalendarSlot*>())
            if (block->surgery()->id == id) return block;
        return nullptr;
    }
    // The zone is declared before the clock because members are built in that order and the
    // clock's 09:30 is a local time. Swapping the two would read it in the machine's own zone.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 5, 9, 30)};
    test::RecordingPopupPort popups;
    // Stands in for the popup menu: a test sets the answer to be chosen beforehand and reads the
    // labels it was given from offered. The answer is an untranslated key, whereas the labels are
    // translated.
    test::ScriptedMenu menu;
};

TEST_F(OtPlanCalendarScreenTest, ACarriedQueuedSurgeryIsPlannedFromThePaintedCellItsDialogOpensWith) {
    OTPlanCalendarScreen* screen = open(std::string("q1"));
    ASSERT_TRUE(test::waitFor([screen] { return screen->calendar() != nullptr; }, 2000));
    // Page 0 is the list and page 1 the calendar. The switch is labelled with the view it leads
    // to, not the one on show.
    EXPECT_EQ(screen->pages()->currentIndex(), 1);
    EXPECT_EQ(screen->viewSwitch()->text(), translate("View_list"));
    // Free cells are painted: only the two surgeries are views.
    EXPECT_EQ(screen->calendar()->slotViews().size(), 2u);

    menu.answer = QStringLiteral("Add_to_schedule");
    rightClickCell(screen, 1, 10);
    EXPECT_EQ(menu.offered, QStringList{translate("Add_to_schedule")});
    OtSurgeryAddPlanDialog* dialog = nullptr;
    // The dialog does not have to exist when the click returns, so the lambda looks it up again on
    // each try and keeps the pointer for the checks below.
    ASSERT_TRUE(test::waitFor([&] { return (dialog = window_->findChild<OtSurgeryAddPlanDialog*>()) != nullptr; }, 2000));
    const OtAddToPlanProvider& plan = dialog->details()->provider();
    EXPECT_EQ(plan.mode(), DialogType::edit);
    // This compares the surgeries themselves by identity: the dialog works on the object the
    // calendar carries, not on a copy of it.
    EXPECT_EQ(plan.surgery(), screen->provider().planSurgery());
    EXPECT_EQ(plan.planValues().at(OtAddToPlanProvider::theatre), "t2");
    // Sixteen characters keep the date, hour and minute and drop what follows. Row 10 gave 10:00
    // in place of the surgery's own 08:00.
    EXPECT_EQ(plan.planValues().at(OtAddToPlanProvider::time).substr(0, 16), "2025-03-05 10:00");
    // The cell's theatre is also written into the carried surgery, not just into the form values.
    EXPECT_EQ(plan.surgery()->operationTheatre->name, "OR B");
}

TEST_F(OtPlanCalendarScreenTest, WithoutASurgeryTheListComesFirstAndACellOffersNothing) {
    OTPlanCalendarScreen* screen = open(std::nullopt);
    EXPECT_EQ(screen->pages()->currentIndex(), 0);
    EXPECT_EQ(screen->viewSwitch()->text(), translate("View_calendar"));
    ASSERT_TRUE(test::waitFor([screen] { return screen->list()->table()->model().rowCount() == 2; }, 2000));

    // "Add_details" on a planned surgery asks for the confirmation first; on a confirmed one it is off.
    AppTable* table = screen->list()->table();
    for (int row = 0; row < table->model().rowCount(); ++row) {
        // The row is recognised by its id, so the test does not depend on the order in which the
        // list shows the two surgeries.
        const bool planned = table->model().rowAt(row).idText() == "p1";
        for (const auto& item : table->rowMenuItems(row))
            if (item.label == translate("Add_details") && planned) table->handleRowMenuChoice(row, item.value);
    }
    // This has to be an ASSERT, as the next line reads the first entry.
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Surgery_should_be_confirmed_first");

    screen->viewSwitch()->press();
    test::settle();
    EXPECT_EQ(screen->pages()->currentIndex(), 1);
    // Both click helpers go through the calendar without checking it, so it must be there first.
    ASSERT_NE(screen->calendar(), nullptr);
    // The placeholder tells two outcomes apart: an empty list afterwards means the menu was asked
    // for with no items, whereas a menu never reached would leave the placeholder in place.
    menu.offered = QStringList{QStringLiteral("not opened")};
    rightClickCell(screen, 0, 14);
    EXPECT_TRUE(menu.offered.isEmpty());
    menu.offered = QStringList{QStringLiteral("not opened")};
    clickCell(screen, 1, 3);
    EXPECT_TRUE(menu.offered.isEmpty());
    EXPECT_EQ(window_->findChild<OtSurgeryAddPlanDialog*>(), nullptr);
}

TEST_F(OtPlanCalendarScreenTest, AConfirmedBlockOnlyShowsItsCardWhileAPlannedOneOffersEditAndView) {
    // Created before the screen so that the hover delay runs on manual time and the test need not
    // really wait.
    ManualTimers timers;
    OTPlanCalendarScreen* screen = open(std::nullopt);
    screen->viewSwitch()->press();
    test::settle();
    OtCalendarSlot* confirmed = blockOf(screen, "c1");
    OtCalendarSlot* planned = blockOf(screen, "p1");
    ASSERT_NE(confirmed, nullptr);
    ASSERT_NE(planned, nullptr);
    EXPECT_EQ(planned->stripeColor(), QColor::fromRgba(*colorOfLowered(priorityColorMap(), QStringLiteral("EMERGENCY"))));
    EXPECT_EQ(confirmed->stripeColor(), QColor::fromRgba(*colorOfLowered(priorityColorMap(), QStringLiteral("ROUTINE"))));
    // Without this check the two above would prove little if both priorities shared one colour.
    EXPECT_NE(planned->stripeColor(), confirmed->stripeColor());

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(confirmed->hover(), &enter);
    // Moves the manual time past the hover delay, after which the card's popup exists.
    timers.advance(std::chrono::milliseconds(150));
    ASSERT_NE(confirmed->hover()->popup(), nullptr);
    auto* card = confirmed->hover()->popup()->findChild<SurgeryHover*>();
    ASSERT_NE(card, nullptr);
    const QStringList lines = card->lines();
    // The lines are read by fixed position below, so a line added or removed must fail here first.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[4], translate("ICD 9") + " : 47.0");
    // The surgery has no anesthesia type, yet its line stays with an empty value, which keeps the
    // later lines at their positions.
    EXPECT_EQ(lines[7], translate("Anesthesia_type") + " : ");
    EXPECT_EQ(lines[8], translate("Duration") + " : 12:00 - 13:00 (60 minutes)");

    menu.offered = QStringList{QStringLiteral("not opened")};
    QTest::mouseClick(confirmed, Qt::LeftButton, {}, QPoint(5, 5));
    // Here the placeholder must survive: a confirmed block does not reach the menu at all, unlike
    // an empty cell, which reaches it with no items.
    EXPECT_EQ(menu.offered, QStringList{QStringLiteral("not opened")});

    menu.answer = QStringLiteral("View");
    QTest::mouseClick(planned, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(menu.offered, (QStringList{translate("Edit"), translate("View")}));
    OtSurgeryAddPlanDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (dialog = window_->findChild<OtSurgeryAddPlanDialog*>()) != nullptr; }, 2000));
    EXPECT_EQ(dialog->details()->provider().mode(), DialogType::view);
    // The View choice opens the same dialog as Edit would, but in view mode, where no save button
    // is created.
    EXPECT_EQ(dialog->details()->saveButton(), nullptr);
}

TEST_F(OtPlanCalendarScreenTest, NoTheatreShowsTheNotFoundView) {
    // Takes the place of the two theatres set up by the fixture. The search still returns both
    // surgeries, so it is the missing theatres alone that leave the calendar out.
    stub->on("POST", "/ot/operation-theatre/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    auto* screen = new OTPlanCalendarScreen(std::string("q1"), window_.get());
    window_->setCentralWidget(screen);
    // open() would wait in vain for two theatres, so this test waits for the carried surgery and
    // then for the replies still on their way.
    ASSERT_TRUE(test::waitFor([screen] { return screen->provider().planSurgery() != nullptr; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(screen->calendar(), nullptr);
    EXPECT_TRUE(screen->notFound()->isVisible());
    EXPECT_EQ(screen->notFound()->title(), translate("No_surgery_found"));
    EXPECT_TRUE(screen->provider().emptyCells().empty());
}

TEST_F(OtPlanCalendarScreenTest, TheWaitingListHasNoDateTermAndTodaysTitle) {
    auto* screen = new OTReceptionScreen(window_.get());
    window_->setCentralWidget(screen);
    ASSERT_TRUE(test::waitFor([screen] { return screen->table()->model().rowCount() == 2; }, 5000));
    EXPECT_EQ(OTReceptionScreen::titleText(), "2025-03-05" + translate("Ot_waiting_list_title"));
    const Json body = Json::parse(stub->requestsTo("POST", kSearch).back().body);
    // The exact body is compared, so an added date term would fail here. The stub ignores the
    // filter, which is why the list still shows a planned and a confirmed surgery.
    EXPECT_EQ(body, Json::parse(R"({"filter":[[{"key":"status","operation":"EQ","value":["IN_PROGRESS","COMPLETED"],"obj":null}]],
        "range":{"count":100,"page":0},"sort":[{"ascending":true,"name":"priority"}]})"));
}

TEST_F(OtPlanCalendarScreenTest, TheScheduleScreenSendsBothStatusTermsAndOffersItsRowActions) {
    auto* screen = new OTSurgeryScheduleScreen(window_.get());
    window_->setCentralWidget(screen);
    ASSERT_TRUE(test::waitFor([screen] { return screen->table()->model().rowCount() == 2; }, 5000));
    const Json filter = Json::parse(stub->requestsTo("POST", kSearch).back().body)["filter"][0];
    EXPECT_EQ(filter[0], Json::parse(R"({"key":"status","operation":"EQ","value":"QUEUED","obj":"Surgery"})"));
    EXPECT_EQ(filter[2], Json::parse(R"({"key":"status","operation":"NEQ","value":"QUEUED","obj":null})"));
    QStringList labels;
    // History is left out of the comparison, so the test holds whether or not the row offers it.
    // The other labels must match in content and order.
    for (const auto& item : screen->table()->rowMenuItems(0))
        if (item.label != translate("History")) labels << item.label;
    EXPECT_EQ(labels, (QStringList{translate("View"), translate("Plan"), translate("Proposed"), translate("Confirm"),
                                   translate("Cancel")}));
}

} // namespace ot_plan_calendar_screen_test
