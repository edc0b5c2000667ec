// The calendar's slot cells and the details, history and notes dialogs, offscreen over the stub:
// what each shows, what its menu offers and does, and what the dialogs ask and answer.
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/dialogs/appointment_dialogs.h"
#include "core/base/clock.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "ui/appointment/appointment_dialogs.h"
#include "ui/appointment/appointment_screens.h"
#include "ui/appointment/calendar_slot_cells.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_hover.h"
#include "ui/appointment/booking/selected_info.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/status_card.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/theme.h"
#include "support/dialog_window_fixture.h"
#include "support/note_dialog.h"
#include "support/recording_ports.h"
#include "support/wait_for.h"

namespace his::calendar_slot_cells_test {
namespace {

using test::StubReply;

Appointment appointment(const char* json) { return Appointment::fromJson(Json::parse(json)); }

// Always half an hour long: a start of 11:00 gives an end of 11:30. The cells take their duration
// as a separate argument, so tests can ask for 2, 10 or 15 minutes with this same slot.
AppointmentSlot slotAt(DateTime start, const char* status = "ACTIVE") {
    AppointmentSlot slot;
    slot.id = "sl1";
    slot.status = status;
    slot.startDateTime = start;
    slot.endDateTime = start.addSeconds(30 * 60);
    return slot;
}

// Keeps the order of the items, so comparing the lists checks the order of the menu as well as its
// contents.
QStringList labels(const std::vector<DropdownItem>& items) {
    QStringList out;
    for (const DropdownItem& item : items) out << item.label;
    return out;
}

// A test builds a cell, puts it into the window with shown(), and then reads its labels or works
// its menu through trigger(); dialogs opened on the way are found with surface(). The time comes
// from now_, which a test may change while a cell or a menu is already open.
class CalendarSlotCellsTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        // Requests without a reply of their own get an empty list, so a dialog that loads data on
        // opening still receives a well-formed answer.
        stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"data":[]})"); });
        showWindow({1400, 900});
        // Dialogs opened by name through the shared registry, as the notes are in the last test,
        // must be registered before they are asked for.
        registerAppointmentDialogs(DialogRegistry::instance());
    }
    template <class T> T* shown(T* cell) {
        // The window becomes the owner, so a cell that a test does not delete goes with it.
        // Setting a parent hides a widget, which is why show() has to come after.
        cell->setParent(window_.get());
        cell->resize(170, 120);  // a fixed height wins
        cell->show();
        test::settle();
        return cell;
    }
    template <class T = ModalSurface> static T* surface(const char* name) {
        // Runs pending events first, so a dialog that was just opened is found and one that was
        // just left is not.
        test::settle();
        T* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<T*>(w); s && s->isVisible() && s->objectName() == QLatin1String(name)) found = s;
        return found;
    }
    // Runs the first action whose whole text equals the translated label, without a mouse. If none
    // matches, the FAIL ends this helper only and the test continues.
    static void trigger(QMenu* menu, const QString& label) {
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == label) {
                action->trigger();
                test::settle();
                return;
            }
        FAIL() << label.toStdString();
    }
    // Declared before clock_, whose function reads it: members are built in this order and
    // destroyed in reverse, so the clock never outlives the value.
    DateTime now_ = DateTime::local(2024, 5, 1, 10, 0);
    // Reads now_ at each call instead of storing a time, so assigning now_ moves the clock in the
    // middle of a test.
    ScopedClock clock_{[this] { return now_; }};
};

