/*
 * Drives the calendar widgets with mouse events and menu actions inside a test window and checks
 * what they draw, lay out and report. The fixture installs the English texts before a test body
 * runs, so expected labels are the translated ones. shown() puts a widget into the window and
 * surface() finds a dialog that has opened; both let pending events run first. Tests that depend
 * on the current time hold a ScopedClock from their start. Callbacks collect into local vectors,
 * whose last entry or size tells what the latest action reported.
 */
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "core/base/clock.h"
#include "core/store/option_lists.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/calendar/app_linear_calendar.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/calendar/range_date_picker.h"
#include "ui/common/modal_surface.h"
#include "ui/theme/theme.h"
#include "ui/common/date_field_fixture.h"

namespace his::calendar_widgets_test {

namespace {
// The time defaults to midnight, so d(2024, 3, 20) is the very start of that day; the end of a day
// has to be spelt out as 23, 59, 59.
DateTime d(int y, int m, int day, int h = 0, int mi = 0, int s = 0) { return DateTime::local(y, m, day, h, mi, s); }

// Holds both dates of one callback, so that a single comparison covers start and end together.
struct Period {
    DateTime start, end;
    friend bool operator==(const Period&, const Period&) = default;
};
// GoogleTest finds this through the namespace of Period, so the two must stay together; a failed
// comparison then prints readable dates.
inline void PrintTo(const Period& p, std::ostream* out) {
    *out << p.start.toPlainString() << " .. " << p.end.toPlainString();
}
} // namespace

class CalendarWidgetsTest : public test::WidgetFixture {
protected:
    // The base fixture is set up before the texts are installed, and both are done before a test
    // builds its widgets.
    void SetUp() override {
        WidgetFixture::SetUp();
        // The case of WEEK and month matters: the period chooser's menu is expected to read Week
        // and Month, so these entries show that it sets the case itself. Time/Data is the key
        // looked up for the grid's corner, which then reads Time/Date.
        Translator::instance().install(
            "en", {{"Time/Data", "Time/Date"}, {"Start_date", "Start date"}, {"End_date", "End date"}, {"Day", "Day"},
                   {"Week", "WEEK"}, {"Month", "month"}, {"Year", "Year"}, {"Custom", "Custom"},
                   {"Customday", "Custom day"}, {"Apply", "Apply"}, {"today", "Today"}, {"Okay", "Okay"},
                   {"Info", "Info"}, {"Mar", "Mar"}, {"Aug", "Aug"}, {"Jan", "Jan"}, {"Feb", "Feb"}, {"Mon", "Mon"},
                   {"Wed", "Wed"}, {"March", "March"}});
    }
    // The window becomes the parent and so deletes the widget. Qt hides a widget when its parent
    // changes, hence show() comes after setParent(). Settling at the end lets layouts run, so that
    // callers can read geometry at once.
    template <typename W>
    W* shown(W* widget, QSize size = {1200, 700}) {
        widget->setParent(window());
        widget->setGeometry(QRect(QPoint(10, 10), size));
        widget->show();
        test::settle();
        return widget;
    }
    // Events run first, so that a dialog opened by the click or menu action just before is there
    // to be found by its object name.
    ModalSurface* surface(const char* name) {
        test::settle();
        return topLevel<ModalSurface>(QString::fromLatin1(name));
    }
    // One hour is 250 pixels high and one column 170 wide, which is where the expected geometry in
    // the grid tests comes from. With no columns the header list stays empty, a setting the grid
    // refuses.
    static CalendarLayoutData week(int startHour, int endHour, int columns) {
        CalendarLayoutData data;
        data.startHour = startHour;
        data.endHour = endHour;
        for (int i = 0; i < columns; ++i) data.headers.push_back({QStringLiteral("Column %1").arg(i), {}});
        data.style.cellHeight = 250;
        data.style.cellWidth = 170;
        return data;
    }
    // The position reads column, hour, minute: {2, 9, 30} is half past nine in the third column.
    // Without a width the slot takes the column's width less one pixel; the offset moves it right
    // inside the column, in pixels.
    static CalendarSlot item(CalendarDateTimeModel at, int minutes, std::optional<double> width = {}, double offset = 0,
                             int* clicks = nullptr) {
        CalendarSlot slot;
        slot.position = at;
        slot.duration = minutes;
        slot.width = width;
        slot.offset = offset;
        slot.isAvailable = true;
        // The button belongs to the parent it is given. The closure keeps the bare counter
        // pointer, so the counter must live as long as the button can be clicked.
        slot.child = [clicks](QWidget* parent) {
            auto* b = new QPushButton(QStringLiteral("Book"), parent);
            b->setObjectName(QStringLiteral("slotChild"));
            // Expanding both ways lets the button fill its box, so that its geometry shows the
            // size the slot gives it.
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            if (clicks) QObject::connect(b, &QPushButton::clicked, [clicks] { ++*clicks; });
            return b;
        };
        return slot;
    }
    // The cells come in child order, which the expected lists take to be from the first row to the
    // last.
    static QStringList timeTexts(CalendarLayout* c) {
        QStringList texts;
        for (auto* cell : c->findChildren<CalendarTimeCell*>()) texts << cell->text();
        return texts;
    }
};

// ---- time grid

TEST_F(CalendarWidgetsTest, TheGridHasItsRowsLabelsAndHighlightedRow) {
    // From 8 to 17 there are nine hours, so the surface is 9 * 250 = 2250 high and 3 * 170 = 510
    // wide. There are ten labels, since the closing hour is labelled too.
    CalendarLayoutData data = week(8, 17, 3);
    // The active row is matched by its text, written without a leading zero.
    data.activeRowLabel = QStringLiteral("9:00");
    auto* calendar = shown(new CalendarLayout(data));
    EXPECT_EQ(calendar->errorText(), QString());
    EXPECT_EQ(calendar->surface()->size(), QSize(3 * 170, 9 * 250));
    EXPECT_EQ(timeTexts(calendar), (QStringList{"8:00", "9:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00",
                                                "16:00", "17:00"}));
    QStringList active;
    for (auto* cell : calendar->findChildren<CalendarTimeCell*>())
        if (cell->active()) active << cell->text();
    EXPECT_EQ(active, QStringList{"9:00"});
    EXPECT_EQ(calendar->findChild<QLabel*>("calendarCorner")->text(), QStringLiteral("Time/Date"));
    const auto headers = calendar->findChildren<QWidget*>("calendarHeader");
    ASSERT_EQ(headers.size(), 3);
    for (QWidget* h : headers) EXPECT_EQ(h->width(), 170);

    // Row labels count the rows; a label list without the active text highlights nothing.
    data.rowLabels = {"Breakfast", "Lunch", "Dinner", "Snack", "Night"};
    data.cornerLabel = QStringLiteral("Meal");
    // Five labels now give five rows and 5 * 250 = 1250 pixels, whatever the hours say, and there
    // is no extra closing label. The active text 9:00 is still set but matches none of them.
    calendar->rebuild(data);
    test::settle();
    EXPECT_EQ(calendar->surface()->size(), QSize(3 * 170, 5 * 250));
    EXPECT_EQ(timeTexts(calendar).size(), 5);
    for (auto* cell : calendar->findChildren<CalendarTimeCell*>()) EXPECT_FALSE(cell->active());
    EXPECT_EQ(calendar->findChild<QLabel*>("calendarCorner")->text(), QStringLiteral("Meal"));
}

TEST_F(CalendarWidgetsTest, RefusedSettingsShowTheirMessageAndNoGrid) {
    struct Case {
        int start, end, columns;
        const char* message;
    };
    // Starting from a valid grid shows that a refused rebuild takes away what was there. The same
    // widget then goes through the cases one after another.
    auto* calendar = shown(new CalendarLayout(week(8, 17, 1)));
    // The hours are checked before the headers: the first case has both wrong and gets the message
    // about hours. Hours 0 and 23 are themselves accepted, as the last case gets as far as the
    // header check.
    for (const Case& c : {Case{10, 9, 0, "Start hour should be lower than end hour"},
                          Case{-1, 20, 2, "Start hour should be larger than 0"},
                          Case{0, 24, 2, "Start hour should be lower than 23"}, Case{0, 23, 0, "header can't be empty"}}) {
        calendar->rebuild(week(c.start, c.end, c.columns));
        test::settle();
        EXPECT_EQ(calendar->errorText(), QString::fromLatin1(c.message));
        EXPECT_EQ(calendar->surface(), nullptr);
        EXPECT_TRUE(calendar->findChildren<CalendarTimeCell*>().isEmpty());
    }
}

TEST_F(CalendarWidgetsTest, ItemsArePlacedSideBySideAndADragLeavesThemWhereTheyWere) {
    CalendarLayoutData data = week(8, 17, 4);
    int clicks = 0;
    // The views keep the order of this list. Three slots share column 0 at 10:00 and are told
    // apart only by their offsets of 0, 50 and 100.
    data.items = {item({2, 9, 30}, 45, {}, 0, &clicks), item({0, 10, 0}, 30, 50, 0), item({0, 10, 0}, 30, 50, 50),
                  item({0, 10, 0}, 30, 50, 100), item({1, 9, 0}, 0)};
    auto* calendar = shown(new CalendarLayout(data));
    const auto views = calendar->slotViews();
    ASSERT_EQ(views.size(), 4u);  // the item of no length is refused
    // Column 2 starts at 2 * 170 = 340, and 9:30 is an hour and a half after 8:00, so 375 down.
    // The width is 170 - 1, and 45 minutes are 187.5 pixels, rounded to 188.
    EXPECT_EQ(views[0]->geometry(), QRect(340, 375, 169, 188));
    // 10:00 is two hours down, at 500, and half an hour is 125 high; x is the slot's own offset.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(views[i]->geometry(), QRect(50 * (i - 1), 500, 50, 125)) << i;
    // The child is centred in a box of the column less a pixel, no wider than the slot.
    EXPECT_EQ(views[1]->child()->geometry(), QRect(0, 0, 50, 125));

    // A tap in the child reaches it; a drag over the box ends where it began.
    calendar->gridArea()->ensureWidgetVisible(views[0]);
    test::settle();
    QTest::mouseClick(views[0]->child(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    int notified = 0;
    QObject::connect(&views[0]->provider(), &CalendarSlotProvider::changed, [&] { ++notified; });
    // The events go straight to the slot's own widget instead of the button inside it, so they act
    // as a drag and not as a tap.
    QTest::mousePress(views[0], Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(views[0], QPoint(40, 90));
    QTest::mouseRelease(views[0], Qt::LeftButton, {}, QPoint(40, 90));
    // The whole gesture of press, move and release gives one change signal.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(views[0]->geometry(), QRect(340, 375, 169, 188));
}

TEST_F(CalendarWidgetsTest, HeaderAndTimeColumnFollowTheGridAndARebuildShowsNewItems) {
    // The grid is 12 * 170 = 2040 by 23 * 250 = 5750 pixels, larger than the 900 by 600 widget.
    // The assertions below make sure that both bars can move; otherwise the later comparisons
    // would only compare zeros.
    CalendarLayoutData data = week(0, 23, 12);
    data.items = {item({0, 1, 0}, 60)};
    auto* calendar = shown(new CalendarLayout(data), {900, 600});
    QScrollBar* across = calendar->gridArea()->horizontalScrollBar();
    QScrollBar* down = calendar->gridArea()->verticalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    ASSERT_GT(down->maximum(), 0);
    across->setValue(across->maximum());
    down->setValue(700);
    // A scroll bar limits a value to its own maximum, so this holds only if the header area can
    // scroll as far as the grid.
    EXPECT_EQ(calendar->headerArea()->horizontalScrollBar()->value(), across->maximum());
    EXPECT_EQ(calendar->timeArea()->verticalScrollBar()->value(), 700);
    // The last header still stands over the last column.
    QWidget* last = calendar->findChildren<QWidget*>("calendarHeader").last();
    // Both left edges are taken in the calendar's coordinates, since the header and the surface
    // lie in different scroll areas.
    const int headerLeft = last->mapTo(calendar, QPoint(0, 0)).x();
    const int columnLeft = calendar->surface()->mapTo(calendar, QPoint(11 * 170, 0)).x();
    EXPECT_EQ(headerLeft, columnLeft);
    // The corner stays.
    EXPECT_EQ(calendar->findChild<QLabel*>("calendarCorner")->mapTo(calendar, QPoint(0, 0)).x(), 0);

    data.items = {item({3, 5, 0}, 60), item({4, 6, 0}, 30)};
    calendar->rebuild(data);
    test::settle();
    ASSERT_EQ(calendar->slotViews().size(), 2u);
    // With the day starting at hour 0, five o'clock is 5 * 250 = 1250 down, and column 3 starts at
    // 510.
    EXPECT_EQ(calendar->slotViews()[0]->geometry().topLeft(), QPoint(3 * 170, 5 * 250));
    // The rebuild takes the grid back to its left edge. The bar is asked for again, because the
    // pointer held above dates from before the rebuild.
    EXPECT_EQ(calendar->gridArea()->horizontalScrollBar()->value(), 0);
}

// ---- range dialog and month panels

TEST_F(CalendarWidgetsTest, TheRangeDialogAppliesTodayAndCountsTheChosenDays) {
    // The time of day is set so that the result shows it being dropped: a period of today runs
    // from midnight to 23:59:59, not from 9:30.
    ScopedClock clock(d(2024, 3, 20, 9, 30));
    {
        auto task = showRangeDatePicker(window());
        ModalSurface* s = surface("rangeDatePickerSurface");
        ASSERT_NE(s, nullptr);
        auto* content = s->findChild<range_picker_detail::RangeDatePickerContent*>();
        // Both ends count, so the same date twice is one day.
        EXPECT_EQ(content->summaryText(), QStringLiteral("You selected from 2024-03-20 to 2024-03-20(1 day)"));
        EXPECT_EQ(s->findChild<QLabel*>("rangeStartTitle")->text(), QStringLiteral("Start date"));
        QTest::mouseClick(s->findChild<QWidget*>("rangeApply"), Qt::LeftButton);
        test::settle();
        // Asserted before the wait, because waitFor() on a task that is still pending would run
        // the event loop with nobody left to close the dialog.
        ASSERT_TRUE(task.isReady());
        EXPECT_EQ(QCoro::waitFor(std::move(task)), (CalendarPeriod{d(2024, 3, 20), d(2024, 3, 20, 23, 59, 59)}));
    }
    auto task = showRangeDatePicker(window());
    ModalSurface* s = surface("rangeDatePickerSurface");
    auto* content = s->findChild<range_picker_detail::RangeDatePickerContent*>();
    AppCalendarDialog* startPanel = content->startPanel();
    AppCalendarDialog* endPanel = content->endPanel();
    // Day views are looked up by day of the month. Choosing 1 and 5 March gives 5 - 1 + 1 = 5
    // days.
    QTest::mouseClick(startPanel->dayView(1), Qt::LeftButton);
    test::settle();
    QTest::mouseClick(endPanel->dayView(5), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(content->summaryText(), QStringLiteral("You selected from 2024-03-01 to 2024-03-05(5 day)"));
    // Both panels mark the ends and the days between.
    for (AppCalendarDialog* panel : {startPanel, endPanel}) {
        EXPECT_TRUE(panel->dayView(3)->card().isInRange);
        EXPECT_FALSE(panel->dayView(6)->card().isInRange);
        EXPECT_TRUE(panel->dayView(1)->card().isRangeStart);
        EXPECT_TRUE(panel->dayView(5)->card().isRangeEnd);
    }
    // A chip shows another month; a day there becomes the end, before the start.
    const auto chips = endPanel->monthViews();
    // The seven chips reach three months either side of the panel's own, which is at index 3.
    // Index 0 is therefore December of the year before and index 2 is February.
    ASSERT_EQ(chips.size(), 7u);
    EXPECT_EQ(chips[3]->card().label, "Mar");
    EXPECT_EQ(chips[0]->card().label, "Dec");
    QTest::mouseClick(chips[2], Qt::LeftButton);  // February
    test::settle();
    QTest::mouseClick(endPanel->dayView(27), Qt::LeftButton);
    test::settle();
    // The count is signed. 2024 is a leap year, so 27 February lies three days before 1 March, and
    // -3 + 1 gives -2.
    EXPECT_EQ(content->summaryText(), QStringLiteral("You selected from 2024-03-01 to 2024-02-27(-2 day)"));
    // Apply refuses a reversed period with a message on top of the dialog. The task stays pending
    // and the dialog stays open, so the user can choose again.
    QTest::mouseClick(s->findChild<QWidget*>("rangeApply"), Qt::LeftButton);
    ModalSurface* info = surface("customSmallPopUp");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->findChild<QLabel*>("popupText")->text(), QStringLiteral("Start date should be before end date"));
    // The message has to be closed before the press below, which is meant for the range dialog
    // beneath it.
    info->leave();
    test::settle();
    EXPECT_FALSE(task.isReady());
    EXPECT_NE(surface("rangeDatePickerSurface"), nullptr);
    // A press outside gives nothing, whatever was chosen.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(3, 3));
    test::settle();
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::nullopt);
}

// ---- period chooser

TEST_F(CalendarWidgetsTest, ThePeriodChooserStepsMonthsAndGoesBackToToday) {
    // The menu's rows take their height from the application's style sheet.
    theme::apply(*qApp, theme::lightTokens());
    // Today is in May while the chooser gets a date in March, so stepping from the given date and
    // jumping to today cannot be confused.
    ScopedClock clock(d(2024, 5, 17, 10, 30));
    std::vector<Period> reports;
    auto* chooser = shown(new AppSimpleCalendar(d(2024, 3, 15), std::vector{CalendarOption::month, CalendarOption::year},
                                                [&](const DateTime& a, const DateTime& b) { reports.push_back({a, b}); }),
                          {500, 48});
    EXPECT_EQ(chooser->menuTexts(), (QStringList{"Month", "Year"}));
    // A style sheet takes effect when a widget is polished, which normally happens as it is first
    // shown. This menu is not shown before its rows are measured.
    chooser->menu()->ensurePolished();
    for (QAction* action : chooser->menu()->actions()) EXPECT_EQ(chooser->menu()->actionGeometry(action).height(), 48);
    EXPECT_EQ(chooser->findChild<QToolButton*>("periodLabel")->text(), QString::fromUtf8("2024 оны 3 сар"));
    QTest::mouseClick(chooser->findChild<QWidget*>("periodNext"), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    // A month ends at midnight of its last day, unlike the range dialog's period, which ends at
    // 23:59:59.
    EXPECT_EQ(reports[0], (Period{d(2024, 4, 1), d(2024, 4, 30)}));
    EXPECT_EQ(chooser->labelText(), QString::fromUtf8("2024 оны 4 сар"));
    chooser->menu()->actions()[1]->trigger();
    test::settle();
    EXPECT_EQ(reports.back(), (Period{d(2024, 1, 1), d(2024, 12, 31)}));
    EXPECT_TRUE(chooser->menu()->actions()[1]->isChecked());
    EXPECT_FALSE(chooser->menu()->actions()[0]->isChecked());
    // The arrows step by the option now selected, so one press goes back a whole year.
    QTest::mouseClick(chooser->findChild<QWidget*>("periodPrevious"), Qt::LeftButton);
    EXPECT_EQ(reports.back(), (Period{d(2023, 1, 1), d(2023, 12, 31)}));
    QTest::mouseClick(chooser->findChild<QWidget*>("periodToday"), Qt::LeftButton);
    // Today reports the clock's moment, time included, for both ends. It also selects the day
    // option, although this menu offers only month and year.
    EXPECT_EQ(reports.back(), (Period{d(2024, 5, 17, 10, 30), d(2024, 5, 17, 10, 30)}));
    EXPECT_EQ(chooser->state().selected(), CalendarOption::day);
    EXPECT_EQ(chooser->labelText(), QString::fromUtf8("05-р сарын 17, 2024"));
    // The screen passes a date on another day: the label follows, nothing is reported.
    const std::size_t before = reports.size();
    // The options passed again do not contain day, yet the label keeps its day form.
    chooser->sync(d(2024, 6, 2), std::vector{CalendarOption::month, CalendarOption::year});
    EXPECT_EQ(chooser->labelText(), QString::fromUtf8("06-р сарын 02, 2024"));
    EXPECT_EQ(reports.size(), before);
}

TEST_F(CalendarWidgetsTest, ThePeriodChooserTakesAFreeRangeOrADayFromItsDialogs) {
    ScopedClock clock(d(2024, 5, 17, 10, 30));
    std::vector<Period> reports;
    // Without a list of options the menu offers all six, in this order, and the day option is
    // selected at first. The action indexes below depend on that order.
    auto* chooser = shown(new AppSimpleCalendar(d(2024, 3, 15), std::nullopt,
                                                [&](const DateTime& a, const DateTime& b) { reports.push_back({a, b}); }),
                          {500, 48});
    EXPECT_EQ(chooser->menuTexts(), (QStringList{"Day", "Week", "Month", "Year", "Custom", "Custom day"}));
    EXPECT_EQ(chooser->labelText(), QString::fromUtf8("03-р сарын 15, 2024"));
    // A dismissed range dialog: now for both ends, the arrows off.
    chooser->menu()->actions()[4]->trigger();
    ModalSurface* range = surface("rangeDatePickerSurface");
    ASSERT_NE(range, nullptr);
    // The corner point lies outside the dialog's content, so the press dismisses it.
    QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(3, 3));
    test::settle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (Period{d(2024, 5, 17, 10, 30), d(2024, 5, 17, 10, 30)}));
    EXPECT_EQ(chooser->labelText(), QString::fromUtf8("5-р сарын 17 - 5-р сарын 17"));
    EXPECT_FALSE(chooser->findChild<QWidget*>("periodNext")->isEnabled());
    EXPECT_FALSE(chooser->findChild<QWidget*>("periodPrevious")->isEnabled());
    // A day from the month grid, which opens on the reference date (now).
    chooser->menu()->actions()[5]->trigger();
    ModalSurface* grid = surface("datePickerSurface");
    ASSERT_NE(grid, nullptr);
    QAbstractButton* ninth = nullptr;
    // All the day buttons share one object name, so the ninth is picked by its value property.
    for (auto* b : grid->findChildren<QAbstractButton*>("datePickerDay"))
        if (b->property("value").toInt() == 9) ninth = b;
    ASSERT_NE(ninth, nullptr);
    QTest::mouseClick(ninth, Qt::LeftButton);
    test::settle();
    ASSERT_EQ(reports.size(), 2u);
    // A single day is reported as midnight for both ends, and the arrows work again.
    EXPECT_EQ(reports[1], (Period{d(2024, 5, 9), d(2024, 5, 9)}));
    EXPECT_EQ(chooser->labelText(), QString::fromUtf8("05-р сарын 09, 2024"));
    EXPECT_TRUE(chooser->findChild<QWidget*>("periodNext")->isEnabled());
    // Weeks keep the week number of set-up (15 March: week 11), in the reference date's year.
    chooser->menu()->actions()[1]->trigger();
    test::settle();
    // Week 1 of 2024 starts on Monday 1 January, so week 11 starts 70 days later, on 11 March. The
    // 9 May chosen just before lies in week 19 and has no effect on this.
    EXPECT_EQ(reports.back(), (Period{d(2024, 3, 11), d(2024, 3, 17)}));
    EXPECT_EQ(chooser->labelText(), QString::fromUtf8("3-р сарын 11 - 3-р сарын 17"));
}

// ---- day strip

TEST_F(CalendarWidgetsTest, TheDayStripStepsAndJumpsToAMonth) {
    std::vector<DateTime> reports;
    // Declared before the widget is built, because the callback captures it by reference. It is
    // null until shown() returns, so the callback must not run before then.
    AppLinearCalendar* strip = nullptr;
    // The screen keeps the date and builds the strip again with it.
    strip = shown(new AppLinearCalendar(d(2024, 1, 25), [&](const DateTime& date) {
                      reports.push_back(date);
                      strip->sync(date);
                  }),
                  {700, 60});
    const auto shownDays = [&] {
        std::vector<int> days;
        for (StripDayCell* cell : strip->dayCells()) days.push_back(cell->day().day());
        return days;
    };
    const auto chosen = [&] {
        std::vector<int> days;
        for (StripDayCell* cell : strip->dayCells())
            if (cell->chosen()) days.push_back(cell->day().day());
        return days;
    };
    EXPECT_EQ(shownDays(), (std::vector<int>{25, 26, 27, 28, 29, 30, 31}));
    EXPECT_EQ(strip->monthText(), QStringLiteral("Jan"));
    // The fixture's texts have no entry for Thu, so the key itself is expected.
    EXPECT_EQ(strip->dayCells()[0]->weekdayText(), QString("Thu"));
    EXPECT_EQ(strip->dayCells()[5]->dayText(), QStringLiteral("30"));
    // A day inside the strip is chosen in place: the seven days stay and only the mark moves to
    // the 30th.
    QTest::mouseClick(strip->dayCells()[5], Qt::LeftButton);
    test::settle();
    EXPECT_EQ(reports.back(), d(2024, 1, 30));
    EXPECT_EQ(chosen(), std::vector<int>{30});
    QTest::mouseClick(strip->findChild<QWidget*>("stripNext"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(reports.back(), d(2024, 1, 31));
    // Stepping onto the last day shown starts the strip anew from it, so the 31st moves from the
    // last cell to the first.
    EXPECT_EQ(shownDays(), (std::vector<int>{31, 1, 2, 3, 4, 5, 6}));
    QTest::mouseClick(strip->findChild<QWidget*>("stripNext"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(reports.back(), d(2024, 2, 1));
    EXPECT_EQ(shownDays(), (std::vector<int>{31, 1, 2, 3, 4, 5, 6}));
    // The month follows the chosen day, not the first cell, which is still 31 January.
    EXPECT_EQ(strip->monthText(), QStringLiteral("Feb"));
    // The button is looked up again for the second press, because the first one has already synced
    // the strip.
    QTest::mouseClick(strip->findChild<QWidget*>("stripPrevious"), Qt::LeftButton);
    QTest::mouseClick(strip->findChild<QWidget*>("stripPrevious"), Qt::LeftButton);
    test::settle();
    // Back onto the first day shown: the strip ends there; one more day back stays inside it.
    EXPECT_EQ(reports.back(), d(2024, 1, 30));
    EXPECT_EQ(shownDays(), (std::vector<int>{25, 26, 27, 28, 29, 30, 31}));

    // The month button opens the grid; a second press closes it; a choice starts the strip at day one.
    QWidget* monthButton = strip->findChild<QWidget*>("stripMonthButton");
    // The grid opens on the press alone, so no release is sent.
    QTest::mousePress(monthButton, Qt::LeftButton, {}, QPoint(5, 5));
    test::settle();
    ASSERT_TRUE(strip->monthGridOpen());
    const QPoint pressInWindow = monthButton->mapTo(window(), QPoint(5, 5));
    // The grid's top is placed 20 pixels below the pressed point, measured in the window and not
    // in the button.
    EXPECT_EQ(strip->monthGrid()->pos().y(), pressInWindow.y() + 20);
    QTest::mousePress(monthButton, Qt::LeftButton, {}, QPoint(5, 5));
    test::settle();
    EXPECT_FALSE(strip->monthGridOpen());
    QTest::mousePress(monthButton, Qt::LeftButton, {}, QPoint(5, 5));
    test::settle();
    QAbstractButton* march = nullptr;
    for (auto* b : strip->monthGrid()->findChildren<QAbstractButton*>("stripMonth")) {
        if (b->property("value").toInt() == 3) march = b;
        // The strip stands at 30 January here, so January is the month marked as chosen.
        if (b->property("value").toInt() == 1) { EXPECT_TRUE(b->property("chosen").toBool()); }
    }
    ASSERT_NE(march, nullptr);
    // The value property counts months from 1, the list from 0.
    EXPECT_EQ(march->text(), months()[2]);
    QTest::mouseClick(march, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(reports.back(), d(2024, 3, 1));
    EXPECT_FALSE(strip->monthGridOpen());
    EXPECT_EQ(shownDays(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(chosen(), std::vector<int>{1});
    EXPECT_EQ(strip->monthText(), QStringLiteral("Mar"));
}

} // namespace his::calendar_widgets_test
