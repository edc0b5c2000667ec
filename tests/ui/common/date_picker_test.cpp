/*
 * Drives AppDatePicker and its CustomDatePickerDialog with simulated clicks and keys and checks
 * what is shown and reported. Tests of the whole field go through field(), which places a picker
 * in the fixture's window, then openField(), which clicks the box and returns the surface holding
 * the grid. Tests of the grid alone build the dialog on the stack with no surface around it. Day
 * cells are found by their "value" and "chosen" properties, and a Reports object collects what
 * onChange delivers. Where today's date matters, a ScopedClock is set before the field opens.
 */
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "ui/common/app_date_picker.h"
#include "ui/common/field_label.h"
#include "ui/theme/theme.h"
#include "date_field_fixture.h"

namespace his {

class DatePickerTest : public test::DateFieldFixture {
protected:
    // The window is the field's Qt parent and so owns it, unless a test deletes the field first.
    // Events are settled before returning, so a test can click the box at once. Each field gets
    // the same geometry, so two fields of one test lie on top of each other.
    AppDatePicker* field(AppDatePicker::Options o) {
        auto* f = new AppDatePicker(std::move(o), &form_, window());
        f->setGeometry(10, 10, 240, 60);
        f->show();
        test::settle();
        return f;
    }
    // Returns null when the click opened nothing. surface() settles the events first, so an
    // opening that waits for the event loop is still found.
    ModalSurface* openField(AppDatePicker* f) {
        QTest::mouseClick(f->box(), Qt::LeftButton);
        return surface("datePickerSurface");
    }
    // Passes a null surface on as null, so the result of openField() can go in unchecked.
    static CustomDatePickerDialog* grid(ModalSurface* s) {
        return s ? s->findChild<CustomDatePickerDialog*>() : nullptr;
    }
    // One scope per test, handed by address to the fields that field() makes, so validate() can be
    // asked about them together.
    FormScope form_;
};

TEST_F(DatePickerTest, GridHasLeadingBlanksOnlyAndWeeksFromMonday) {
    struct Case {
        DateTime shown;
        int blanks, days;
    };
    // The blanks equal the Monday-based index of the weekday of the 1st. 1 October 2023 is a
    // Sunday, index 6, so the list has 6 + 31 = 37 cells; 1 February 2023 is a Wednesday, index 2,
    // giving 2 + 28 = 30.
    for (const Case& c : {Case{DateTime::local(2024, 1, 10), 0, 31},   // the 1st is a Monday
                          Case{DateTime::local(2023, 10, 3), 6, 31},   // the 1st is a Sunday
                          Case{DateTime::local(2024, 2, 5), 3, 29},    // leap February
                          Case{DateTime::local(2023, 2, 5), 2, 28}}) {
        const QStringList cells = CustomDatePickerDialog::generateDays(c.shown);
        EXPECT_EQ(cells.size(), c.blanks + c.days) << c.shown.toDateString();
        EXPECT_EQ(cells.count(QString()), c.blanks);
        // The last day must also be the last cell: the final week is not padded with blanks.
        EXPECT_EQ(cells.last(), QString::number(c.days));
        // The built widgets are counted as well, so the dialog cannot drift from the list that
        // generateDays() returns.
        CustomDatePickerDialog dialog(c.shown, {});
        EXPECT_EQ(dialog.findChildren<QWidget*>("datePickerBlank").size(), c.blanks);
        EXPECT_EQ(dialog.findChildren<QAbstractButton*>("datePickerDay").size(), c.days);
    }
}

TEST_F(DatePickerTest, TitleAndWeekdaysInBothLanguages) {
    struct Case {
        const char* language;
        QString title, firstWeekday, lastWeekday;
    };
    // Weekday labels are shortened forms of the names in dateTexts(): "Monday" gives "Mo" and
    // "Даваа" gives "Дава", while "Ням" has only three letters and stays whole.
    for (const Case& c : {Case{"en", "March /2024", "Mo", "Su"},
                          Case{"mn", QString::fromUtf8("3-р сар /2024"), QString::fromUtf8("Дава"),
                               QString::fromUtf8("Ням")}}) {
        // The language is switched before the dialog is built, so that its texts are made in that
        // language.
        useLanguage(c.language);
        CustomDatePickerDialog dialog(DateTime::local(2024, 3, 9), {});
        EXPECT_EQ(dialog.titleText(), c.title) << c.language;
        auto* title = dialog.findChild<QAbstractButton*>("datePickerTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.title);
        const auto labels = dialog.findChildren<QLabel*>("datePickerWeekday");
        ASSERT_EQ(labels.size(), 7);
        EXPECT_EQ(labels.first()->text(), c.firstWeekday) << c.language;
        EXPECT_EQ(labels.last()->text(), c.lastWeekday) << c.language;
        EXPECT_EQ(chosenCells(&dialog, "datePickerDay"), std::vector<int>{9});
    }
}

TEST_F(DatePickerTest, AnEmptyFieldOpensOnTodayAndAPickedDayIsReportedAndShown) {
    ScopedClock clock(DateTime::local(2024, 5, 17, 10, 30));
    Reports reports;
    AppDatePicker* f = field({.label = "Birth date", .hintText = "Pick", .onChange = reports.callback()});
    EXPECT_EQ(f->text(), QString());
    EXPECT_TRUE(f->box()->showsHint());
    EXPECT_EQ(f->box()->displayedText(), QStringLiteral("Pick"));
    ModalSurface* s = openField(f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(grid(s)->titleText(), QStringLiteral("May /2024"));
    EXPECT_EQ(chosenCells(s, "datePickerDay"), std::vector<int>{17});
    QTest::mouseClick(cell(s, "datePickerDay", 3), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(surface("datePickerSurface"), nullptr);
    ASSERT_EQ(reports.values.size(), 1u);
    // The reported value is midnight of the picked day; the clock's 10:30 is not carried into it.
    EXPECT_EQ(reports.values[0], DateTime::local(2024, 5, 3));
    EXPECT_EQ(f->text(), QStringLiteral("2024-05-03"));
    EXPECT_FALSE(f->box()->showsHint());
}

TEST_F(DatePickerTest, TheDateHeldChangesNothingAndADismissalClears) {
    Reports reports;
    AppDatePicker* f =
        field({.label = "Date", .selectedDate = DateTime::local(2024, 5, 3), .onChange = reports.callback()});
    EXPECT_EQ(f->text(), QStringLiteral("2024-05-03"));
    // The same date again: still shown, nothing reported.
    ModalSurface* s = openField(f);
    QTest::mouseClick(cell(s, "datePickerDay", 3), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(reports.values.empty());
    EXPECT_EQ(f->text(), QStringLiteral("2024-05-03"));
    // A press outside: nothing chosen, the field empties.
    pressOutside(openField(f));
    // Dismissing the surface counts as an answer here: it is reported as std::nullopt, so the
    // caller learns that the field is now empty.
    ASSERT_EQ(reports.values.size(), 1u);
    EXPECT_EQ(reports.values[0], std::nullopt);
    EXPECT_EQ(f->text(), QString());
    // The caller's rebuild shows its value again.
    f->setSelectedDate(DateTime::local(2023, 12, 31));
    EXPECT_EQ(f->text(), QStringLiteral("2023-12-31"));
}

TEST_F(DatePickerTest, MonthArrowsCarryOverTheYearAndHoldTheDayInShortMonths) {
    struct Case {
        DateTime from;
        bool next;
        QString title;
        int chosenDay;
    };
    // A day the target month lacks is held at that month's last day. From 31 January 2024 the next
    // month shows 29 February, where plain day arithmetic would spill over into March.
    for (const Case& c : {Case{DateTime::local(2024, 12, 5), true, "January /2025", 5},
                          Case{DateTime::local(2024, 1, 5), false, "December /2023", 5},
                          Case{DateTime::local(2024, 1, 31), true, "February /2024", 29},
                          Case{DateTime::local(2024, 3, 31), false, "February /2024", 29}}) {
        CustomDatePickerDialog dialog(c.from, {});
        QTest::mouseClick(dialog.findChild<QWidget*>(c.next ? "datePickerNextMonth" : "datePickerPreviousMonth"),
                          Qt::LeftButton);
        EXPECT_EQ(dialog.titleText(), c.title) << c.from.toDateString();
        EXPECT_EQ(chosenCells(&dialog, "datePickerDay"), std::vector<int>{c.chosenDay});
    }
}

TEST_F(DatePickerTest, TheMonthPickerReturnsToTheGridOnDayOneOfTheChosenMonth) {
    // The clock's year differs from the field's 2019 on purpose: the year list has to follow the
    // clock, while the shown year and month follow the field.
    ScopedClock clock(DateTime::local(2024, 5, 17, 10, 30));
    Reports reports;
    AppDatePicker* f =
        field({.label = "Date", .selectedDate = DateTime::local(2019, 8, 20), .onChange = reports.callback()});
    // This pointer is used to the end of the test, because the date surface stays open beneath the
    // month picker.
    ModalSurface* dates = openField(f);
    clickChild(dates, "datePickerTitle");
    ModalSurface* monthsSurface = surface("monthPickerSurface");
    ASSERT_NE(monthsSurface, nullptr);
    auto* picker = monthsSurface->findChild<date_picker_detail::MonthPickerDialog*>();
    ASSERT_NE(picker, nullptr);
    // Next year first, then this year and the 119 before it, whatever year is shown.
    ASSERT_EQ(picker->years().size(), 121u);
    EXPECT_EQ(picker->years().front(), 2025);
    EXPECT_EQ(picker->years()[1], 2024);
    // One next year, the current year and 119 earlier ones make 121 entries, from 2025 down to
    // 1905.
    EXPECT_EQ(picker->years().back(), 2024 - 119);
    EXPECT_EQ(picker->yearMenu()->actions().size(), 121);
    EXPECT_EQ(picker->findChild<QToolButton*>("monthPickerYear")->text(), QStringLiteral("2019"));
    EXPECT_EQ(chosenCells(monthsSurface, "monthPickerMonth"), std::vector<int>{8});
    // The arrows move the year without limit; a year of the menu may be chosen too.
    clickChild(monthsSurface, "monthPickerNextYear");
    EXPECT_EQ(picker->shownDate().year(), 2020);
    // The menu runs in the order of years(): action 0 is 2025, action 1 is 2024 and action 2 is
    // 2023.
    picker->yearMenu()->actions().at(2)->trigger();
    EXPECT_EQ(picker->shownDate().year(), 2023);
    QTest::mouseClick(cell(monthsSurface, "monthPickerMonth", 3), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(surface("monthPickerSurface"), nullptr);
    ASSERT_NE(surface("datePickerSurface"), nullptr);
    EXPECT_EQ(grid(dates)->titleText(), QStringLiteral("March /2023"));
    EXPECT_EQ(chosenCells(dates, "datePickerDay"), std::vector<int>{1});
    // Choosing a month only moves the grid and its chosen day to the 1st; onChange waits until a
    // day cell is clicked.
    EXPECT_TRUE(reports.values.empty());
    // Dismissing the month picker changes nothing.
    clickChild(dates, "datePickerTitle");
    pressOutside(surface("monthPickerSurface"));
    EXPECT_EQ(grid(dates)->titleText(), QStringLiteral("March /2023"));
    QTest::mouseClick(cell(dates, "datePickerDay", 14), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(reports.values.size(), 1u);
    EXPECT_EQ(reports.values[0], DateTime::local(2023, 3, 14));
    EXPECT_EQ(f->text(), QStringLiteral("2023-03-14"));
}

TEST_F(DatePickerTest, ADisabledFieldStaysClosedAndAnEmptyLabelLeavesOutTheRowAndGap) {
    AppDatePicker* off = field({.label = "Date", .enabled = false});
    QTest::mouseClick(off->box(), Qt::LeftButton);
    EXPECT_EQ(surface("datePickerSurface"), nullptr);
    EXPECT_EQ(off->box()->fillColor(), theme::current().pageBackground);
    EXPECT_NE(off->findChild<FieldLabel*>(), nullptr);

    AppDatePicker* bare = field({.label = "", .labelGap = 30});
    EXPECT_EQ(bare->findChild<FieldLabel*>(), nullptr);
    // A label gap of 30 is asked for, yet the height hint is that of the box alone, so the gap
    // goes together with the label row.
    EXPECT_EQ(bare->sizeHint().height(), bare->box()->sizeHint().height());
    EXPECT_EQ(bare->box()->fillColor(), theme::current().inputFill);
    EXPECT_EQ(bare->box()->iconCodePoint(), 0xE98Au);
}

TEST_F(DatePickerTest, TheKeyboardOpensTheFieldAndItRegistersWithItsForm) {
    AppDatePicker* f = field({.label = "Date", .required = true});
    // The field is required and empty here, and still validate() returns nothing; the flag shows
    // only on the label.
    EXPECT_TRUE(form_.validate().isEmpty());  // the field never fails validation
    EXPECT_TRUE(f->findChild<FieldLabel*>()->required());
    f->focusInput();
    QTest::keyClick(f->box(), Qt::Key_Space);
    ModalSurface* s = surface("datePickerSurface");
    ASSERT_NE(s, nullptr);
    QTest::keyClick(s, Qt::Key_Escape);
    test::settle();
    EXPECT_EQ(surface("datePickerSurface"), nullptr);
}

TEST_F(DatePickerTest, StoredValuesThatDoNotReadShowAnEmptyField) {
    struct Case {
        const char* stored;
        std::optional<DateTime> value;
        QString shown;
    };
    // The first case keeps 08:30 in the value although the field shows just the date. A month of
    // 13, free text and a twelve-digit year all read as std::nullopt instead of being bent into
    // some valid date.
    for (const Case& c : {Case{"2024-05-17T08:30:00", DateTime::local(2024, 5, 17, 8, 30), "2024-05-17"},
                          Case{"2024-05-17", DateTime::local(2024, 5, 17), "2024-05-17"},
                          Case{"2024-13-45", std::nullopt, ""},
                          Case{"yesterday", std::nullopt, ""},
                          Case{"", std::nullopt, ""},
                          Case{"999999999999-01-01", std::nullopt, ""}}) {
        const auto value = readFieldDateTime(c.stored);
        EXPECT_EQ(value, c.value) << c.stored;
        AppDatePicker* f = field({.label = "Date", .selectedDate = value});
        EXPECT_EQ(f->text(), c.shown) << c.stored;
        // Deleted within the loop, so the next case does not place its field over this one.
        delete f;
    }
}

} // namespace his