TEST_F(CalendarSlotCellsTest, CellsTakeTheirGeometryAndLookFromDurationStatusAndPlaces) {
    const char* booked = R"({"id":"ap1","status":"BOOKED","patient":{"id":"p1","firstName":"Bold","lastName":"Dorj",)"
                         R"("phone":"99119911","gender":"MALE","age":34}})";
    // A booking of 15 minutes gets the short layout with a fixed height of 60, although shown()
    // asks for 120.
    auto* small = shown(new AppointmentCalendarSlot(15, appointment(booked), slotAt(DateTime::local(2024, 5, 1, 11, 0))));
    EXPECT_TRUE(small->isShort());
    EXPECT_EQ(small->height(), 60);
    EXPECT_EQ(small->label("slotPhone")->text(), "99119911");
    // The short layout has no duration badge at all, so the lookup gives null instead of a hidden
    // label.
    EXPECT_EQ(small->label("slotBadge"), nullptr);
    EXPECT_EQ(small->textColor(), QColor(Qt::white));

    auto* full = shown(new AppointmentCalendarSlot(
        30, appointment(R"({"id":"ap2","status":"FULFILLED","patient":{"id":"p1","gender":"FEMALE","age":34}})"),
        slotAt(DateTime::local(2024, 5, 1, 11, 0))));
    EXPECT_FALSE(full->isShort());
    EXPECT_EQ(full->label("slotBadge")->text(), "30 min");
    EXPECT_EQ(full->label("slotStart")->text(), "11:00");
    EXPECT_EQ(full->label("slotAge")->text(), QStringLiteral("34 yrs"));
    EXPECT_EQ(full->label("slotGender")->text(), translate("Female"));
    // The same colour the style sheet check below spells out in decimal: 2B, 43 and 99 in
    // hexadecimal are 43, 67 and 153, with FF as the full opacity of 255.
    EXPECT_EQ(full->textColor(), QColor::fromRgba(0xFF2B4399));
    // The label carries its status in lower case as a property, and the style sheet selects on
    // that property. If the two spellings differed, the text would lose its colour without any
    // error.
    EXPECT_EQ(full->label("slotName")->property("calendarCell").toString(), "fulfilled");
    EXPECT_EQ(small->label("slotName")->property("calendarCell").toString(), "booked");
    EXPECT_TRUE(theme::buildStyleSheet(theme::current())
                    .contains(QStringLiteral("QLabel[calendarCell=\"fulfilled\"] { color: rgba(43, 67, 153, 255);")));

    // One row per free cell: what it is built from, and then the margin, gap, texts and dimming it
    // must show.
    struct FreeCase {
        int duration;
        const char* status;
        DateTime start;
        std::optional<std::int64_t> places, open;
        int margin;
        bool gap;
        QString title, count;
        bool dimmed;
    };
    // The first two rows sit on either side of a limit: 10 minutes gives margin 1 and no gap, 11
    // gives margin 4 and a gap. They also show that one place has no count while two open of five
    // reads "2/5". The last two are dimmed for different reasons: a disabled slot, and one that
    // began at 09:59, a minute before the fixture's 10:00, and still keeps the title of a free
    // one.
    const std::vector<FreeCase> cases = {
        {10, "ACTIVE", DateTime::local(2024, 5, 1, 11, 0), 1, 1, 1, false, translate("Available_time"), {}, false},
        {11, "ACTIVE", DateTime::local(2024, 5, 1, 11, 0), 5, 2, 4, true, translate("Available_time"), "2/5", false},
        {30, "DISABLED", DateTime::local(2024, 5, 1, 11, 0), std::nullopt, std::nullopt, 4, true, translate("Inactive"), {},
         true},
        {30, "ACTIVE", DateTime::local(2024, 5, 1, 9, 59), 1, 1, 4, true, translate("Available_time"), {}, true},
    };
    for (const FreeCase& c : cases) {
        SCOPED_TRACE(c.duration);
        AppointmentSlot slot = slotAt(c.start, c.status);
        slot.slotCount = c.places;
        slot.activeSlotCount = c.open;
        // Set on every row, so that the tooltip check shows the reason appears for a disabled slot
        // only.
        slot.reason = "Broken chair";
        auto* cell = shown(new RenderEmptySlot(c.start, slot, {}, c.duration, {}));
        EXPECT_EQ(cell->verticalMargin(), c.margin);
        EXPECT_EQ(cell->hasTitleGap(), c.gap);
        EXPECT_EQ(cell->titleLabel()->text(), c.title);
        // The std::string makes this a comparison of contents; two character pointers would be
        // compared by address.
        EXPECT_EQ(cell->titleLabel()->toolTip(), QString(c.status == std::string("DISABLED") ? "Broken chair" : ""));
        // A cell without a count label is read as an empty text, which is what the rows without a
        // count expect.
        EXPECT_EQ(cell->countLabel() ? cell->countLabel()->text() : QString(), c.count);
        EXPECT_EQ(cell->isDimmed(), c.dimmed);
        // The background follows the dimming alone, so a past slot and a disabled one look the
        // same.
        EXPECT_EQ(cell->background(), QColor::fromRgba(c.dimmed ? 0xFFF6F8FE : 0xFFD8F5F3));
        delete cell;
    }
    auto* span = shown(new RenderEmptySlot(DateTime::local(2024, 5, 1, 11, 0), slotAt(DateTime::local(2024, 5, 1, 11, 0)),
                                           {}, 30, {}));
    EXPECT_EQ(span->spanLabel()->text(), "11:00-11:30");
}

