/*
 * Checks the fields that ask for a time: AppDateTimePicker, AppFullDatePicker, AppTimePicker and
 * AppChooseMultipleTime. A test places a field, opens its surface by click or key, answers through
 * pickDay(), typeTime() or cancel(), and then compares the reported values with the shown text.
 * The date and time picker runs two choosers in a row, the full picker uses one wheel dialog, and
 * the other two use the time chooser alone. The fields differ in what a cancel does, so each has
 * its own expectations for it. A ScopedClock fixes the present where a field falls back on it.
 */
#include <QCalendarWidget>
#include <QLabel>
#include <QTableView>
#include <QTimeEdit>

#include "ui/common/app_date_time_fields.h"
#include "ui/common/field_label.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/wheel_date_time_dialog.h"
#include "ui/theme/theme.h"
#include "date_field_fixture.h"

namespace his {

class DateTimeFieldsTest : public test::DateFieldFixture {
protected:
    template <class Field>
    Field* place(Field* f) {
        // The fields are constructed without a parent, and this call hands them to the window. Qt
        // hides a widget when its parent changes, so show() has to come after it.
        f->setParent(window());
        f->setGeometry(10, 10, 300, 70);
        f->show();
        test::settle();
        return f;
    }
    void tap(QWidget* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
        test::settle();
    }
    // Picks a day in the open date chooser and confirms it.
    void pickDay(QDate day) {
        ModalSurface* s = surface("platformDateChooser");
        // A failed ASSERT leaves only this helper, not the calling test, which goes on to its next
        // line.
        ASSERT_NE(s, nullptr);
        // The date is set on the calendar directly, without a click on a day; the chooser takes it
        // over when OK is pressed.
        s->findChild<QCalendarWidget*>()->setSelectedDate(day);
        clickChild(s, "dateChooserOk");
    }
    // Types a time into the open time chooser and presses Return.
    void typeTime(const char* text) {
        ModalSurface* s = surface("platformTimeChooser");
        ASSERT_NE(s, nullptr);
        auto* edit = s->findChild<QTimeEdit*>();
        edit->setFocus();
        // Typing has to start in the hour section: "0815" then fills the hours with 08, moves on
        // by itself and fills the minutes with 15.
        edit->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
        test::settle();
    }
    // Clicks whichever button is named, "wheelOk" as well as the cancel buttons. If the surface is
    // not open, clickChild() gets null and fails the test.
    void cancel(const char* surfaceName, const char* button) { clickChild(surface(surfaceName), button); }
    // Passed only to the field of the first test; the others are built without a form.
    FormScope form_;
};

TEST_F(DateTimeFieldsTest, DateTimePickerAsksADayThenATime) {
    ScopedClock clock(DateTime::local(2024, 5, 17, 10, 30));
    Reports reports;
    auto* f = place(new AppDateTimePicker({.label = "Start", .onChange = reports.callback()}, &form_));
    EXPECT_EQ(f->text(), QString());
    EXPECT_EQ(f->box()->iconCodePoint(), 0xE9C8u);
    tap(f->box());
    ModalSurface* dates = surface("platformDateChooser");
    ASSERT_NE(dates, nullptr);
    auto* calendar = dates->findChild<QCalendarWidget*>();
    // With no value held, the calendar starts on the clock's day and the time chooser below on the
    // clock's 10:30.
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 5, 17));
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    pickDay(QDate(2024, 5, 20));
    auto* edit = surface("platformTimeChooser")->findChild<QTimeEdit*>();
    EXPECT_EQ(edit->time(), QTime(10, 30));
    EXPECT_EQ(edit->displayFormat(), QStringLiteral("HH:mm"));
    typeTime("0815");
    // Two choosers were answered but only one report arrives, after the second, joining the day of
    // the first with the time typed into the second.
    ASSERT_EQ(reports.values.size(), 1u);
    EXPECT_EQ(reports.values[0], DateTime::local(2024, 5, 20, 8, 15));
    EXPECT_EQ(f->text(), QStringLiteral("2024-05-20 08:15"));
    EXPECT_TRUE(form_.validate().isEmpty());
}

