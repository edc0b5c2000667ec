/*
 * Tests the state behind the date pickers: the month panel, the date range, the period chooser and
 * the strip of seven days. Cases lie mostly where calendars go wrong, at month and year ends, on
 * leap days and in weeks that span two years. A ScopedClock fixes today where a model reads it.
 * The interface language is shared through Translator::instance(), so tests that change it set it
 * back to English at their end.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/app/calendar/date_range_model.h"
#include "core/app/calendar/day_strip_model.h"
#include "core/app/calendar/period_chooser_model.h"
#include "core/base/clock.h"
#include "core/store/translator.h"

namespace his {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stand in his and
// not in the test namespace. They make failed comparisons show dates.
inline void PrintTo(const DateTime& value, std::ostream* out) { *out << value.toPlainString(); }
inline void PrintTo(const CalendarPeriod& value, std::ostream* out) {
    *out << value.start.toPlainString() << " .. " << value.end.toPlainString();
}

namespace date_models_test {

namespace {
// Leaving out the time gives midnight, which is what the models are expected to return for whole
// dates.
DateTime d(int y, int m, int day, int h = 0, int mi = 0, int s = 0) { return DateTime::local(y, m, day, h, mi, s); }
CalendarPeriod period(DateTime a, DateTime b) { return {a, b}; }
} // namespace

// ---- month panel

TEST(MonthPanelModel, DayCellsStartOnTheWeekdayOfTheFirst) {
    struct Case {
        DateTime month;
        int blanks, days;
    };
    ScopedClock clock(d(2024, 3, 20, 9, 30));
    // Weeks begin on Monday: 1 March 2024 is a Friday and needs four blanks, 1 April a Monday and
    // needs none, and 1 October 2023 a Sunday and needs six.
    for (const Case& c : {Case{d(2024, 3, 1), 4, 31}, Case{d(2024, 4, 1), 0, 30}, Case{d(2024, 2, 1), 3, 29},
                          Case{d(2023, 10, 1), 6, 31}}) {
        AppCalendarProvider panel({});
        panel.onChangeSelectedMonth(c.month);
        const auto& cells = panel.days();
        // Blanks come only before the first day; the last week is not filled up, so March 2024 has
        // 4 + 31 = 35 cells.
        ASSERT_EQ(static_cast<int>(cells.size()), c.blanks + c.days) << c.month.toDateString();
        for (int i = 0; i < c.blanks; ++i) EXPECT_FALSE(cells[i]);
        EXPECT_EQ(*cells[c.blanks], c.month);
        EXPECT_EQ(cells.back()->day(), c.days);
    }
}

TEST(MonthPanelModel, SevenMonthChipsAroundTodayAcrossTheYearEnd) {
    ScopedClock clock(d(2024, 11, 12, 15, 0));
    AppCalendarProvider panel({});
    // The month is held as its first day and the selected day as midnight; the clock's 15:00 is
    // dropped.
    EXPECT_EQ(panel.selectedMonth(), d(2024, 11, 1));
    EXPECT_EQ(panel.selectedDay(), d(2024, 11, 12));
    const auto chips = panel.monthCards();
    ASSERT_EQ(chips.size(), 7u);
    const std::vector<std::string> labels{"Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb"};
    // Today's month is the fourth chip, with three months on either side, so from November the row
    // runs into February of the next year.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(chips[i].label, labels[i]);
        EXPECT_EQ(chips[i].isSelected, i == 3) << labels[i];
    }
    EXPECT_EQ(chips.front().month, d(2024, 8, 1));
    EXPECT_EQ(chips.back().month, d(2025, 2, 1));
}

TEST(MonthPanelModel, MarksTheEndsAndTheDaysBetween) {
    ScopedClock clock(d(2024, 3, 20, 9, 30));
    std::vector<DateTime> reported;
    AppCalendarProvider panel([&](const DateTime& day) { reported.push_back(day); });
    const DateTime start = d(2024, 3, 10), end = d(2024, 3, 14);
    struct Case {
        int day;
        bool selected, inRange, rangeStart, rangeEnd;
    };
    // The start panel: date = start, other date = end.
    for (const Case& c : {Case{10, false, false, true, false}, Case{11, false, true, false, false},
                          Case{13, false, true, false, false}, Case{14, true, false, false, true},
                          Case{20, true, false, false, false}, Case{9, false, false, false, false}}) {
        // In the start panel the 14th, as the other end, is drawn selected, while the 10th is only
        // marked as the range start. The 20th is selected because the panel opens on the clock's
        // today. Neither end counts as lying in the range.
        const DayCard card = panel.dayCard(d(2024, 3, c.day), start, end, true);
        EXPECT_EQ(card.isSelected, c.selected) << c.day;
        EXPECT_EQ(card.isInRange, c.inRange) << c.day;
        EXPECT_EQ(card.isRangeStart, c.rangeStart) << c.day;
        EXPECT_EQ(card.isRangeEnd, c.rangeEnd) << c.day;
    }
    // Picking a day reports it to the callback and moves the panel's own selection there, so the
    // 10th is now selected as well.
    panel.onChangeSelectedDate(start);
    EXPECT_EQ(reported, std::vector<DateTime>{start});
    EXPECT_TRUE(panel.dayCard(start, start, end, true).isSelected);
    // The end panel reads the same range the other way round; a reversed range has no days between.
    EXPECT_TRUE(panel.dayCard(d(2024, 3, 12), end, start, false).isInRange);
    for (int day = 10; day <= 14; ++day) EXPECT_FALSE(panel.dayCard(d(2024, 3, day), end, start, true).isInRange);
}

// ---- range

TEST(DateRangeModel, OpensOnTodayAndCountsWholeDays) {
    ScopedClock clock(d(2024, 3, 20, 9, 30, 12));
    AppDateRangePickerProvider range;
    // The range runs from the first to the last second of today and still counts as one day.
    EXPECT_EQ(range.start(), d(2024, 3, 20, 0, 0, 0));
    EXPECT_EQ(range.end(), d(2024, 3, 20, 23, 59, 59));
    EXPECT_EQ(range.days(), 1);
    EXPECT_TRUE(range.canApply());
    struct Case {
        DateTime start, end;
        long long days;
        bool applies;
    };
    // Both ends are counted, so 1 to 5 March is 5 days, and 28 February to 1 March 2024 is 3
    // because of the leap day. A reversed range is kept as given: the 5th to the 4th gives 0, the
    // 5th to the 1st gives -4 + 1 = -3, and neither can be applied.
    for (const Case& c : {Case{d(2024, 3, 5), d(2024, 3, 5), 1, true}, Case{d(2024, 3, 1), d(2024, 3, 5), 5, true},
                          Case{d(2024, 2, 28), d(2024, 3, 1), 3, true}, Case{d(2024, 3, 5), d(2024, 3, 4), 0, false},
                          Case{d(2024, 3, 5), d(2024, 3, 1), -3, false}}) {
        range.setStart(c.start);
        range.setEnd(c.end);
        EXPECT_EQ(range.days(), c.days) << c.start.toDateString() << " " << c.end.toDateString();
        EXPECT_EQ(range.canApply(), c.applies);
    }
}

// ---- period chooser

TEST(PeriodChooserModel, PeriodsAndLabelsOfEachKindInTheInterfaceLanguage) {
    using O = CalendarOption;
    struct Case {
        DateTime date;
        O option;
        CalendarPeriod period;
        const char* mongolian;
        const char* english;
    };
    for (const char* language : {"mn", "en"}) {
        Translator::instance().setLanguage(language);
        // The day kind keeps the time of the date, 10:20, while week, month and year return
        // midnights. A week runs from Monday to Sunday, so Friday 1 January 2021 belongs to the
        // one that starts on 28 December 2020.
        for (const Case& c :
             {Case{d(2024, 3, 15, 10, 20), O::day, period(d(2024, 3, 15, 10, 20), d(2024, 3, 15, 10, 20)),
                   "03-р сарын 15, 2024", "Mar 15, 2024"},
              Case{d(2024, 3, 15), O::week, period(d(2024, 3, 11), d(2024, 3, 17)), "3-р сарын 11 - 3-р сарын 17",
                   "Mar 11 - Mar 17"},
              Case{d(2021, 1, 1), O::week, period(d(2020, 12, 28), d(2021, 1, 3)), "12-р сарын 28 - 1-р сарын 03",
                   "Dec 28 - Jan 3"},
              Case{d(2024, 3, 15, 8), O::month, period(d(2024, 3, 1), d(2024, 3, 31)), "2024 оны 3 сар", "March 2024"},
              Case{d(2024, 2, 29), O::year, period(d(2024, 1, 1), d(2024, 12, 31)), "2024 он", "2024"}}) {
            const char* label = std::string(language) == "mn" ? c.mongolian : c.english;
            PeriodChooserState state(c.date, std::vector<O>{c.option});
            EXPECT_EQ(state.selected(), c.option);
            EXPECT_EQ(state.label(), label);
            // Choosing the kind already selected must still return its period.
            EXPECT_EQ(state.choose(c.option), c.period) << label;
        }
    }
    Translator::instance().setLanguage("en");
    PeriodChooserState first(d(2021, 1, 1), std::vector<O>{O::week});
    // The number counts within the date's own year, so these days before the first ISO week get 0
    // and not 53. Day of the year less ISO weekday plus 10, divided by 7 and rounded down, gives
    // it: (1 - 5 + 10) / 7 is 0, and for 15 March 2024 (75 - 5 + 10) / 7 is 11.
    EXPECT_EQ(first.weekNumber(), 0);
    EXPECT_EQ(PeriodChooserState(d(2024, 3, 15), std::vector<O>{O::week}).weekNumber(), 11);
}

TEST(PeriodChooserModel, StepsRollOverAtTheEndsOfMonthsAndYears) {
    using O = CalendarOption;
    struct Case {
        DateTime date;
        O option;
        bool forward;
        DateTime reference;
        CalendarPeriod period;
    };
    // A day that the target month lacks runs over into the next one: 31 January plus a month is 31
    // February, which becomes 2 March in 2024 and 3 March in 2023, and the period is then March.
    // In the same way 29 February 2024 plus a year becomes 1 March 2025. Month steps drop the
    // time, while a day step keeps it.
    for (const Case& c :
         {Case{d(2024, 3, 15), O::month, true, d(2024, 4, 15), period(d(2024, 4, 1), d(2024, 4, 30))},
          Case{d(2024, 1, 31, 14, 5), O::month, true, d(2024, 3, 2), period(d(2024, 3, 1), d(2024, 3, 31))},
          Case{d(2023, 1, 31), O::month, true, d(2023, 3, 3), period(d(2023, 3, 1), d(2023, 3, 31))},
          Case{d(2024, 1, 10), O::month, false, d(2023, 12, 10), period(d(2023, 12, 1), d(2023, 12, 31))},
          Case{d(2024, 2, 29), O::year, true, d(2025, 3, 1), period(d(2025, 1, 1), d(2025, 12, 31))},
          Case{d(2024, 2, 29, 7), O::day, false, d(2024, 2, 28, 7), period(d(2024, 2, 28, 7), d(2024, 2, 28, 7))},
          Case{d(2024, 12, 31), O::customDay, true, d(2025, 1, 1), period(d(2025, 1, 1), d(2025, 1, 1))}}) {
        PeriodChooserState state(c.date, std::vector<O>{c.option});
        // step() moves the reference date, so it has to run before that date is compared.
        EXPECT_EQ(state.step(c.forward), c.period) << c.date.toDateString();
        EXPECT_EQ(state.referenceDate(), c.reference) << c.date.toDateString();
    }
}

TEST(PeriodChooserModel, WeekNumbersRunPastTheYearsEnds) {
    Translator::instance().setLanguage("mn");  // the labels below are the Mongolian ones
    using O = CalendarOption;
    // 2024-01-03 is in ISO week 1; back once: week 0, the week before the year's first.
    PeriodChooserState state(d(2024, 1, 3), std::vector<O>{O::week});
    EXPECT_EQ(state.weekNumber(), 1);
    // Week steps change only the week number. The reference date stays at 3 January, and the
    // period is worked out from the two together.
    EXPECT_EQ(state.step(false), period(d(2023, 12, 25), d(2023, 12, 31)));
    EXPECT_EQ(state.weekNumber(), 0);
    EXPECT_EQ(state.referenceDate(), d(2024, 1, 3));
    PeriodChooserState late(d(2024, 12, 25), std::vector<O>{O::week});
    EXPECT_EQ(late.weekNumber(), 52);
    late.step(true);
    // Two steps from week 52 reach 54, counted on from 2024 without starting again at 1: week 53
    // begins on 30 December and week 54 on 6 January.
    EXPECT_EQ(late.step(true), period(d(2025, 1, 6), d(2025, 1, 12)));
    EXPECT_EQ(late.label(), "1-р сарын 06 - 1-р сарын 12");
    Translator::instance().setLanguage("en");
}

TEST(PeriodChooserModel, FreeRangeTodayAndSync) {
    Translator::instance().setLanguage("mn");  // the labels below are the Mongolian ones
    using O = CalendarOption;
    ScopedClock clock(d(2024, 5, 17, 10, 30));
    PeriodChooserState state(d(2024, 3, 15));
    // Without a list of kinds the chooser offers all of them and starts with the day.
    EXPECT_EQ(state.options(), allCalendarOptions());
    EXPECT_EQ(state.selected(), O::day);
    // A dismissed range dialog: now for both ends; the arrows are off.
    EXPECT_EQ(state.chooseCustom(std::nullopt), period(d(2024, 5, 17, 10, 30), d(2024, 5, 17, 10, 30)));
    EXPECT_EQ(state.label(), "5-р сарын 17 - 5-р сарын 17");
    EXPECT_FALSE(state.arrowsEnabled());
    // A free range has no length to step by, so the arrows give no period.
    EXPECT_EQ(state.step(true), std::nullopt);
    EXPECT_EQ(state.chooseCustom(period(d(2024, 3, 1), d(2024, 3, 5))), period(d(2024, 3, 1), d(2024, 3, 5)));
    // The start of the chosen range becomes the new reference date.
    EXPECT_EQ(state.referenceDate(), d(2024, 3, 1));
    // A new date from the screen while the free range is chosen: no period, empty label.
    state.sync(d(2024, 4, 2), std::nullopt);
    EXPECT_EQ(state.label(), "");
    // A dismissed day grid keeps the reference date.
    EXPECT_EQ(state.chooseCustomDay(std::nullopt), period(d(2024, 4, 2), d(2024, 4, 2)));
    EXPECT_EQ(state.choose(O::month), period(d(2024, 4, 1), d(2024, 4, 30)));
    // Going to today also switches the kind back from month to day, and the period carries the
    // clock's time.
    EXPECT_EQ(state.today(), period(d(2024, 5, 17, 10, 30), d(2024, 5, 17, 10, 30)));
    EXPECT_EQ(state.selected(), O::day);
    EXPECT_EQ(state.label(), "05-р сарын 17, 2024");
    // The same day changes nothing; another list length takes its first kind and the date.
    state.sync(d(2024, 5, 17, 23, 0), std::nullopt);
    // Only the calendar day is compared, so 23:00 on the same day does not replace the stored
    // 10:30.
    EXPECT_EQ(state.referenceDate(), d(2024, 5, 17, 10, 30));
    state.sync(d(2024, 6, 1), std::vector<O>{O::year, O::month});
    EXPECT_EQ(state.selected(), O::year);
    EXPECT_EQ(state.referenceDate(), d(2024, 6, 1));
    // This sync changes the kind and the date but leaves the label of the last period in place.
    EXPECT_EQ(state.label(), "05-р сарын 17, 2024");
    Translator::instance().setLanguage("en");
}

// ---- day strip

TEST(DayStripModel, TheSevenDaysMoveOnlyAtTheirEdges) {
    struct Case {
        DateTime start;   // first day shown
        DateTime tapped;  // the selection before stepping
        std::vector<bool> steps;  // true: next
        DateTime selected;
        DateTime firstShown;
    };
    // The strip moves when a step reaches or passes its edge. Starting on 25 January it ends on
    // the 31st, so stepping onto the 31st makes that the first day shown, and the next step to 1
    // February stays inside. Going back onto the first day, 28 January, makes it the last one
    // shown, so the strip starts on the 22nd.
    for (const Case& c : {Case{d(2024, 1, 25), d(2024, 1, 30), {true}, d(2024, 1, 31), d(2024, 1, 31)},
                          Case{d(2024, 1, 25), d(2024, 1, 30), {true, true}, d(2024, 2, 1), d(2024, 1, 31)},
                          Case{d(2024, 1, 28), d(2024, 2, 2), {false}, d(2024, 2, 1), d(2024, 1, 28)},
                          Case{d(2024, 1, 28), d(2024, 2, 2), {false, false, false, false, false}, d(2024, 1, 28),
                               d(2024, 1, 22)},
                          Case{d(2024, 1, 25), d(2024, 1, 31), {true}, d(2024, 2, 1), d(2024, 2, 1)}}) {
        DayStripState strip(c.start);
        // Tapping only selects. In the last case the tapped 31st is the last day shown, yet the
        // strip moves only with the step to 1 February.
        strip.tapDay(c.tapped);
        DateTime last;
        for (bool forward : c.steps) last = forward ? strip.next() : strip.previous();
        EXPECT_EQ(last, c.selected) << c.tapped.toDateString();
        EXPECT_EQ(strip.dates().front(), c.firstShown) << c.tapped.toDateString();
        EXPECT_EQ(strip.dates().back(), c.firstShown.addDays(6));
    }
}

TEST(DayStripModel, AChosenMonthStartsTheStripOnItsFirstDay) {
    DayStripState strip(d(2024, 8, 15, 11, 0));
    // The year is kept from the strip's date, while its day and time give way to midnight on the
    // first of the month.
    EXPECT_EQ(strip.chooseMonth(3), d(2024, 3, 1));
    EXPECT_EQ(strip.dates().front(), d(2024, 3, 1));
    EXPECT_EQ(strip.dates().back(), d(2024, 3, 7));
}

} // namespace date_models_test
} // namespace his