// Three bookings share a 170 px column: each cell is 57 px wide. Its texts are cut with an
// ellipsis (the whole text as tooltip) instead of asking for more room than the cell has; a
// very short booking keeps one line's height; a status without a colour of its own is filled.
TEST_F(CalendarSlotCellsTest, ANarrowCellCutsItsTextsAndKeepsALinesHeight) {
    // Long names that cannot fit into the narrow cell, and FINISHED as a status for which the
    // palette has no colour.
    const char* booked = R"({"id":"ap1","status":"FINISHED","patient":{"id":"p1","firstName":"Solongo","lastName":"Tsetseg",)"
                         R"("phone":"99119911","gender":"FEMALE","age":34}})";
    // One round for the short layout and one for the full layout.
    for (const int duration : {15, 30}) {
        SCOPED_TRACE(duration);
        auto* cell = new AppointmentCalendarSlot(duration, appointment(booked), slotAt(DateTime::local(2024, 5, 1, 11, 0)));
        // Done by hand because shown() would make the cell 170 wide; 170 divided by 3 and rounded
        // up gives the 57 used here.
        cell->setParent(window_.get());
        // The short cell keeps the height it set for itself; only the full one is given a height.
        cell->resize(57, cell->isShort() ? cell->height() : 125);
        cell->show();
        test::settle();
        // A larger minimum would let a layout push the cell beyond its share of the column.
        EXPECT_LE(cell->hover()->minimumSizeHint().width(), 57) << "the cell's texts never widen it";
        for (QLabel* label : cell->findChildren<QLabel*>()) {
            // Hidden labels are left out, since a layout does not give them a place and their
            // width says nothing.
            if (!label->isVisible() || label->objectName().startsWith(QStringLiteral("hover"))) continue;
            EXPECT_LE(label->minimumSizeHint().width(), label->width()) << label->objectName().toStdString();
            // Measured line by line, because horizontalAdvance takes a text as a single line and
            // some labels may hold several.
            for (const QString& line : label->text().split(u'\n'))
                EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width())
                    << label->objectName().toStdString() << " " << line.toStdString();
        }
        QLabel* name = cell->label("slotName");
        EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
        // The expected tooltip is read from the patient's own JSON, so the check follows the way
        // the program writes the short name.
        const Json written = appointment(booked).patient->toJson();
        EXPECT_EQ(name->toolTip(), QString::fromStdString(written.value("nameSm", std::string()))) << "the whole name";
        EXPECT_EQ(cell->background(), QColor::fromRgba(theme::appointment::statusFallback)) << "FINISHED has no colour";
        delete cell;
    }
    // Room for one line of text however short the booking.
    auto* tiny = new AppointmentCalendarSlot(2, appointment(booked), slotAt(DateTime::local(2024, 5, 1, 11, 0)));
    // Two minutes would leave almost no height, so the font's line height acts as the lower limit.
    EXPECT_GE(tiny->height(), QFontMetrics(tiny->label("slotName")->font()).height());
    // It was given no parent and was never shown, so nothing else would delete it.
    delete tiny;
    // A cell wide enough shows every text whole, without a tooltip.
    auto* wide = shown(new AppointmentCalendarSlot(30, appointment(booked), slotAt(DateTime::local(2024, 5, 1, 11, 0))));
    EXPECT_EQ(wide->label("slotPhone")->text(), "99119911");
    // A tooltip is set only where a text was cut; at 170 wide the phone number fits.
    EXPECT_TRUE(wide->label("slotPhone")->toolTip().isEmpty());
    delete wide;
}

