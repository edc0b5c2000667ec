// The appointment calendar offscreen over the stub: the grid of a day and of a week, the column
// heads, the empty view, a booking drawer that answers true reloads both searches, an enabled slot
// is taken in without a request, and the grid stays while another view is shown.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/appointment_dialogs.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/wait_for.h"
#include "ui/appointment/appointment_calendar_layout.h"
#include "ui/appointment/calendar_slot_cells.h"
#include "ui/appointment/stacking_row.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/status_card.h"

namespace his::appointment_calendar_layout_test {
namespace {

using test::StubReply;

constexpr const char* kSlots = "/appointment/appointment-slot/search";
constexpr const char* kAppointments = "/appointment/appointment/search";

// Four slots with three owners: s1 and s2 belong to practitioner d1, s3 to room r2 and s4 to
// device e1. The tests rely on this order when they pick cells by index. s2 has two places with
// one still open, so it gives both a booking and a free cell.
const char* kDaySlots = R"({"data":[
    {"id":"s1","practitionerId":"d1","locationId":"r1","status":"ACTIVE","slotCount":1,"activeSlotCount":1,
     "startDateTime":"2024-05-01T09:00:00","endDateTime":"2024-05-01T09:30:00",
     "practitioner":{"id":"d1","voided":false,"code":"D-01","imagePath":"d1 photo.png",
       "name":[{"lastName":"Dorj","firstName":"Bat"}],"specialities":[{"id":"sp1","name":"Cardiology"}]}},
    {"id":"s2","practitionerId":"d1","locationId":"r1","status":"ACTIVE","slotCount":2,"activeSlotCount":1,
     "startDateTime":"2024-05-01T10:00:00","endDateTime":"2024-05-01T10:30:00",
     "practitioner":{"id":"d1","voided":false,"code":"D-01","imagePath":"d1 photo.png",
       "name":[{"lastName":"Dorj","firstName":"Bat"}],"specialities":[{"id":"sp1","name":"Cardiology"}]}},
    {"id":"s3","locationId":"r2","status":"DISABLED","reason":"Repairs","slotCount":1,
     "startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T12:00:00",
     "location":{"id":"r2","name":"Room 204"}},
    {"id":"s4","equipmentId":"e1","status":"ACTIVE","slotCount":1,
     "startDateTime":"2024-05-01T13:00:00","endDateTime":"2024-05-01T13:20:00",
     "equipment":{"id":"e1","voided":false,"name":"CT scanner"}}]})";

// The appointment is tied to its slot by appointmentSlotId, here s2, the slot with two places.
const char* kDayAppointments = R"({"data":[
    {"id":"a1","appointmentSlotId":"s2","status":"BOOKED",
     "patient":{"id":"p1","firstName":"Saraa","lastName":"Bold","gender":"FEMALE","age":31,"phone":"99112233"}}]})";

// One call of a drawer: the name it was registered under and the arguments it was given.
struct Opened {
    std::string name;
    Json arguments;
};

