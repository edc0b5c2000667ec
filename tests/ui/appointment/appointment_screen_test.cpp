// The appointment list and the appointment screen offscreen over the stub: the list's columns,
// grouping and row height, its row menu and what the entries do; the screen's view strip, the
// calendar kept across views, a new period reaching all three views, and the patient hand-off.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/app_provider.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/filter_line.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/wait_for.h"
#include "ui/appointment/appointment_calendar_layout.h"
#include "ui/appointment/appointment_list_layout.h"
#include "ui/appointment/appointment_screen.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace his::appointment_screen_test {
namespace {

using test::StubReply;

// Runs the appointment list alone or the whole screen over canned replies, acts on it through row
// menus, view buttons, the period chooser and the shared application state, and checks widgets,
// opened tabs and dialogs, and sent requests. The practitioner and equipment lists load from the
// first path and the calendar from the second, so counting the requests to each tells which view
// loaded again. Loading runs through the event loop: a test has to wait until the models stop
// loading and the replies are in before it reads rows.
constexpr const char* kList = "/appointment/appointment-slot/get-appointment-slot-list";
constexpr const char* kSlots = "/appointment/appointment-slot/search";

// One row for each kind of menu: s1 is booked and not paid, s2 is free, s3 is disabled with a
// reason. s1 and s2 belong to practitioner d1 and s3 to d2, which makes two groups over three body
// rows. The space in the visit id "v 1" is there to show that the payment path is encoded.
const char* kRows = R"({"data":[
    {"status":"BOOKED","practitionerId":"d1","locationId":"r1",
     "practitioner":{"id":"d1","voided":false,"name":[{"lastName":"Dorj","firstName":"Bat"}]},
     "patient":{"id":"p1","code":"P-0001","firstName":"Saraa","lastName":"Bold","phone":"99112233"},
     "service":{"id":"sv1","code":"C-01","name":"Consultation","price":15000},
     "appointmentSlot":{"id":"s1","status":"ACTIVE","practitionerId":"d1",
       "startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T11:30:00"},
     "appointment":{"id":"a1","status":"BOOKED","paymentStatus":"NOT_PAID","visitId":"v 1",
       "lastNote":{"note":"Call before noon"}}},
    {"status":"ACTIVE","practitionerId":"d1","locationId":"r1",
     "practitioner":{"id":"d1","voided":false,"name":[{"lastName":"Dorj","firstName":"Bat"}]},
     "appointmentSlot":{"id":"s2","status":"ACTIVE","practitionerId":"d1","locationId":"r1",
       "startDateTime":"2024-05-01T12:00:00","endDateTime":"2024-05-01T12:30:00"}},
    {"status":"DISABLED","practitionerId":"d2",
     "practitioner":{"id":"d2","voided":false,"name":[{"lastName":"Tsend","firstName":"Ariun"}]},
     "appointmentSlot":{"id":"s3","status":"DISABLED","reason":"Training","practitionerId":"d2",
       "startDateTime":"2024-05-01T13:00:00","endDateTime":"2024-05-01T13:30:00"}}],
    "totalCount":3,"totalPage":1})";