// The age in the interface language, through its key: the Mongolian word for word.
TEST_F(CalendarSlotCellsTest, TheAgeFollowsTheInterfaceLanguage) {
    const char* booked = R"({"id":"ap1","status":"BOOKED","patient":{"id":"p1","age":56}})";
    for (const auto& [language, age] : {std::pair{"en", QStringLiteral("56 yrs")}, std::pair{"mn", QStringLiteral("56 нас")}}) {
        // Set before the cell is built, and each language gets a fresh cell, so no text from the
        // previous round can be left in it.
        Translator::instance().setLanguage(QString::fromLatin1(language));
        auto* cell = shown(new AppointmentCalendarSlot(30, appointment(booked), slotAt(DateTime::local(2024, 5, 1, 11, 0))));
        EXPECT_EQ(cell->label("slotAge")->text(), age) << language;
        delete cell;
    }
    // The translator is shared by the whole process, and other tests here expect English texts
    // such as "34 yrs".
    Translator::instance().setLanguage("en");
}

// Two bookings with different status and payment are compared. The booked and paid one offers
// cancelling and notes; the cancelled one with a pending payment offers paying instead.
TEST_F(CalendarSlotCellsTest, TheBookedMenuAndHoverCardFollowTheBooking) {
    const char* paid = R"({"id":"ap1","status":"BOOKED","paymentStatus":"PAID","visitId":"v1","patient":{"id":"p1"}})";
    auto* cell = shown(new AppointmentCalendarSlot(30, appointment(paid), slotAt(DateTime::local(2024, 5, 1, 14, 30))));
    QTest::mouseClick(cell, Qt::LeftButton);
    // A left click must not create the menu of a booked cell, whereas it does open the menu of a
    // free cell in a later test.
    EXPECT_EQ(cell->menu(), nullptr);
    // A right press on any part of the cell.
    QLabel* start = cell->label("slotStart");
    // Sent to a label inside the cell and not to the cell itself, to show that a right press on a
    // child also opens the menu.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), start->mapToGlobal(QPointF(2, 2)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(start, &press);
    ASSERT_NE(cell->menu(), nullptr);
    QStringList shownLabels;
    for (QAction* action : cell->menu()->actions()) shownLabels << action->text();
    // The complete list in order; paying is absent because the booking is paid.
    EXPECT_EQ(shownLabels, (QStringList{translate("Cancel_appointment"), translate("Notes"), translate("View"),
                                        translate("History")}));
    // "View" opens the details dialog.
    trigger(cell->menu(), translate("View"));
    auto* details = surface("dialogAppointmentDetails");
    ASSERT_NE(details, nullptr);
    details->leave();

    // The space in the visit id is deliberate: it must appear as %20 in the path of the opened
    // tab.
    const char* cancelled = R"({"id":"ap2","status":"CANCELLED","paymentStatus":"PENDING","visitId":"v 1",)"
                            R"("cancellationReason":"Patient ill","patient":{"id":"p1","firstName":"Bold"}})";
    auto* other = shown(new AppointmentCalendarSlot(30, appointment(cancelled), slotAt(DateTime::local(2024, 5, 1, 14, 30))));
    EXPECT_EQ(labels(other->menuItems()), (QStringList{translate("View"), translate("To_pay"), translate("History")}));
    // Has to be in place before the choice is made, so that the opened tab is recorded in its
    // list.
    test::RecordingTabPort tabs;
    // choose() takes the untranslated key, while trigger() looks for the translated label.
    QCoro::waitFor(other->choose("To_pay"));
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].path, "/visitDetail?visitId=v%201");
    EXPECT_EQ(tabs.opened[0].title,
              translate("Payment").toStdString() + " (" + appointment(cancelled).patient->fullName() + ")");

    // Built directly instead of by hovering, so its lines can be read without waiting for it to
    // appear.
    AppointmentHoverWidget card(appointment(cancelled), slotAt(DateTime::local(2024, 5, 1, 14, 30)));
    const QStringList lines = card.lines();
    ASSERT_FALSE(lines.isEmpty());
    // The slot starts at 14:30, which this card writes on the twelve-hour clock as 02:30.
    EXPECT_TRUE(lines.contains(translate("Date") + " : 05/01/24, 02:30"));
    // The reason is the last of the ten lines counted below.
    EXPECT_EQ(lines.back(), translate("Cancelled_reason") + ": Patient ill");
    EXPECT_EQ(lines.size(), 10);
    EXPECT_NE(other->hover(), nullptr);
}