// Shows the calendar in a real window against a stubbed server. The two booking drawers are
// replaced by functions that note their call and answer at once, so a test can follow a click
// through to the requests it causes without a drawer being shown.
class AppointmentCalendarLayoutTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        Translator::instance().clear();
        // The fallback answers other requests, such as those of the filter fields, with an empty
        // list. The two searches get their own replies, which a test can replace by calling on
        // again before the request is sent.
        stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"data":[]})"); });
        stub->on("POST", kSlots, StubReply::json(kDaySlots));
        stub->on("POST", kAppointments, StubReply::json(kDayAppointments));
        showWindow({1400, 900});
        for (const DialogName name : {appointment_dialogs::kBookSlot.dialogName(), appointment_dialogs::kBookEquipment.dialogName()}) {
            const std::string drawer = name.toString();
            // The function keeps a pointer to this fixture, so TearDown has to take it out of the
            // registry before the fixture is gone.
            DialogRegistry::instance().add(name, [this, drawer](QWidget*, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
                opened.push_back({drawer, arguments});
                // The answer is read when the drawer is opened, not when it is registered, so a
                // test can switch it between two clicks.
                co_return Json(answer);
            });
        }
    }
    void TearDown() override {
        DialogRegistry::instance().remove(appointment_dialogs::kBookSlot.dialogName());
        DialogRegistry::instance().remove(appointment_dialogs::kBookEquipment.dialogName());
        DialogWindowFixture::TearDown();
    }
    // Without a parent the calendar becomes the window's central widget. With one, the caller has
    // to put it into that parent's layout or stack after this returns. By then the first replies
    // have been waited for and the layout has settled, so cells can be read straight away.
    AppointmentCalendarLayout* show(DateTime start, DateTime end, QWidget* parent = nullptr) {
        auto* calendar = new AppointmentCalendarLayout(start, end, parent ? parent : window_.get());
        if (!parent) window_->setCentralWidget(calendar);
        window_->show();
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return calendar;
    }
    AppointmentCalendarLayout* showDay() { return show(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 1, 0, 0)); }
    // Walks the grid's slot views and keeps those whose child is a T, in the order of the views.
    // Without a grid the list is empty. The pointers belong to the grid, so they should be fetched
    // again after anything that may rebuild it.
    template <class T> static std::vector<T*> cells(AppointmentCalendarLayout* calendar) {
        std::vector<T*> out;
        if (!calendar->calendar()) return out;
        for (CalendarSlotView* view : calendar->calendar()->slotViews())
            if (auto* cell = qobject_cast<T*>(view->child())) out.push_back(cell);
        return out;
    }
    // Counts the POST requests sent to the path since the test began, the first load included. A
    // test that expects no reload therefore looks for 1, not 0.
    std::size_t sent(const char* path) const { return stub->requestsTo("POST", path).size(); }

    // Holds the time at 08:15 on the day shown, before its first slot at 09:00, so the result
    // doesn't depend on when the test is run.
    ScopedClock clock_{DateTime::local(2024, 5, 1, 8, 15)};
    std::vector<Opened> opened;
    bool answer = false;
};

TEST_F(AppointmentCalendarLayoutTest, ADayShowsAColumnPerOwnerWithItsHeadAndCells) {
    AppointmentCalendarLayout* calendar = showDay();
    ASSERT_EQ(calendar->pages()->currentWidget(), calendar->gridBox());
    ASSERT_TRUE(calendar->calendar());
    // Three columns share the grid's width (at least 170 px each).
    const int width = calendar->calendar()->provider().config().cellWidth;
    // An integer division, then the lower limit: a viewport of 1200 px gives columns of 400, while
    // one of 320 would give 106 and is raised to 170.
    EXPECT_EQ(width, std::max(170, calendar->calendar()->gridArea()->viewport()->width() / 3));
    EXPECT_GT(width, 170) << "the 1400 px window leaves room";
    EXPECT_EQ(calendar->calendar()->provider().config().startHour, 1);
    const auto heads = calendar->findChildren<CalendarLayoutHeader*>();
    ASSERT_EQ(heads.size(), 3);
    // The head shortens the last name to its initial: Dorj and Bat become "D. Bat". The
    // practitioner's code is left to the tooltip.
    EXPECT_EQ(heads[0]->nameLabel()->text(), "D. Bat");
    EXPECT_EQ(heads[0]->nameLabel()->toolTip(), "D-01");
    EXPECT_EQ(heads[0]->kindChip()->text(), "Practitioner");
    ASSERT_TRUE(heads[0]->avatar());
    EXPECT_EQ(heads[0]->avatar()->options().image, "d1 photo.png");
    ASSERT_TRUE(heads[0]->specialitiesLabel());
    EXPECT_EQ(heads[0]->specialitiesLabel()->toolTip(), "Cardiology");
    EXPECT_EQ(heads[1]->nameLabel()->text(), "Room 204");
    EXPECT_EQ(heads[1]->kindChip()->text(), "Location");
    EXPECT_FALSE(heads[1]->avatar());  // no picture
    EXPECT_FALSE(heads[1]->specialitiesLabel());
    EXPECT_EQ(heads[2]->kindChip()->text(), "Equipment");

    // s1 free over the column, s2 one booking and its open place, s3 disabled, s4 the device's.
    EXPECT_EQ(cells<AppointmentCalendarSlot>(calendar).size(), 1u);
    const auto free = cells<RenderEmptySlot>(calendar);
    // Four free cells from four slots: s1, the open place of s2, s3 although it is disabled, and
    // s4. Their indexes 0 to 3 follow that order, and the other tests count on it.
    ASSERT_EQ(free.size(), 4u);
    // A cell keeps its share of its column: the whole less a pixel, half of it after the booking.
    EXPECT_EQ(free[0]->parentWidget()->width(), width - 1);
    EXPECT_NEAR(free[1]->parentWidget()->width(), width / 2.0, 1.0);
    // The offset is given for a column of 170 px and grows with the real width: in a column of 340
    // px the second cell starts at 172, just past the half.
    EXPECT_NEAR(free[1]->parentWidget()->x(), 86.0 * width / 170.0, 1.0);
    // Rows from 09:00: the 10:00 slot on the second row.
    EXPECT_EQ(free[1]->parentWidget()->y(), 250);
}