TEST_F(DateTimeFieldsTest, DateTimePickerCancelledAtEitherStepChangesNothing) {
    Reports reports;
    auto* f = place(new AppDateTimePicker(
        {.label = "Start", .selectedDate = DateTime::local(2024, 5, 17, 10, 30), .onChange = reports.callback()}));
    tap(f->box());
    cancel("platformDateChooser", "dateChooserCancel");
    // A cancelled date step ends the whole sequence; the time chooser must not follow.
    EXPECT_EQ(surface("platformTimeChooser"), nullptr);
    tap(f->box());
    pickDay(QDate(2024, 6, 1));
    // 1 June was already confirmed at this point. It has to be dropped, since a day without its
    // time is no complete answer.
    cancel("platformTimeChooser", "timeChooserCancel");
    tap(f->box());
    pressOutside(surface("platformDateChooser"));
    EXPECT_TRUE(reports.values.empty());
    EXPECT_EQ(f->text(), QStringLiteral("2024-05-17 10:30"));
}

TEST_F(DateTimeFieldsTest, DateChooserKeepsToItsLimitsAndConfirmsFromTheKeyboard) {
    struct Case {
        DateTime value;
        int key;
        QDate chosen;
    };
    // The value of 1990 lies before the first allowed day, so the calendar starts on 1 January
    // 2000 and Left cannot go further back. On 1 January 2100 Right is stopped in the same way,
    // while 17 May 2024 moves freely to the 18th.
    for (const Case& c : {Case{DateTime::local(1990, 3, 4, 9, 0), Qt::Key_Left, QDate(2000, 1, 1)},
                          Case{DateTime::local(2100, 1, 1, 9, 0), Qt::Key_Right, QDate(2100, 1, 1)},
                          Case{DateTime::local(2024, 5, 17, 9, 0), Qt::Key_Right, QDate(2024, 5, 18)}}) {
        Reports reports;
        auto* f = place(new AppDateTimePicker({.label = "At", .selectedDate = c.value, .onChange = reports.callback()}));
        tap(f->box());
        auto* calendar = surface("platformDateChooser")->findChild<QCalendarWidget*>();
        // QCalendarWidget handles its keys in an inner table view, so the focus and the key
        // presses go there and not to the calendar itself.
        auto* view = calendar->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        QTest::keyClick(view, Qt::Key(c.key));
        QTest::keyClick(view, Qt::Key_Return);
        test::settle();
        // A time typed as letters is refused; the chooser keeps its time.
        typeTime("ab");
        ASSERT_EQ(reports.values.size(), 1u) << c.value.toPlainString();
        // The 9:00 comes from the value the field held: the date step changes the day, and the
        // refused letters leave the time alone.
        EXPECT_EQ(reports.values[0], DateTime::local(c.chosen.year(), c.chosen.month(), c.chosen.day(), 9, 0));
        delete f;
    }
}

TEST_F(DateTimeFieldsTest, FullDatePickerReportsANewValueToTheMinuteAndKeepsItsValueOtherwise) {
    ScopedClock clock(DateTime::local(2024, 5, 17, 10, 30, 45));
    Reports reports;
    auto* f = place(new AppFullDatePicker(
        {.label = "Stop", .selectedDate = DateTime::local(2024, 5, 17, 14, 5, 30), .onChange = reports.callback()}));
    EXPECT_EQ(f->text(), QStringLiteral("2024-05-17 14:05"));
    // Ok on the unchanged value, Cancel and a dismissal keep the field.
    tap(f->box());
    cancel("wheelDatePickerSurface", "wheelOk");
    tap(f->box());
    cancel("wheelDatePickerSurface", "wheelCancel");
    tap(f->box());
    pressOutside(surface("wheelDatePickerSurface"));
    // The held value carries 30 seconds that the field does not show. Pressing Ok without a change
    // must not report merely because those seconds would be cut off.
    EXPECT_TRUE(reports.values.empty());
    EXPECT_EQ(f->text(), QStringLiteral("2024-05-17 14:05"));
    // A changed minute: reported with seconds 0.
    tap(f->box());
    auto* wheel = surface("wheelDatePickerSurface")->findChild<AppFullCalendarDialog*>();
    // Sets the minute in the dialog's provider instead of turning the wheel; Ok then reads it from
    // there.
    wheel->provider().selectMinute(20);
    cancel("wheelDatePickerSurface", "wheelOk");
    ASSERT_EQ(reports.values.size(), 1u);
    EXPECT_EQ(reports.values[0], DateTime::local(2024, 5, 17, 14, 20));
    EXPECT_EQ(f->text(), QStringLiteral("2024-05-17 14:20"));
}