// The clock passes the slot's start while its menu is open, which separates the check made when
// the menu is built from the one made when an item is chosen. The second half sends the enable
// request twice, first refused and then accepted.
TEST_F(CalendarSlotCellsTest, TheFreeMenuBooksOnlyWhileItCanAndEnablingReportsTheRepliedSlot) {
    int booked = 0;
    std::vector<AppointmentSlot> changed;
    // Half an hour after the fixture's 10:00, so the slot can still be booked when the test
    // begins.
    const DateTime start = DateTime::local(2024, 5, 1, 10, 30);
    // Both callbacks write to locals of the test, so the cell must not call them after the test
    // has returned.
    auto* cell = shown(new RenderEmptySlot(start, slotAt(start), [&](const AppointmentSlot& s) { changed.push_back(s); },
                                           30, [&] { ++booked; }));
    QTest::mouseClick(cell, Qt::LeftButton);
    ASSERT_NE(cell->menu(), nullptr);
    EXPECT_EQ(cell->menu()->actions().size(), 3);
    trigger(cell->menu(), translate("Appointment_booking"));
    EXPECT_EQ(booked, 1);
    // The menu stayed open past the start: the choice does nothing.
    cell->openMenu();
    // One minute past the start. The open menu was built at 10:00 and still holds the booking
    // item.
    now_ = DateTime::local(2024, 5, 1, 10, 31);
    trigger(cell->menu(), translate("Appointment_booking"));
    EXPECT_EQ(booked, 1);
    // Asked anew, the items reflect the current time: booking is gone, while enabling and the
    // history stay.
    EXPECT_EQ(labels(cell->menuItems()), (QStringList{translate("Enable"), translate("History")}));

    const char* enable = "/appointment/appointment-slot/sl1/enable";
    stub->on("PUT", enable, StubReply::json("{}", 500));
    QCoro::waitFor(cell->choose("Enable"));
    // A failed request must not report a slot, or the calendar would show a change the server did
    // not make.
    EXPECT_TRUE(changed.empty());
    stub->on("PUT", enable, StubReply::json(R"({"id":"sl1","status":"ACTIVE","slotCount":3})"));
    QCoro::waitFor(cell->choose("Enable"));
    ASSERT_EQ(changed.size(), 1u);
    // The cell's own slot was built without a slotCount, so the 3 can only come from the reply.
    EXPECT_EQ(changed[0].slotCount, 3);
    // One request for each choice: the failed one was not repeated on its own.
    EXPECT_EQ(stub->requestsTo("PUT", enable).size(), 2u);
}

// The first booking has no service id and must load nothing; the second has one and must fetch its
// name.
TEST_F(CalendarSlotCellsTest, TheDetailsShowTheCancellationHintAndAskNoServiceWithoutAnId) {
    auto done = showDialogAppointmentDetails(
        window_.get(), appointment(R"({"id":"ap1","status":"CANCELLED","cancellationReason":"Late","paymentStatus":"PAID"})"));
    auto* dialog = surface<DialogAppointmentDetails>("dialogAppointmentDetails");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(dialog->statusCard()->text(), "CANCELLED");
    // The cancellation reason is shown as the tooltip of the status card; the booked case further
    // down expects an empty one.
    EXPECT_EQ(dialog->statusCard()->toolTip(), "Late");
    ASSERT_NE(dialog->seeButton(), nullptr);
    // The button exists for this paid booking but cannot be used, as the booking carries no
    // visitId.
    EXPECT_FALSE(dialog->seeButton()->isEnabled());
    // Checked after waitForReplies(), so a request sent late while opening would be counted too.
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_FALSE(dialog->barrierDismissible());
    dialog->leave();
    test::settle();
    EXPECT_TRUE(done.isReady());

    stub->on("GET", "/main/service/s1", StubReply::json(R"({"id":"s1","name":"MRI"})"));
    auto other = showDialogAppointmentDetails(window_.get(), appointment(R"({"id":"ap2","status":"BOOKED","serviceId":"s1"})"));
    auto* booked = surface<DialogAppointmentDetails>("dialogAppointmentDetails");
    ASSERT_NE(booked, nullptr);
    // Waits for the state and not just for the reply, because the name can be shown only once the
    // service has been read; the settle after it lets the card redraw.
    ASSERT_TRUE(test::waitFor([&] { return booked->state().service().has_value(); }));
    test::settle();
    EXPECT_EQ(booked->statusCard()->toolTip(), "");
    EXPECT_EQ(booked->seeButton(), nullptr);
    EXPECT_EQ(booked->serviceCard()->nameLabel()->text(), "MRI");
    booked->leave();
}