// The calendar beside another pane (the quick registration's): in 320 px its filters stand one
// under the other and it asks no more width than that; at full width they stand in one row.
TEST_F(AppointmentCalendarLayoutTest, ANarrowCalendarStacksItsFiltersInsteadOfWideningTheWindow) {
    auto* pane = new QWidget(window_.get());
    auto* row = new QHBoxLayout(pane);
    auto* other = new QWidget(pane);
    // Leaves the calendar 320 px of the window's 1400, after the row's two side margins and the
    // gap between the panes. With margins of 9 and a gap of 6 the other pane would take 1056. The
    // 1400 has to match the width set in SetUp.
    other->setMinimumWidth(1400 - 320 - 2 * row->contentsMargins().left() - row->spacing());
    row->addWidget(other);
    window_->setCentralWidget(pane);
    // The calendar is first shown as a plain child of the pane and joins the row on the next line.
    // Its width counts only once the layout has settled after that.
    AppointmentCalendarLayout* calendar = show(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 1, 0, 0), pane);
    row->addWidget(calendar, 1);
    test::settleLayout(window_.get());
    ASSERT_EQ(calendar->pages()->currentWidget(), calendar->gridBox());
    EXPECT_EQ(window_->width(), 1400) << "the window keeps its width";
    // The window keeping its width isn't enough by itself: the calendar's own minimum must also
    // fit, or it would push the row wider.
    EXPECT_LE(calendar->minimumSizeHint().width(), 320);
    auto* filters = calendar->findChild<StackingRow*>(QStringLiteral("appointmentCalendarFilterRow"));
    ASSERT_TRUE(filters);
    EXPECT_TRUE(filters->stacked());
    EXPECT_GT(calendar->tabs()->y(), calendar->doctorField()->parentWidget()->y()) << "the tabs under the fields";
    // Three columns do not fit: they keep 170 px and scroll inside the grid.
    ASSERT_TRUE(calendar->calendar());
    EXPECT_EQ(calendar->calendar()->provider().config().cellWidth, 170);
    // Three columns of 170 px need 510, more than the 320 px the calendar has, so the scroll bar
    // must have somewhere to go.
    EXPECT_GT(calendar->calendar()->gridArea()->horizontalScrollBar()->maximum(), 0);

    // A hidden widget takes no room in a box layout, so the calendar gets the whole row and its
    // filters can go back to one line.
    other->setMinimumWidth(0);
    other->hide();
    test::settleLayout(window_.get());
    EXPECT_FALSE(filters->stacked()) << "one row where there is room";
}

