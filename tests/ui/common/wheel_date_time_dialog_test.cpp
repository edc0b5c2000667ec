/*
 * Checks how the wheel dialog turns taps and keys on its five columns into one date and time. The
 * provider holds the chosen value and the current column, and each ListCol shows one part of that
 * value as a list counted from 0, so January is entry 0 and 2024 is entry 124. Tests about the
 * result go through open, act on the dialog and then take the answer; the others build a dialog or
 * a single column directly and read its state.
 */
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

#include "ui/common/app_date_time_fields.h"
#include "ui/common/wheel_date_time_dialog.h"
#include "date_field_fixture.h"
#include "support/wait_for.h"

namespace his {

class WheelDialogTest : public test::DateFieldFixture {
protected:
    using Provider = AppFullCalendarDialogProvider;
    // Opens the wheel on a value; the dialog and the task that ends with its answer.
    AppFullCalendarDialog* open(std::optional<DateTime> initial) {
        // Emplacing drops the task of an earlier opening, so one test can open the dialog several
        // times in turn.
        task_.emplace(showHisAppDatePicker(window(), initial));
        s_ = surface("wheelDatePickerSurface");
        // Null when no surface came up, which is why callers assert on the result before using it.
        return s_ ? s_->findChild<AppFullCalendarDialog*>() : nullptr;
    }
    // Call it once for each open, after the dialog has been closed: the task is moved out here,
    // and waiting on one still pending would block the test.
    std::optional<DateTime> answer() {
        test::settle();
        EXPECT_TRUE(task_->isReady());
        return QCoro::waitFor(std::move(*task_));
    }
    // Sends the key where a real keyboard would, to the widget with the focus, and falls back to
    // the dialog when none has it.
    static void key(AppFullCalendarDialog* d, int key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : d;
        QTest::keyClick(target, Qt::Key(key));
        test::settle();
    }
    // Taps an entry by its index, not by its value. The scroll must come first, since the
    // rectangle of an entry out of view lies outside the viewport and the click would miss it.
    static void pick(ListCol* column, int index) {
        QListWidget* list = column->list();
        list->scrollToItem(list->item(index));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
        test::settle();
    }
    std::optional<QCoro::Task<std::optional<DateTime>>> task_;
    // Not owned; it points to the latest opening's surface and is replaced by the next open.
    ModalSurface* s_ = nullptr;
};

TEST_F(WheelDialogTest, TheHeaderSpellsOutTheValueInBothLanguages) {
    struct Case {
        const char* language;
        DateTime value;
        QString header;
        int width;
    };
    // The second case of each language has one-digit parts to show the padding: English pads only
    // the minutes, as in 9:05, while Mongolian also pads month, day and hour, as in 01, 02 and 09.
    for (const Case& c : {Case{"en", DateTime::local(2024, 5, 17, 14, 5), "May 17 2024 @ 14:05", 380},
                          Case{"en", DateTime::local(2024, 1, 2, 9, 5), "January 2 2024 @ 9:05", 380},
                          Case{"mn", DateTime::local(2024, 5, 17, 14, 5),
                               QString::fromUtf8("2024 оны 05-р сарын 17 14:05"), 400},
                          Case{"mn", DateTime::local(2024, 1, 2, 9, 5),
                               QString::fromUtf8("2024 оны 01-р сарын 02 09:05"), 400}}) {
        // The language is set before the dialog is built, so that its texts are made in that
        // language.
        useLanguage(c.language);
        AppFullCalendarDialog dialog(c.value, {});
        EXPECT_EQ(dialog.headerText(), c.header) << c.language;
        EXPECT_EQ(dialog.width(), c.width);
        auto* header = dialog.findChild<QLabel*>("wheelHeader");
        ASSERT_NE(header, nullptr);
        EXPECT_LE(QFontMetrics(header->font()).horizontalAdvance(c.header), c.width - 36);  // on one line
        EXPECT_EQ(dialog.column(Provider::MonthColumn)->entryText(0),
                  QString::fromStdString(c.language) == u"mn" ? QString::fromUtf8("1-р сар") : "January");
    }
}

TEST_F(WheelDialogTest, ColumnsOfferTheirEntriesWithTheChosenOneDrawnFull) {
    // Chosen indices are the value less the column's first entry: February gives 2 - 1 = 1, day 10
    // gives 9, 2024 - 1900 gives 124, while hour 7 and minute 3 stay as they are. February 2024
    // has 29 days, hence 29 day entries.
    AppFullCalendarDialog dialog(DateTime::local(2024, 2, 10, 7, 3), {});
    struct Case {
        int column, count;
        QString first, last;
        int chosen;
    };
    for (const Case& c : {Case{Provider::MonthColumn, 12, "January", "December", 1},
                          Case{Provider::DayColumn, 29, "1", "29", 9},
                          Case{Provider::YearColumn, 200, "1900", "2099", 124},
                          Case{Provider::HourColumn, 24, "0", "23", 7},
                          Case{Provider::MinuteColumn, 60, "00", "59", 3}}) {
        ListCol* col = dialog.column(c.column);
        EXPECT_EQ(col->list()->count(), c.count) << c.column;
        EXPECT_EQ(col->list()->item(0)->text(), c.first) << c.column;
        EXPECT_EQ(col->list()->item(c.count - 1)->text(), c.last) << c.column;
        EXPECT_EQ(col->chosenIndex(), c.chosen) << c.column;
        EXPECT_EQ(col->list()->item(c.chosen)->foreground().color().alphaF(), 1.0);
        // Compares with an entry that is not chosen: the first, or the second when the first is
        // the chosen one. The tolerance allows for rounding of the stored alpha.
        EXPECT_NEAR(col->list()->item(c.chosen == 0 ? 1 : 0)->foreground().color().alphaF(), 0.38, 0.01);
    }
}

TEST_F(WheelDialogTest, CancelAndAPressOutsideGiveNothingAndOkUnchangedGivesTheOpeningValue) {
    // No column shows seconds or microseconds, so these values reveal whether an untouched OK
    // returns the opening value itself or one rebuilt from the columns.
    const DateTime opening = DateTime::local(2024, 5, 17, 14, 5, 42, 123456);
    ASSERT_NE(open(opening), nullptr);
    clickChild(s_, "wheelCancel");
    EXPECT_EQ(answer(), std::nullopt);
    ASSERT_NE(open(opening), nullptr);
    pressOutside(s_);
    EXPECT_EQ(answer(), std::nullopt);
    ASSERT_NE(open(opening), nullptr);
    clickChild(s_, "wheelOk");
    const auto value = answer();
    // Stops the test here when there is no answer, before the optional is dereferenced.
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, opening);
    EXPECT_EQ(value->second(), 42);
    EXPECT_EQ(value->microsecond(), 123456);
}