TEST_F(DateTimeFieldsTest, FullDatePickerOnAnEmptyFieldGivesNowToTheMinute) {
    ScopedClock clock(DateTime::local(2024, 5, 17, 10, 30, 45));
    Reports reports;
    auto* f = place(new AppFullDatePicker({.label = "Stop", .onChange = reports.callback()}));
    f->focusInput();
    QTest::keyClick(f->box(), Qt::Key_Return);
    test::settle();
    auto* wheel = surface("wheelDatePickerSurface")->findChild<AppFullCalendarDialog*>();
    EXPECT_EQ(wheel->headerText(), QStringLiteral("May 17 2024 @ 10:30"));
    // End confirms the wheel dialog from the keyboard. Nothing was altered in it, but the field
    // was empty, so the present minute counts as a new value and is reported without the clock's
    // 45 seconds.
    QTest::keyClick(wheel, Qt::Key_End);
    test::settle();
    ASSERT_EQ(reports.values.size(), 1u);
    EXPECT_EQ(reports.values[0], DateTime::local(2024, 5, 17, 10, 30));
    EXPECT_EQ(f->text(), QStringLiteral("2024-05-17 10:30"));
}

TEST_F(DateTimeFieldsTest, DisabledFullDatePickerStaysClosedWithTheGreyFill) {
    auto* f = place(new AppFullDatePicker({.label = "Stop", .enabled = false}));
    tap(f->box());
    EXPECT_EQ(surface("wheelDatePickerSurface"), nullptr);
    EXPECT_EQ(f->box()->fillColor(), theme::current().pageBackground);
    auto* t = place(new AppTimePicker({.label = "At", .enabled = false}));
    tap(t->box());
    EXPECT_EQ(surface("platformTimeChooser"), nullptr);
    EXPECT_EQ(t->box()->fillColor(), theme::current().inputFill);  // the time field stays white
}

TEST_F(DateTimeFieldsTest, TimePickerChangesOnlyTheTimeOfDayAndCancelClears) {
    ScopedClock clock(DateTime::local(2024, 5, 17, 10, 30));
    struct Case {
        std::optional<DateTime> value;
        DateTime expected;
    };
    // The date part comes from the held value, so 2 March stays and only 14:05:09 turns into
    // 08:30:00. An empty field has no date to keep and takes the clock's, 17 May.
    for (const Case& c : {Case{DateTime::local(2024, 3, 2, 14, 5, 9), DateTime::local(2024, 3, 2, 8, 30)},
                          Case{std::nullopt, DateTime::local(2024, 5, 17, 8, 30)}}) {
        Reports reports;
        auto* f = place(new AppTimePicker({.label = "Meal", .selectedTime = c.value, .onChange = reports.callback()}));
        tap(f->box());
        typeTime("0830");
        ASSERT_EQ(reports.values.size(), 1u);
        EXPECT_EQ(reports.values[0], c.expected);
        EXPECT_EQ(f->text(), QStringLiteral("08:30"));
        tap(f->box());
        cancel("platformTimeChooser", "timeChooserCancel");
        ASSERT_EQ(reports.values.size(), 2u);
        // Cancelling the time chooser empties this field and reports std::nullopt, unlike
        // AppDateTimePicker and AppFullDatePicker, which keep their value.
        EXPECT_EQ(reports.values[1], std::nullopt);
        EXPECT_EQ(f->text(), QString());
        delete f;
    }
}

TEST_F(DateTimeFieldsTest, LabelRowsOfTheTimeAndDateTimeFields) {
    // Leaving the label out is not the same as giving an empty one: here the label row exists with
    // no text, while the next field has no row at all.
    auto* none = place(new AppTimePicker({}));
    ASSERT_NE(none->findChild<FieldLabel*>(), nullptr);
    EXPECT_EQ(none->findChild<FieldLabel*>()->label(), QString());
    auto* empty = place(new AppTimePicker({.label = QString(), .labelGap = 8}));
    EXPECT_EQ(empty->findChild<FieldLabel*>(), nullptr);
    // Without its label row the time field still keeps the gap, so the height is the box plus 8;
    // AppDatePicker drops both.
    EXPECT_EQ(empty->sizeHint().height(), empty->box()->sizeHint().height() + 8);
    auto* hinted = place(new AppFullDatePicker({.label = "Stop", .required = true, .labelHint = "When it ends"}));
    ASSERT_NE(hinted->findChild<FieldLabel*>(), nullptr);
    EXPECT_TRUE(hinted->findChild<FieldLabel*>()->required());
    ASSERT_NE(hinted->findChild<FieldLabel*>()->helpIcon(), nullptr);
    EXPECT_EQ(hinted->findChild<FieldLabel*>()->helpIcon()->toolTip(), QStringLiteral("When it ends"));
    auto* bare = place(new AppDateTimePicker({.label = ""}));
    EXPECT_EQ(bare->findChild<FieldLabel*>(), nullptr);
    EXPECT_EQ(bare->sizeHint().height(), bare->box()->sizeHint().height());
}