TEST_F(AppointmentCalendarLayoutTest, WithoutSlotsTheEmptyViewShowsAndTheTabsChangeTheFields) {
    // Set before the calendar is made, because it sends its first search as soon as it is shown.
    stub->on("POST", kSlots, StubReply::json(R"({"data":[]})"));
    AppointmentCalendarLayout* calendar = showDay();
    EXPECT_EQ(calendar->pages()->currentWidget(), calendar->emptyView());
    EXPECT_EQ(calendar->emptyView()->title(), translate("No_appointment_found"));
    ASSERT_TRUE(calendar->specialtyField());
    ASSERT_TRUE(calendar->doctorField());
    // The first tab has the specialty and doctor fields; the location field exists only after the
    // switch to the second tab below.
    EXPECT_FALSE(calendar->locationField());
    EXPECT_EQ(calendar->tabs()->count(), 3);
    // Kept only to compare addresses. The field may be deleted once a specialty is chosen, so it
    // must not be used through this pointer afterwards.
    AppAutoCompleteAsync* doctor = calendar->doctorField();

    // An item carries its label and the whole record as JSON text.
    calendar->specialtyField()->choose(AutocompleteItem{"Cardiology", R"({"id":"sp1","name":"Cardiology"})"});
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_TRUE(calendar->model().specialty());
    EXPECT_NE(calendar->doctorField(), doctor);  // made anew for the specialty

    // Changing the tab drops the chosen specialty along with its fields, so the next search isn't
    // narrowed by a filter that is no longer on show.
    calendar->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(calendar->model().tab(), 1);
    EXPECT_FALSE(calendar->model().specialty());
    EXPECT_FALSE(calendar->specialtyField());
    EXPECT_FALSE(calendar->doctorField());
    ASSERT_TRUE(calendar->locationField());
    // One search for the first load, one for the specialty and one for the tab.
    EXPECT_EQ(sent(kSlots), 3u);
}

TEST_F(AppointmentCalendarLayoutTest, ADrawerAnsweringTrueReloadsBothSearches) {
    AppointmentCalendarLayout* calendar = showDay();
    ASSERT_EQ(sent(kSlots), 1u);
    auto free = cells<RenderEmptySlot>(calendar);
    ASSERT_EQ(free.size(), 4u);

    // The answer is still false here, so the drawer opens and is noted, but the slots are not
    // searched again.
    free[0]->choose(QStringLiteral("Appointment_booking"));  // answered false
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].name, "CreateAppointmentPatientDrawer");
    EXPECT_EQ(opened[0].arguments["practitioner"]["id"], "d1");
    EXPECT_TRUE(opened[0].arguments["location"].is_null());  // the room is no column of this tab
    EXPECT_TRUE(opened[0].arguments["patient"].is_null());
    EXPECT_EQ(sent(kSlots), 1u);

    answer = true;
    // The cells are fetched again instead of trusting pointers taken before the drawer was opened.
    free = cells<RenderEmptySlot>(calendar);
    free[3]->choose(QStringLiteral("Appointment_booking"));  // the device's slot
    // The reload starts only after the drawer has answered. Waiting for the second appointment
    // search first makes sure there is a reply for waitForReplies to wait for.
    ASSERT_TRUE(test::waitFor([&] { return sent(kAppointments) == 2u; }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].name, "CreateEquipmentAppointmentDrawer");
    EXPECT_EQ(opened[1].arguments["slot"]["id"], "s4");
    // Both searches have now run twice: once for the first load and once for the drawer that
    // answered true. The one that answered false added nothing.
    EXPECT_EQ(sent(kSlots), 2u);
    EXPECT_EQ(calendar->pages()->currentWidget(), calendar->gridBox());
}