TEST_F(WheelDialogTest, TappedEntriesBuildTheValueWithSecondsZero) {
    // Seconds start at 42 and are gone after the first tap. The day is held to the month's length
    // at each step: the 31st becomes 29 February 2024, then 28 February once the year is 2023, and
    // the day list shrinks to match.
    AppFullCalendarDialog* d = open(DateTime::local(2024, 1, 31, 14, 5, 42));
    ASSERT_NE(d, nullptr);
    // February of a leap year: 29 days, the 31st held to the 29th.
    pick(d->column(Provider::MonthColumn), 1);
    EXPECT_EQ(d->provider().chosen(), DateTime::local(2024, 2, 29, 14, 5));
    EXPECT_EQ(d->column(Provider::DayColumn)->list()->count(), 29);
    EXPECT_EQ(d->provider().focusIndex(), int(Provider::MonthColumn));
    // Entry 123 of a list that starts at 1900.
    pick(d->column(Provider::YearColumn), 2023 - 1900);
    EXPECT_EQ(d->provider().chosen(), DateTime::local(2023, 2, 28, 14, 5));
    EXPECT_EQ(d->column(Provider::DayColumn)->list()->count(), 28);
    // Day entries start at 1, so index 9 is the 10th; hour and minute entries start at 0, so there
    // the index is the value.
    pick(d->column(Provider::DayColumn), 9);
    pick(d->column(Provider::HourColumn), 23);
    pick(d->column(Provider::MinuteColumn), 7);
    EXPECT_EQ(d->headerText(), QStringLiteral("February 10 2023 @ 23:07"));
    EXPECT_EQ(d->provider().focusIndex(), int(Provider::MinuteColumn));
    EXPECT_TRUE(d->column(Provider::MinuteColumn)->list()->hasFocus());
    clickChild(s_, "wheelOk");
    EXPECT_EQ(answer(), DateTime::local(2023, 2, 10, 23, 7));
}