// The dialog needs several requests: the slot's own history, the bookings, the history of a1, and
// the map that turns ids into names. The replies are made so that each table has exactly one row.
TEST_F(CalendarSlotCellsTest, TheHistoryDrawsItsCellsFromTheMapsAndKeepsTheBookingTableSettingsById) {
    stub->on("POST", "/appointment/appointment/search", StubReply::json(R"({"data":[{"id":"a1"}]})"));
    // An entry has three parts: the slot as it was, the revision with its time, and the kind of
    // change. "MOD" is expected as the translated "Modified" below.
    stub->on("GET", "/appointment/appointment-slot-audit/entity/audit/sl1",
             StubReply::json(R"({"data":[[{"id":"sl1","status":"DISABLED","practitionerId":"d1","reason":"Broken"},)"
                             R"({"id":"m1","timestamp":1714528800000},"MOD"]]})"));
    stub->on("GET", "/appointment/appointment-audit/entity/audit/a1",
             StubReply::json(R"({"data":[[{"id":"a1","patientId":"p1","practitionerId":"d9","status":"BOOKED"},)"
                             R"({"id":"m2","timestamp":1714528860000},"ADD"]]})"));
    // Holds d1 but not d9, the practitioner of the booking, so the test covers a found name and a
    // missing one.
    stub->on("POST", "/main/app/entity-map",
             StubReply::json(R"({"patients":{"p1":{"code":"P-1","fullName":"Bold"}},)"
                             R"("practitioners":{"d1":{"fullName":"Dr. Saran","code":"D-1"}}})"));
    auto done = showDialogAppointmentHistory(window_.get(), "sl1");
    auto* dialog = surface<DialogAppointmentHistory>("dialogAppointmentHistory");
    ASSERT_NE(dialog, nullptr);
    // Waits for the loading flag to fall, since the name map is needed as well as the histories
    // before the rows are complete.
    ASSERT_TRUE(test::waitFor([&] { return !dialog->state().isLoading(); }));
    test::settle();
    AppTableModel& slotRows = dialog->slotTable()->model();
    ASSERT_EQ(slotRows.rowCount(), 1);
    QStringList headers;
    // The model keeps the untranslated keys, so this list does not depend on the language.
    for (int c = 0; c < slotRows.columnCount(); ++c) headers << slotRows.column(c).label.c_str();
    EXPECT_EQ(headers, (QStringList{"Updated_at", "Action", "Start_time", "End_time", "Note", "Count", "Active_count",
                                    "Disabled_reason", "Practitioner", "Status"}));
    EXPECT_EQ(slotRows.data(slotRows.index(0, 1), Qt::DisplayRole).toString(), translate("Modified"));
    EXPECT_EQ(slotRows.data(slotRows.index(0, 4), Qt::DisplayRole).toString(), "Broken");
    EXPECT_EQ(slotRows.data(slotRows.index(0, 8), Qt::DisplayRole).toString(), "Dr. Saran");

    AppTable* bookings = dialog->appointmentTable();
    ASSERT_EQ(bookings->model().rowCount(), 1);
    // These cells are widgets set on the view, not texts of the model. "no cell" tells a missing
    // widget from a label whose text is empty.
    auto cellText = [&](int column) {
        auto* label = qobject_cast<QLabel*>(bookings->view()->indexWidget(bookings->model().index(0, column)));
        return label ? label->text() : QString("no cell");
    };
    // The booking's practitioner is not in the map: a line break only.
    EXPECT_EQ(cellText(3), "\n");
    EXPECT_EQ(cellText(4), "P-1");
    // The map gives this patient only a name and a code, so the two lines under the name stay
    // empty.
    EXPECT_EQ(cellText(5), "Bold\n\n");
    // Twice the 34 of the slot table, whose cells hold plain texts.
    EXPECT_EQ(bookings->holder().meta().rowHeight, 68);
    EXPECT_EQ(dialog->slotTable()->holder().meta().rowHeight, 34);

    // Saves the settings at once, so they can be read back from the preferences by the table's
    // name on the next line.
    bookings->holder().saveTableConfig();
    const std::optional<Json> stored = prefs().getTableConfig("dialog_appointment_history");
    ASSERT_TRUE(stored);
    std::vector<std::string> ids;
    for (const auto& [id, column] : (*stored)["columns"].items()) ids.push_back(id);
    // The stored ids are compared in sequence, so the column order is checked too. Settings
    // already saved are tied to these ids; changing one would separate a column from what was
    // saved for it.
    EXPECT_EQ(ids, (std::vector<std::string>{"12", "13", "14", "11", "2", "16", "6", "9", "8", "10"}));
    dialog->leave();
    test::settle();
    EXPECT_TRUE(done.isReady());
}