TEST_F(AppointmentCalendarLayoutTest, EnableReplacesTheSlotWithoutARequest) {
    // The reply is the whole slot with its new status, which is what lets the calendar replace s3
    // without asking for the list again.
    stub->on("PUT", "/appointment/appointment-slot/s3/enable",
             StubReply::json(R"({"id":"s3","locationId":"r2","status":"ACTIVE","slotCount":1,
                 "startDateTime":"2024-05-01T11:00:00","endDateTime":"2024-05-01T12:00:00","location":{"id":"r2","name":"Room 204"}})"));
    AppointmentCalendarLayout* calendar = showDay();
    // Index 2 is s3: the free cells before it are s1 and the open place of s2.
    RenderEmptySlot* disabled = cells<RenderEmptySlot>(calendar)[2];
    EXPECT_EQ(disabled->slot().status, "DISABLED");
    // The key goes up when the grid is to be built anew, so its old value is noted before the
    // action.
    const int key = calendar->model().calendarKey();
    disabled->choose(QStringLiteral("Enable"));
    // The enable request is answered later, so the test waits for the key. Exactly one step is
    // expected for one replaced slot.
    ASSERT_TRUE(test::waitFor([&] { return calendar->model().calendarKey() == key + 1; }));
    test::settle();
    EXPECT_EQ(calendar->model().slotList()[2].status, "ACTIVE");
    // The cell is looked up again, because the rebuild may have deleted the one held in disabled.
    // s3 keeps its index both in the model's list and among the free cells.
    EXPECT_EQ(cells<RenderEmptySlot>(calendar)[2]->slot().status, "ACTIVE");
    EXPECT_EQ(sent(kSlots), 1u);
    EXPECT_EQ(sent(kAppointments), 1u);
}

TEST_F(AppointmentCalendarLayoutTest, SwitchingViewsAndBackKeepsTheGrid) {
    auto* views = new QStackedWidget(window_.get());
    window_->setCentralWidget(views);
    // The stack is the parent here, so show leaves the window's central widget alone and the
    // calendar is added as a page afterwards.
    AppointmentCalendarLayout* calendar = show(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 1, 0, 0), views);
    views->addWidget(calendar);
    auto* other = new QLabel(QStringLiteral("list"), views);
    views->addWidget(other);
    // The address is compared after the switch there and back: the same pointer means the grid was
    // kept, not built again with the same look.
    CalendarLayout* grid = calendar->calendar();
    ASSERT_TRUE(grid);
    views->setCurrentWidget(other);
    test::settle();
    views->setCurrentWidget(calendar);
    test::settle();
    EXPECT_EQ(calendar->calendar(), grid);
    EXPECT_EQ(cells<RenderEmptySlot>(calendar).size(), 4u);
    EXPECT_EQ(sent(kSlots), 1u);
    // The same period again changes nothing; another one loads.
    calendar->setPeriod(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 1, 0, 0));
    EXPECT_EQ(sent(kSlots), 1u);
    // Only the end differs from the period before, and that is enough to count as another one.
    calendar->setPeriod(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 7, 0, 0));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(sent(kSlots), 2u);
}