TEST_F(WheelDialogTest, LeftRightMoveTheFocusWithoutWrappingAndEndConfirms) {
    AppFullCalendarDialog* d = open(DateTime::local(2024, 5, 17, 14, 5));
    ASSERT_NE(d, nullptr);
    // On opening, the dialog itself has the keyboard focus. The month column is already current,
    // but no list has been given the focus.
    EXPECT_TRUE(d->hasFocus());
    EXPECT_FALSE(d->provider().focusGiven());
    key(d, Qt::Key_Left);  // the month column is current: nothing before it
    EXPECT_EQ(d->provider().focusIndex(), int(Provider::MonthColumn));
    key(d, Qt::Key_Down);  // no column has the focus yet
    EXPECT_EQ(d->provider().chosen(), DateTime::local(2024, 5, 17, 14, 5));
    // The first Right goes to the day column, not the month, because the month already counts as
    // current.
    key(d, Qt::Key_Right);
    EXPECT_TRUE(d->column(Provider::DayColumn)->list()->hasFocus());
    key(d, Qt::Key_Right);
    EXPECT_TRUE(d->column(Provider::YearColumn)->list()->hasFocus());
    // From the year column two presses reach the minutes; the other two must do nothing rather
    // than wrap round to the month.
    for (int i = 0; i < 4; ++i) key(d, Qt::Key_Right);
    EXPECT_EQ(d->provider().focusIndex(), int(Provider::MinuteColumn));
    EXPECT_TRUE(d->column(Provider::MinuteColumn)->list()->hasFocus());
    key(d, Qt::Key_Down);
    EXPECT_EQ(d->provider().chosen(), DateTime::local(2024, 5, 17, 14, 6));
    // End confirms from inside a column, giving the same kind of answer as the OK button.
    key(d, Qt::Key_End);
    EXPECT_EQ(answer(), DateTime::local(2024, 5, 17, 14, 6));
}

TEST_F(WheelDialogTest, KeysPastAColumnsEndsCarryOverAsTheCalendarDoes) {
    struct Case {
        DateTime from;
        int column;
        int key;
        DateTime to;
    };
    // Keys step the whole date, not just one column: 23:05 plus an hour is 0:05 the next day, and
    // the day before 1 March 2024 is 29 February. The last case leaves the year list, which starts
    // at 1900, and still gives 1899.
    for (const Case& c : {Case{DateTime::local(2024, 5, 17, 23, 5), Provider::HourColumn, Qt::Key_Down,
                               DateTime::local(2024, 5, 18, 0, 5)},
                          Case{DateTime::local(2024, 5, 17, 14, 0), Provider::MinuteColumn, Qt::Key_Up,
                               DateTime::local(2024, 5, 17, 13, 59)},
                          Case{DateTime::local(2024, 12, 17, 14, 5), Provider::MonthColumn, Qt::Key_Down,
                               DateTime::local(2025, 1, 17, 14, 5)},
                          Case{DateTime::local(2024, 3, 1, 14, 5), Provider::DayColumn, Qt::Key_Up,
                               DateTime::local(2024, 2, 29, 14, 5)},
                          Case{DateTime::local(2024, 5, 31, 14, 5), Provider::DayColumn, Qt::Key_Down,
                               DateTime::local(2024, 6, 1, 14, 5)},
                          Case{DateTime::local(1900, 5, 17, 14, 5), Provider::YearColumn, Qt::Key_Up,
                               DateTime::local(1899, 5, 17, 14, 5)}}) {
        AppFullCalendarDialog d(c.from, {});
        // The dialog is never shown here, so the current column is set through the provider and
        // the key is sent straight to that column's list.
        d.provider().requestFocus(c.column);
        QTest::keyClick(d.column(c.column)->list(), Qt::Key(c.key));
        EXPECT_EQ(d.provider().chosen(), c.to) << c.from.toPlainString() << " column " << c.column;
    }
}