TEST_F(DateTimeFieldsTest, MultipleTimesKeepTheOrderOfChoosingAndCountBeyondThree) {
    ScopedClock clock(DateTime::local(2024, 5, 17, 10, 30));
    for (const char* language : {"en", "mn"}) {
        useLanguage(language);
        // Declared before the field because the callback holds a reference to it; the field is
        // deleted at the end of the same round.
        std::vector<std::vector<DateTime>> reports;
        auto* f = place(new AppChooseMultipleTime(
            {.label = "Times", .onChange = [&reports](const std::vector<DateTime>& t) { reports.push_back(t); }}));
        ASSERT_NE(f->placeholder(), nullptr);
        // Wrapping the name in QByteArray compares the characters; two plain char pointers would
        // be compared by address.
        EXPECT_EQ(f->placeholder()->text(),
                  QString::fromUtf8(QByteArray(language) == "mn" ? "Сонгоно уу" : "Select an option"));
        // 09:00 is entered twice on purpose: equal times are kept, and the list stays in the order
        // of choosing, unsorted.
        for (const char* time : {"0900", "1300", "0900"}) {
            QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(f->width() - 12, f->height() - 10));
            typeTime(time);
        }
        EXPECT_EQ(f->placeholder(), nullptr);
        EXPECT_EQ(f->chips().size(), 3);
        EXPECT_EQ(f->counterText(), QString());
        EXPECT_EQ(f->times(), (std::vector<DateTime>{DateTime::local(2024, 5, 17, 9, 0), DateTime::local(2024, 5, 17, 13, 0),
                                                     DateTime::local(2024, 5, 17, 9, 0)}));
        QTest::keyClick(f, Qt::Key_Space);
        typeTime("2045");
        // At most three chips are shown and the rest are counted: four times give three chips and
        // "+1".
        EXPECT_EQ(f->counterText(), QStringLiteral("+1"));
        // Each added time makes one report, and each report carries the whole list, so the fourth
        // has four entries.
        ASSERT_EQ(reports.size(), 4u);
        EXPECT_EQ(reports.back().size(), 4u);
        // A cancelled chooser changes nothing.
        QTest::keyClick(f, Qt::Key_Space);
        cancel("platformTimeChooser", "timeChooserCancel");
        EXPECT_EQ(reports.size(), 4u);
        // Removing one of two equal chips leaves the other.
        QTest::mouseClick(f->chips().at(2)->findChild<QWidget*>("multipleTimeRemove"), Qt::LeftButton);
        test::settle();
        ASSERT_EQ(reports.size(), 5u);
        // Removal takes out the first entry equal to the clicked chip's time. The list was 09:00,
        // 13:00, 09:00, 20:45; clicking on the third chip leaves 13:00, 09:00, 20:45.
        EXPECT_EQ(f->times(), (std::vector<DateTime>{DateTime::local(2024, 5, 17, 13, 0), DateTime::local(2024, 5, 17, 9, 0),
                                                     DateTime::local(2024, 5, 17, 20, 45)}));
        EXPECT_EQ(f->chips().size(), 3);
        // Three times are left, which the chips can show in full, so the counter is empty again.
        EXPECT_EQ(f->counterText(), QString());
        EXPECT_EQ(f->chips().at(1)->findChild<QLabel*>("multipleTimeChipText")->text(), QStringLiteral("09:00"));
        delete f;
    }
}

TEST_F(DateTimeFieldsTest, MultipleTimesStartFromTheGivenListOnly) {
    const std::vector<DateTime> start{DateTime::local(2024, 5, 17, 7, 0)};
    auto* f = place(new AppChooseMultipleTime({.label = "", .selectedTimes = start}));
    EXPECT_EQ(f->findChild<FieldLabel*>(), nullptr);
    // A given list is taken over as it stands, with no entry added for the present time.
    EXPECT_EQ(f->times(), start);
    EXPECT_EQ(f->chips().size(), 1);
}

} // namespace his