// Runs the dialog three ways: a creation that is not allowed, one that succeeds and reloads the
// list, and a closing without any note.
TEST_F(CalendarSlotCellsTest, NotesCreateOnlyWithAPractitionerThenReloadAndAnswerTrue) {
    const char* search = "/appointment/appointment-note/search";
    stub->on("POST", search, StubReply::json(R"({"data":[{"id":"n1","note":"First"}]})"));
    auto answer = showDialogViewNotes(window_.get(), "ap1");
    auto* dialog = surface<DialogViewNotes>("dialogViewNotes");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return !dialog->state().isLoading(); }));
    EXPECT_EQ(dialog->table()->model().rowCount(), 1);

    // No practitioner id: nothing opens.
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    test::settle();
    // Nobody with a practitionerId is logged in yet, so the press must not even open the input.
    EXPECT_EQ(test::shownTopLevel<QWidget>(QStringLiteral("noteInputDialog")), nullptr);

    // From here on the user has a practitionerId, which the create request is expected to carry.
    prefs().setLoggedInUser(Json{{"practitionerId", "d1"}});
    stub->on("POST", "/appointment/appointment-note/", StubReply::json(R"({"id":"n2","note":"Second"})"));
    // Replaces the earlier search reply before the press, so that the reload after saving finds
    // two notes.
    stub->on("POST", search, StubReply::json(R"({"data":[{"id":"n2","note":"Second"},{"id":"n1","note":"First"}]})"));
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    test::answerNoteDialog(QStringLiteral("Second"));
    ASSERT_TRUE(waitForReplies());
    // The reload starts only after the note is saved, so the row count is awaited instead of being
    // read once.
    ASSERT_TRUE(test::waitFor([&] { return dialog->table()->model().rowCount() == 2; }));
    // at(0) throws when no request was sent, where [0] would be undefined.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/appointment/appointment-note/").at(0).body),
              Json::parse(R"({"appointmentId":"ap1","note":"Second","practitionerId":"d1"})"));
    // One search when the dialog opened and one after the note was saved.
    EXPECT_EQ(stub->requestsTo("POST", search).size(), 2u);
    dialog->leave();
    test::settle();
    // True tells the caller that a note was added. It is given although the dialog was closed by
    // leaving it, whereas the run below leaves it without a note and gets no value.
    EXPECT_EQ(QCoro::waitFor(std::move(answer)), std::optional<bool>(true));

    // Through the registry, by name, closed without a note: no answer.
    auto plain = DialogRegistry::instance().openOver(window_.get(), appointment_dialogs::kNotes.dialogName(), Json{{"appointmentId", "ap1"}});
    auto* again = surface<DialogViewNotes>("dialogViewNotes");
    ASSERT_NE(again, nullptr);
    again->leave();
    test::settle();
    EXPECT_FALSE(QCoro::waitFor(std::move(plain)).has_value());
}

} // namespace
} // namespace his::calendar_slot_cells_test