TEST_F(WheelDialogTest, DownOnTheLastYearGives2100WithNoEntryChosen) {
    AppFullCalendarDialog* d = open(DateTime::local(2099, 6, 1, 8, 0));
    ASSERT_NE(d, nullptr);
    key(d, Qt::Key_Right);
    key(d, Qt::Key_Right);
    ASSERT_TRUE(d->column(Provider::YearColumn)->list()->hasFocus());
    // 2099 - 1900 = 199, the last of the 200 entries. One step on, 2100 has no entry, so the index
    // becomes -1, but the value stays valid and can still be confirmed.
    EXPECT_EQ(d->column(Provider::YearColumn)->chosenIndex(), 199);
    key(d, Qt::Key_Down);
    EXPECT_EQ(d->provider().chosen().year(), 2100);
    EXPECT_EQ(d->column(Provider::YearColumn)->chosenIndex(), -1);
    EXPECT_EQ(d->headerText(), QStringLiteral("June 1 2100 @ 8:00"));
    key(d, Qt::Key_End);
    EXPECT_EQ(answer(), DateTime::local(2100, 6, 1, 8, 0));
}

TEST_F(WheelDialogTest, ListColPassesTheNeighboursOfTheChosenEntryWithoutBounds) {
    std::vector<int> picked;
    // The selection is given as a value and the second number is the value of the first entry, so
    // 5 with a base of 1 selects index 4, "May". The callback receives indices.
    ListCol months({"Month", {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}, 5, 1,
                    {}, 80, [&picked](int i) { picked.push_back(i); }, {}});
    QTest::keyClick(months.list(), Qt::Key_Down);
    QTest::keyClick(months.list(), Qt::Key_Up);
    // Down passes 5 and Up then passes 3, not 4: the column only reports the neighbour, and its
    // own selection stays until setSelected is called.
    EXPECT_EQ(picked, (std::vector<int>{5, 3}));
    months.setSelected(12);
    QTest::keyClick(months.list(), Qt::Key_Down);
    months.setSelected(1);
    QTest::keyClick(months.list(), Qt::Key_Up);
    // From 12 (index 11) Down passes 12, and from 1 (index 0) Up passes -1. Both lie outside the
    // list, so whoever receives them must do the carrying over.
    EXPECT_EQ(picked, (std::vector<int>{5, 3, 12, -1}));
    // The "0" here is the padding: one-digit entries are filled up to two characters, while "10"
    // stays as it is.
    ListCol minutes({"Minute", {"0", "5", "10"}, 0, 0, "0", 50, {}, {}});
    EXPECT_EQ(minutes.entryText(0), QStringLiteral("00"));
    EXPECT_EQ(minutes.entryText(1), QStringLiteral("05"));
    EXPECT_EQ(minutes.entryText(2), QStringLiteral("10"));
}

TEST_F(WheelDialogTest, TheListsOpenOnTheValueAndScrollWithTheWheel) {
    AppFullCalendarDialog* d = open(DateTime::local(2024, 11, 27, 20, 45));
    ASSERT_NE(d, nullptr);
    QListWidget* years = d->column(Provider::YearColumn)->list();
    QListWidget* minutes = d->column(Provider::MinuteColumn)->list();
    // The opening scroll comes 100 ms after the dialog is made.
    ASSERT_TRUE(his::test::waitFor([&] {
        return years->viewport()->rect().intersects(years->visualItemRect(years->item(2024 - 1900)));
    }));
    EXPECT_TRUE(minutes->viewport()->rect().intersects(minutes->visualItemRect(minutes->item(45))));
    // Read only after the opening scroll has been seen, as that scroll would otherwise move the
    // bar between the two readings.
    const int before = years->verticalScrollBar()->value();
    const QPoint at = years->viewport()->rect().center();
    // A positive angle delta turns the wheel away from the user, which scrolls up towards earlier
    // years and so lowers the bar's value.
    QWheelEvent wheel(at, years->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(years->viewport(), &wheel);
    EXPECT_LT(years->verticalScrollBar()->value(), before);
    EXPECT_EQ(d->provider().chosen().year(), 2024);  // scrolling chooses nothing
    clickChild(s_, "wheelCancel");
    EXPECT_EQ(answer(), std::nullopt);
}

} // namespace his