// The set-up registers all replies before a test builds a list or a screen, because both start
// loading when they are built. The practitioner and equipment lists get the same rows, since the
// stub answers by path and not by filter.
class AppointmentScreenTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        // The translator is one shared instance, so texts left by an earlier test would otherwise
        // carry over into this one.
        Translator::instance().clear();
        // An empty list for every request that no test cares about. The tests rely on the specific
        // replies below winning over this one.
        stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"data":[]})"); });
        stub->on("POST", kList, StubReply::json(kRows));
        stub->on("POST", kSlots, StubReply::json(R"({"data":[{"id":"c1","practitionerId":"d1","status":"ACTIVE",
            "slotCount":1,"activeSlotCount":1,"startDateTime":"2024-05-01T09:00:00","endDateTime":"2024-05-01T09:30:00",
            "practitioner":{"id":"d1","voided":false}}]})"));
        stub->on("PUT", "/appointment/appointment-slot/s3/enable", StubReply::json(R"({"id":"s3","status":"ACTIVE",
            "startDateTime":"2024-05-01T13:00:00","endDateTime":"2024-05-01T13:30:00"})"));
        showWindow({1400, 900});
        app_ = std::make_unique<AppProvider>();
        // Takes the place of the booking drawer: it keeps the arguments for the test and answers
        // true at once, which the list treats as a reason to load again.
        DialogRegistry::instance().add(appointment_dialogs::kBookSlot.dialogName(),
                                       [this](QWidget*, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
                                           drawerArguments = arguments;
                                           co_return Json(true);
                                       });
    }
    void TearDown() override {
        // The registered function captures this fixture, so it must leave the shared registry
        // before the fixture is destroyed.
        DialogRegistry::instance().remove(appointment_dialogs::kBookSlot.dialogName());
        // The screens go before the application state they watch.
        window_.reset();
        // Settling between the two resets lets work that the screens left queued run while the
        // application state still exists.
        test::settle();
        app_.reset();
        DialogWindowFixture::TearDown();
    }
    // Shows the practitioners' list for true and the equipment list for false, over the single day
    // of 1 May, as both ends of the period are the same midnight. The window owns its central
    // widget and drops the old one when a new one is set, so pointers from an earlier call must
    // not be used after another.
    AppointmentListLayout* showList(bool practitioners) {
        auto* list = new AppointmentListLayout(nullptr, practitioners, DateTime::local(2024, 5, 1, 0, 0),
                                               DateTime::local(2024, 5, 1, 0, 0), window_.get());
        window_->setCentralWidget(list);
        settleList(list);
        return list;
    }
    // Waits for the model first, then for the replies still open, then for the event loop. A
    // failed assertion here returns only from this helper, and the calling test goes on.
    static void settleList(AppointmentListLayout* list) {
        ASSERT_TRUE(test::waitFor([&] { return !list->model().loading(); }));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // Builds the whole screen and waits for all three views, since each has its own model and
    // loads even while it is not the one shown. The checks are expectations because a fatal
    // assertion cannot stand in a function that returns a value.
    AppointmentScreen* showScreen() {
        auto* screen = new AppointmentScreen(*app_, window_.get());
        window_->setCentralWidget(screen);
        EXPECT_TRUE(test::waitFor([&] {
            return !screen->practitionerList()->model().loading() && !screen->deviceList()->model().loading() &&
                   !screen->calendarView()->model().loading();
        }));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return screen;
    }
    // The model row of the first record (below its group band).
    static int rowOf(AppTable* table, const std::string& slotId) {
        // Group bands take up model rows too, so a record's row number is not its place in the
        // reply. Rows that hold no slot record are passed over, and -1 means that the slot is not
        // there.
        for (int r = 0; r < table->model().rowCount(); ++r) {
            const auto* row = table->model().rowAt(r).as<SlotWithAppointment>();
            if (row && row->appointmentSlot && row->appointmentSlot->id == slotId) return r;
        }
        return -1;
    }
    // The menu entries by their values, in menu order. An entry without a value becomes an empty
    // string, so it still shows up in a comparison.
    static QStringList menuOf(AppTable* table, int row) {
        QStringList out;
        for (const DropdownItem& item : table->rowMenuItems(row)) out << item.value.value_or(QString());
        return out;
    }
    std::size_t sent(const char* path) const { return stub->requestsTo("POST", path).size(); }
    // The filter of the latest request to the path as one line of text. With no request yet it
    // gives "none", so a search in it fails with a readable message.
    std::string lastLine(const char* path) const {
        const auto all = stub->requestsTo("POST", path);
        return all.empty() ? "none" : test::filterLine(Json::parse(all.back().body));
    }

    // A time on the day of the stubbed rows: s1 to s3 start at 11:00 or later and are still to
    // come, while the calendar's slot c1 ended at 09:30.
    ScopedClock clock_{DateTime::local(2024, 5, 1, 10, 15)};
    std::unique_ptr<AppProvider> app_;
    test::RecordingTabPort tabs;
    Json drawerArguments;
};