TEST_F(AppointmentCalendarLayoutTest, AWeekShowsADayRowOfChipsAndAChipOpensItsDrawer) {
    // Two slots of the same practitioner on 2 and 4 May. Only w1 carries the practitioner's
    // record; w2 has just the id and a room, so the two give different details for one column.
    stub->on("POST", kSlots, StubReply::json(R"({"data":[
        {"id":"w1","practitionerId":"d1","status":"ACTIVE","slotCount":1,"activeSlotCount":1,
         "startDateTime":"2024-05-02T09:00:00","endDateTime":"2024-05-02T09:30:00",
         "location":{"id":"r1","name":"Room 101"},"practitioner":{"id":"d1","voided":false}},
        {"id":"w2","practitionerId":"d1","status":"ACTIVE","slotCount":1,"activeSlotCount":1,
         "startDateTime":"2024-05-04T09:00:00","endDateTime":"2024-05-04T09:30:00",
         "location":{"id":"r1","name":"Room 101"}}]})"));
    // Set before the click, so the drawer's answer leads to a reload.
    answer = true;
    AppointmentCalendarLayout* calendar = show(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 7, 23, 0));
    const auto boxes = calendar->findChildren<AppointmentTimeSlots*>(QStringLiteral("calendarChips"));
    // The period covers seven days but only two have slots, and each of those gets one box of
    // chips.
    ASSERT_EQ(boxes.size(), 2);
    // The column's owner came from its last slot, a room: the chip's own practitioner goes.
    ASSERT_EQ(boxes[0]->chips().size(), 1u);
    // A real mouse click on the chip, so the way from the chip to the drawer is tested too, not
    // just a call to its handler.
    QTest::mouseClick(boxes[0]->chips()[0], Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return sent(kSlots) == 2u; }));
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].arguments["practitioner"]["id"], "d1");
    EXPECT_EQ(opened[0].arguments["slot"]["id"], "w1");
    // The 300-high chip box scrolls inside its 250-pixel row.
    test::settle();
    // The reload may have replaced the boxes, so they are searched for again before their height
    // is read.
    const auto again = calendar->findChildren<AppointmentTimeSlots*>(QStringLiteral("calendarChips"));
    ASSERT_EQ(again.size(), 2);
    EXPECT_LE(again[0]->parentWidget()->height(), 250);
}

// With HIS_SNAPSHOT_DIR set (scripts/snapshot): a day and a week of the calendar.
TEST_F(AppointmentCalendarLayoutTest, APictureOfADayAndAWeek) {
    test::usePictureTexts();
    window_->resize(1200, 800);
    AppointmentCalendarLayout* calendar = showDay();
    ASSERT_TRUE(calendar->calendar());
    // Without the variable no picture is saved, but the day and the week are still built and
    // checked.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        // Gives the window a moment to finish drawing before it is grabbed.
        QTest::qWait(200);
        window_->grab().save(dir + QStringLiteral("/appointment-calendar-day.png"));
    }
    // The reply is changed after the day has loaded, so only the search started by setPeriod gets
    // the week's slots.
    stub->on("POST", kSlots, StubReply::json(R"({"data":[
        {"id":"w1","practitionerId":"d1","status":"ACTIVE","slotCount":1,"activeSlotCount":1,
         "startDateTime":"2024-05-02T09:00:00","endDateTime":"2024-05-02T09:30:00","practitioner":{"id":"d1","voided":false,
         "name":[{"lastName":"Dorj","firstName":"Bat"}],"specialities":[{"id":"sp1","name":"Cardiology"}]}},
        {"id":"w2","practitionerId":"d1","status":"ACTIVE","slotCount":1,"activeSlotCount":1,
         "startDateTime":"2024-05-02T09:30:00","endDateTime":"2024-05-02T10:00:00","practitioner":{"id":"d1","voided":false,
         "name":[{"lastName":"Dorj","firstName":"Bat"}],"specialities":[{"id":"sp1","name":"Cardiology"}]}},
        {"id":"w3","equipmentId":"e1","status":"ACTIVE","slotCount":1,
         "startDateTime":"2024-05-03T13:00:00","endDateTime":"2024-05-03T13:20:00","equipment":{"id":"e1","voided":false,"name":"CT scanner"}}]})"));
    calendar->setPeriod(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 7, 23, 0));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // Three slots give two boxes: w1 and w2 share a practitioner and a day, while w3 belongs to a
    // device on the next day.
    ASSERT_EQ(calendar->findChildren<AppointmentTimeSlots*>(QStringLiteral("calendarChips")).size(), 2);
    if (dir.isEmpty()) return;
    QTest::qWait(200);
    window_->grab().save(dir + QStringLiteral("/appointment-calendar-week.png"));
}

} // namespace
} // namespace his::appointment_calendar_layout_test