TEST_F(AppointmentScreenTest, TheListShowsItsColumnsGroupedWithTheNotesOfTheRow) {
    AppointmentListLayout* list = showList(true);
    AppTable* table = list->table();
    const AppTableMeta& meta = table->holder().meta();
    QStringList labels;
    for (const NumberedColumn& c : meta.columns) labels << QString::fromStdString(c.column.label);
    EXPECT_EQ(labels, QStringList({"Date", "Start_time", "End_time", "Patient_ID", "Patient", "Service", "Status",
                                   "Notes", "Payment_status", "Encounter_status"}));
    EXPECT_DOUBLE_EQ(meta.rowHeight, 37.4);
    EXPECT_EQ(meta.itemCount, 50);
    // The grouping is optional and is read on the next line, so its presence is asserted first.
    ASSERT_TRUE(table->holder().groupBy());
    EXPECT_EQ(*table->holder().groupBy(), "Practitioner");
    EXPECT_EQ(table->holder().groupedRows().size(), 2u);
    EXPECT_EQ(table->model().bodyRows().size(), 3u);
    // The notes cell: the booking's last note, a disabled slot's reason.
    const AppTableColumnMeta* notes = findColumnByKey(meta.columns, "appointment/lastNote/note");
    ASSERT_TRUE(notes && notes->cellText);
    // Both texts come through the same column function, though the key names only the booking's
    // note: s1 has an appointment with a last note, while s3 has no appointment and its text lies
    // in the slot.
    EXPECT_EQ(notes->cellText(table->model().rowAt(rowOf(table, "s1"))), "Call before noon");
    EXPECT_EQ(notes->cellText(table->model().rowAt(rowOf(table, "s3"))), "Training");
    // A slot status colour lies over the appointment status colour of the same key.
    const AppTableColumnMeta* status = findColumnByKey(meta.columns, "status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->colors.find("disabled"), appointmentSlotStatusColor().find("disabled"));
    // Codes found in both colour tables are skipped, because there the slot colour wins; the
    // others must keep their appointment colour.
    for (const auto& [code, color] : appointmentStatusColor().rows())
        if (!appointmentSlotStatusColor().find(code)) {
            EXPECT_EQ(status->colors.find(code), std::optional<Argb>(color)) << code;
        }

    // This replaces the first list in the window, so the table, meta and column pointers taken
    // above are not used from here on.
    AppointmentListLayout* devices = showList(false);
    ASSERT_TRUE(devices->table()->holder().groupBy());
    EXPECT_EQ(*devices->table()->holder().groupBy(), "Equipment");
    EXPECT_TRUE(devices->equipmentField());
    EXPECT_FALSE(devices->doctorField());
}

TEST_F(AppointmentScreenTest, TheRowMenuOffersTheRowsActionsAndTheyActAndReload) {
    AppointmentListLayout* list = showList(true);
    AppTable* table = list->table();
    const int booked = rowOf(table, "s1");
    // A missing row would be -1, which must not go on to the menu calls below.
    ASSERT_GE(booked, 0);
    // The entries follow the state of the row: the unpaid booking can be moved, cancelled or paid,
    // the free slot booked or disabled, and the disabled one only enabled. History is in all
    // three.
    EXPECT_EQ(menuOf(table, booked), QStringList({"Transfer_appointment", "History", "Cancel_appointment", "Notes", "To_pay"}));
    EXPECT_EQ(menuOf(table, rowOf(table, "s2")), QStringList({"Appointment_booking", "Disable", "History"}));
    EXPECT_EQ(menuOf(table, rowOf(table, "s3")), QStringList({"Enable", "History"}));

    // To pay: the visit page of the booking, named after the patient.
    table->handleRowMenuChoice(booked, QStringLiteral("To_pay"));
    ASSERT_EQ(tabs.opened.size(), 1u);
    // The expected name is built from the same JSON through fullName(), so this test does not fix
    // how a name is put together.
    EXPECT_EQ(tabs.opened[0].title, "Payment (" + SlotWithAppointment::fromJson(parseJsonOrThrow(kRows)["data"][0]).patient->fullName() + ")");
    EXPECT_EQ(tabs.opened[0].path, "/visitDetail?visitId=v%201");

    // Enabling a slot loads the rows again.
    std::size_t before = sent(kList);
    table->handleRowMenuChoice(rowOf(table, "s3"), QStringLiteral("Enable"));
    // Waits for the new request before settling. Until it is sent, the model may still stand as
    // loaded from the first time, and settleList would return too early.
    ASSERT_TRUE(test::waitFor([&] { return sent(kList) == before + 1; }));
    settleList(list);
    EXPECT_EQ(stub->requestsTo("PUT", "/appointment/appointment-slot/s3/enable").size(), 1u);

    // A booking drawer that answers true loads them again too.
    before = sent(kList);
    // The row is looked up again because the list has loaded since. The stub still answers with
    // the same three rows, so s2 is free as before.
    table->handleRowMenuChoice(rowOf(table, "s2"), QStringLiteral("Appointment_booking"));
    ASSERT_TRUE(test::waitFor([&] { return sent(kList) == before + 1; }));
    settleList(list);
    // The slot and the practitioner handed to the drawer are those of the chosen row s2.
    EXPECT_EQ(drawerArguments["slot"]["id"], "s2");
    EXPECT_EQ(drawerArguments["practitioner"]["id"], "d1");
}

TEST_F(AppointmentScreenTest, TheViewStripMovesTheStackAndFillsItsButton) {
    AppointmentScreen* screen = showScreen();
    EXPECT_EQ(screen->views()->currentIndex(), 0);
    // View 0 is already showing, so the round begins at 1 and ends at 0; that way each click has
    // to change something.
    for (int i : {1, 2, 0}) {
        QTest::mouseClick(screen->viewButton(i), Qt::LeftButton);
        test::settle();
        EXPECT_EQ(screen->views()->currentIndex(), i);
        // The layout value in the provider has to match the page's index in the stack.
        EXPECT_EQ(int(screen->provider().layout()), i);
        for (int b = 0; b < AppointmentScreen::kViewCount; ++b) {
            // All buttons are checked after each click, so the one left behind must lose its fill:
            // after the click on 2, button 1 is no longer filled. The size must not change with
            // the fill either.
            EXPECT_EQ(screen->viewButton(b)->property("filled").toBool(), b == i) << i << " " << b;
            EXPECT_EQ(screen->viewButton(b)->size(), QSize(30, 30));
        }
    }
}

TEST_F(AppointmentScreenTest, TheCalendarKeepsItsGridAndANewWeekReachesEveryView) {
    AppointmentScreen* screen = showScreen();
    AppointmentCalendarLayout* calendar = screen->calendarView();
    ASSERT_TRUE(calendar->calendar());
    CalendarLayout* grid = calendar->calendar();
    // Taken after the first load, so that any further calendar request during the view changes
    // shows as a difference.
    const std::size_t calendarLoads = sent(kSlots);
    QTest::mouseClick(screen->viewButton(1), Qt::LeftButton);
    QTest::mouseClick(screen->viewButton(2), Qt::LeftButton);
    QTest::mouseClick(screen->viewButton(0), Qt::LeftButton);
    test::settle();
    // The same pointer means that the grid was kept and not built again on the way through the
    // other views.
    EXPECT_EQ(calendar->calendar(), grid);
    EXPECT_EQ(calendar->pages()->currentWidget(), calendar->gridBox());
    EXPECT_EQ(sent(kSlots), calendarLoads);

    screen->periodChooser()->chooseOption(CalendarOption::week);
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(test::waitFor([&] {
        return !screen->practitionerList()->model().loading() && !screen->deviceList()->model().loading() &&
               !screen->calendarView()->model().loading();
    }));
    ASSERT_TRUE(waitForReplies());
    const std::string week = screen->provider().dateFilter();
    // The period text has its first date at position 0 and its last at position 22, ten characters
    // each. Two different dates show that the period now covers more than one day.
    EXPECT_NE(week.substr(0, 10), week.substr(22, 10)) << week;
    EXPECT_EQ(screen->practitionerList()->model().periodText(), week);
    EXPECT_EQ(screen->deviceList()->model().periodText(), week);
    EXPECT_NE(lastLine(kSlots).find("startDateTime BET " + week), std::string::npos) << lastLine(kSlots);
    const auto lists = stub->requestsTo("POST", kList);
    // Two lists load for the day and again for the week, which makes at least four requests. The
    // loop reads the last two, with four requests those at 2 and 3; the assertion also keeps the
    // unsigned subtraction from wrapping round.
    ASSERT_GE(lists.size(), 4u);
    for (std::size_t i = lists.size() - 2; i < lists.size(); ++i)
        EXPECT_NE(test::filterLine(Json::parse(lists[i].body)).find("startDateTime BET " + week), std::string::npos);
}

TEST_F(AppointmentScreenTest, AHandedOverPatientOpensTheTypeDialogOnceOnlyWhileTheTabIsCurrent) {
    test::ScriptedDialogPort dialogs;
    // Another tab is current before the screen is built, so the first hand-over must open nothing
    // and leave the patient waiting in the application state.
    tabs.currentPath = "/reception";
    AppointmentScreen* screen = showScreen();
    ASSERT_TRUE(screen);
    AppProvider& app = *app_;
    const Patient patient = Patient::fromJson(Json{{"id", "p1"}, {"firstName", "Bat"}});
    app.setPatients({patient});
    test::settle();
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_EQ(app.patients().size(), 1u);

    tabs.currentPath = "/appointment";
    // The same patient is set again, because the test counts on the hand-over itself, not on the
    // change of tab, to make the screen look.
    app.setPatients({patient});
    test::settle();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].name, "DialogChooseAppointmentType");
    ASSERT_EQ(dialogs.opened[0].arguments["patients"].size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments["patients"][0]["id"], "p1");
    // The screen empties the list once it has taken the patient over, so the same hand-over cannot
    // open a second dialog.
    EXPECT_TRUE(app.patients().empty());
    // The emptied list opens nothing more.
    app.setPatients({});
    test::settle();
    EXPECT_EQ(dialogs.opened.size(), 1u);
}

// With HIS_SNAPSHOT_DIR set (scripts/snapshot): the practitioners' list of a day.
TEST_F(AppointmentScreenTest, APictureOfThePractitionersList) {
    test::usePictureTexts();
    window_->resize(1400, 800);
    AppointmentListLayout* list = showList(true);
    // Checked in every run, so the test still proves that the list loads with the picture texts
    // when no picture is wanted.
    ASSERT_EQ(list->table()->model().bodyRows().size(), 3u);
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (dir.isEmpty()) return;
    // Gives the event loop time to finish layout and painting before the window is grabbed.
    QTest::qWait(200);
    window_->grab().save(dir + QStringLiteral("/appointment-list.png"));
}

} // namespace
} // namespace his::appointment_screen_test
