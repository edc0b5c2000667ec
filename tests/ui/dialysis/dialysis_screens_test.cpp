// The dialysis screens driven through their widgets: the dashboard's day stepper and counters,
// the tables' columns and settings keys, the notes dialog, the examination's sample rows and
// card popups, and the two card forms.
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/delay_timer.h"
#include "core/day_service/dialysis_records.h"
#include "core/store/translator.h"
#include "support/settle.h"
#include "support/table_cells.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/dialysis/dialysis_cards.h"
#include "ui/dialysis/dialysis_examination.h"
#include "ui/dialysis/dialysis_list_screens.h"
#include "ui/dialysis/dialysis_tables.h"

namespace his {
namespace {
namespace dialysis_ui_test {

using Column = std::tuple<int, std::string, std::string>;  // id, key, heading

// Checks the dialysis dashboard, tables, examination and card forms by clicking their widgets and
// comparing columns, rows and popups. Much of it proves that nothing is stored: tables stay at
// their row counts, and saving or applying brings up a notice instead. Dialogs and pickers are
// top-level surfaces found by object name, so one left open could be mistaken for the next. Tests
// that depend on today's date fix the clock before building the screen, and the suggestion test
// also moves its timers by hand. Column lists are flattened into tuples so that a whole table
// compares in one step.
std::vector<Column> columnsOf(const AppTableMeta& meta) {
    std::vector<Column> columns;
    for (const NumberedColumn& c : meta.columns) columns.emplace_back(c.number, c.column.key, c.column.label);
    return columns;
}

// Collects the steps that the tests repeat: show a screen, find an open surface, click, run a menu
// entry. The lookups tolerate null, so a missing widget shows up as a failed expectation.
class DialysisScreensTest : public test::WidgetFixture {
protected:
    // The pause is static and shared by the solid buttons. With zero, clicks that follow one
    // another closely are not held up by it.
    void SetUp() override {
        WidgetFixture::SetUp();
        AppSolidButton::setPauseMs(0);
    }
    // Surfaces are top-level widgets, so a test that stops early can leave one behind, and a later
    // surface() call would find it by name. They are left and settled before the base class takes
    // the window down; the shared pause is restored last.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<ModalSurface*>(w); s && s->isVisible()) s->leave();
        test::settle();
        WidgetFixture::TearDown();
        AppSolidButton::setPauseMs(1000);
    }
    // Does not set a parent, unlike a plain new would need: the callers pass window() to the
    // constructor.
    template <class W> W* show(W* widget) {
        widget->resize(1280, 760);
        widget->show();
        test::settle();
        return widget;
    }
    // Settles first, so it can follow a click directly. It finds shown surfaces, and nullptr is a
    // useful answer: the tests use it to prove that a dialog has closed.
    static ModalSurface* surface(const char* name) {
        test::settle();
        return test::shownTopLevel<ModalSurface>(QString::fromLatin1(name));
    }
    // Takes the result of child() directly: a widget that was not found becomes a reported
    // failure, not a click on null.
    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    // Passes a null parent on as null, so lookups can be nested without a check at each level.
    template <class T = QWidget> static T* child(QWidget* in, const QString& name) {
        return in ? in->findChild<T*>(name) : nullptr;
    }
    // Runs a row menu's entry of that label, as the table does with the chosen entry.
    static void choose(const std::vector<AppTableCellActionMeta>& entries, const char* label) {
        for (const auto& entry : entries)
            if (entry.label == label) {
                // The handler gets an empty row, so the entries tested here must work without any
                // row data.
                entry.onTap(TableRow());
                test::settle();
                return;
            }
        // Reached when no label matched, since a match returns from inside the loop.
        FAIL() << "no entry " << label;
    }
    // A missing surface or label gives an empty string, so the comparison in the test fails
    // instead of crashing.
    static QString popupText(ModalSurface* s) {
        auto* text = s ? s->findChild<QLabel*>(QStringLiteral("popupText")) : nullptr;
        return text ? text->text() : QString();
    }
};

TEST_F(DialysisScreensTest, TheDashboardShowsTodayAndStepsByExactlyADayBothWays) {
    // The seconds and milliseconds are there on purpose: stepping forth and back must return to
    // this very moment, not merely to the same day. The first of March in a leap year also makes
    // the step back cross into 29 February.
    const DateTime now = DateTime::local(2024, 3, 1, 9, 30, 15, 250);
    ScopedClock clock(now);
    // The day in the language's day pattern: "MM-р сарын dd, yyyy" in Mongolian.
    Translator::instance().install("mn", {{"Date_pattern_day", QString::fromUtf8("MM-р сарын dd, yyyy")}});
    // Set before the dashboard is built, so its first label already uses the installed pattern.
    Translator::instance().setLanguage("mn");
    auto* screen = show(new DialysisDashboardScreen(window()));
    EXPECT_EQ(screen->date(), now);
    EXPECT_EQ(screen->dateChange()->dateLabel()->text(), QString::fromUtf8("03-р сарын 01, 2024"));
    // Exactly four counters, each at "0", as no source of figures stands behind them.
    ASSERT_EQ(screen->counters().size(), 4u);
    for (InfoCard* card : screen->counters()) EXPECT_EQ(card->valueLabel()->text(), QStringLiteral("0"));
    // Previous: 24 hours back, over the month's end; next returns to the same moment.
    click(screen->dateChange()->backButton());
    // 1 March 09:30:15.250 less 86400 seconds is 29 February at the same time.
    EXPECT_EQ(screen->date(), now.addSeconds(-86400));
    EXPECT_EQ(screen->dateChange()->dateLabel()->text(), QString::fromUtf8("02-р сарын 29, 2024"));
    click(screen->dateChange()->onButton());
    EXPECT_EQ(screen->date(), now);
    // Called directly this time: it moves the date one day on, just as the next button did.
    screen->addDate();
    EXPECT_EQ(screen->date(), now.addSeconds(86400));
    EXPECT_EQ(screen->dateChange()->dateLabel()->text(), QString::fromUtf8("03-р сарын 02, 2024"));
    // The two session panels and the patient table hold no rows.
    EXPECT_EQ(screen->findChildren<DialysisSessionTable*>().size(), 2);
    for (auto* t : screen->findChildren<DialysisSessionTable*>()) EXPECT_EQ(t->table()->model().rowCount(), 0);
    ASSERT_NE(screen->findChild<DialysisPatientTable*>(), nullptr);
    EXPECT_EQ(screen->findChild<DialysisPatientTable*>()->table()->model().rowCount(), 0);
}

TEST_F(DialysisScreensTest, TablesHaveTheirColumnsIdsAndSettingsKeysAndNoRowsWhateverTheyAreAsked) {
    auto* appointment = show(new DialysisAppointment(window()));
    auto* patient = show(new DialysisPatient(window()));
    auto* session = show(new DialysisSession(window()));
    // Fixed before the examination is built, because its sample rows are dated from the clock.
    ScopedClock clock(DateTime::local(2024, 3, 1, 9, 30));
    auto* exam = show(new DialysisExamination(window()));
    // One table's expected setup. The bare pointer stays valid because the screens shown above
    // outlive the cases. A key of nullopt means that the table has no settings key.
    struct Case {
        const char* name;
        const AppTableMeta* meta;
        std::optional<std::string> key;
        std::vector<Column> columns;
    };
    // Columns stand in display order, and the id is not a position: the session table puts id 4
    // before 2, the appointment table has no 4, and the examination tables go from 3 to 6. Whoever
    // reorders columns has to move the id along with its column.
    const Case cases[] = {
        {"appointment", appointment->meta().get(), std::nullopt,
         {{0, "id", "#"}, {1, "date", "Date"}, {2, "name", "Patient_name"}, {3, "patientId", "Patient_Id"},
          {5, "age", "Age"}, {6, "gender", "Gender"}, {7, "dialysisType", "Dialysis_type"},
          {8, "sessionType", "Session_type"}, {9, "", ""}, {10, "", ""}, {11, "", ""}}},
        {"patient", patient->table()->meta().get(), "dialysis_patient_table",
         {{0, "id", "#"}, {1, "nationalID", "National_ID"}, {2, "lastName", "Last_name"}, {3, "firstName", "First_name"},
          {4, "dateOfBirth", "dateOfBirth"}, {5, "age", "Age"}, {6, "gender", "Gender"}, {7, "healthID", "healthID"},
          {8, "diagnosis", "Diagnosis"}, {9, "doctorName", "Doctor"}, {10, "service", "Service"},
          {11, "episodeOfCareStatus", "Episode"}, {12, "endDate", "endDate"}, {13, "startDate", "startDate"},
          {14, "", ""}, {15, "", ""}, {16, "", ""}}},
        {"session", session->table()->meta().get(), "dialysis_session_table",
         {{0, "id", "#"}, {1, "date", "Date"}, {4, "patientID", "Patient ID"}, {2, "lastName", "Last_name"},
          {3, "firstName", "First_name"}, {5, "age", "Age"}, {6, "gender", "Gender"}, {7, "department", "Department"},
          {8, "dialysisType", "Dialysis Type"}, {9, "notes", "Note"}, {10, "", ""}, {11, "", ""}, {12, "", ""}}},
        {"records", exam->recordTable()->meta().get(), "dialiysis_patient_records",
         {{0, "date", "Date"}, {1, "name", "Patient Name"}, {2, "record", "Record"}, {3, "createdBy", "Created By"},
          {6, "", ""}, {7, "", ""}, {8, "", ""}}},
        {"checklist", exam->checklistTable()->meta().get(), "dialysis_daily_checklist",
         {{0, "date", "Date"}, {1, "name", "Patient Name"}, {2, "parameters", "Parameters"},
          {3, "recordedBy", "Recorded By"}, {6, "", ""}, {7, "", ""}, {8, "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares number, order, ids, keys and headings at once, including the columns whose key
        // and heading are empty.
        EXPECT_EQ(columnsOf(*c.meta), c.columns);
        EXPECT_EQ(c.meta->tableKey, c.key);
        EXPECT_EQ(c.meta->itemCount, 10);
        EXPECT_TRUE(c.meta->showSearch);
        EXPECT_TRUE(c.meta->showPagination);
        EXPECT_FALSE(c.meta->showSummary);
    }
    // The appointment table is the one checked for having no row actions.
    EXPECT_FALSE(appointment->meta()->rowActions);
    // The model counts sections by position. In the patient table ids and positions agree, so
    // section 8 is the column with id 8.
    EXPECT_EQ(patient->table()->table()->model().headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Diagnosis"));
    // No rows, also after a page turn or a search.
    for (AppTable* t : {appointment->table(), patient->table()->table(), session->table()->table()}) {
        EXPECT_EQ(t->model().rowCount(), 0);
        // A page turn and a filter are the two requests that could bring rows in. The filter names
        // "lastName" even for the appointment table, which has no such column, and that must do no
        // harm.
        t->holder().onChangePage(1);
        t->holder().onChangeFilter("lastName", QStringLiteral("Bat"), "LI");
        test::settle();
        EXPECT_EQ(t->model().rowCount(), 0);
    }
}

TEST_F(DialysisScreensTest, RowMenusOpenTheNotesDialogWhichKeepsNothingAndTheRecordWithoutAVisit) {
    const auto patientMenu = dialysisRowActions(DialysisRowMenu::patient, window());
    const auto sessionMenu = dialysisRowActions(DialysisRowMenu::session, window());
    std::vector<std::string> labels;
    // An entry without a label would turn up as an empty string in the comparison and not be
    // skipped.
    for (const auto& e : patientMenu) labels.push_back(e.label.value_or(""));
    EXPECT_EQ(labels, (std::vector<std::string>{"Enroll", "View", "Update", "Cancel"}));
    labels.clear();
    for (const auto& e : sessionMenu) {
        labels.push_back(e.label.value_or(""));
        // The entries of the session menu share one icon, so they differ by label alone.
        EXPECT_EQ(e.icon, dialysis_glyph::kMenuEntry);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Examination", "View", "Update", "Cancel", "Make_appointment",
                                                "Finish for today", "Discharge"}));

    // "Apply" leaves the dialog open under the notice that nothing was recorded; "Ok" closes both.
    choose(sessionMenu, "Finish for today");
    ModalSurface* notes = surface("dialysisNotesDialog");
    ASSERT_NE(notes, nullptr);
    auto* input = child<AppInputField>(notes, QStringLiteral("dialysisNotesInput"));
    ASSERT_NE(input, nullptr);
    // Text is entered so that the later check for an empty dialog has something to disprove.
    input->editor()->setText(QStringLiteral("Patient tired after the session"));
    click(child(notes, QStringLiteral("popupSubmit")));
    ModalSurface* notice = surface("dialysisNotRecorded");
    ASSERT_NE(notice, nullptr);
    // The notes dialog must still be there beneath the notice; confirming the notice is what takes
    // both away.
    EXPECT_NE(surface("dialysisNotesDialog"), nullptr);
    EXPECT_EQ(popupText(notice), QStringLiteral("Dialysis_nothing_recorded"));
    click(child(notice, QStringLiteral("popupConfirm")));
    EXPECT_EQ(surface("dialysisNotRecorded"), nullptr);
    EXPECT_EQ(surface("dialysisNotesDialog"), nullptr);
    // A new dialog starts empty; its close icon closes it alone.
    choose(patientMenu, "Update");
    notes = surface("dialysisNotesDialog");
    ASSERT_NE(notes, nullptr);
    // The text applied earlier must not come back, even though the dialog is now opened from the
    // other menu.
    EXPECT_EQ(child<AppInputField>(notes, QStringLiteral("dialysisNotesInput"))->text(), QString());
    click(child(notes, QStringLiteral("popupClose")));
    EXPECT_EQ(surface("dialysisNotesDialog"), nullptr);

    // "Enroll" and "Examination" answer with the info popup "Not_found_visit".
    for (const auto* menu : {&patientMenu, &sessionMenu}) {
        choose(*menu, menu == &patientMenu ? "Enroll" : "Examination");
        ModalSurface* info = surface("customSmallPopUp");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(popupText(info), QStringLiteral("Not_found_visit"));
        // Both passes look for the same surface name, so the first popup has to go before the
        // second entry is chosen.
        info->leave();
        test::settle();
    }
}

TEST_F(DialysisScreensTest, TheExaminationShowsSixSampleRowsEachThatNoCardOrIconChanges) {
    useShippedTexts();  // the sample rows' texts are the tables'
    const DateTime made = DateTime::local(2024, 3, 1, 9, 30, 5);
    // The sample rows take their date from the clock, so it has to be fixed before the examination
    // is created.
    ScopedClock clock(made);
    auto* exam = show(new DialysisExamination(window()));
    // The rows need not be there as soon as the screen is shown, so the model is polled for up to
    // three seconds before the lists are read.
    ASSERT_TRUE(test::waitFor([&] { return exam->recordTable()->table()->model().rowCount() == 6; }, 3000));
    ASSERT_TRUE(test::waitFor([&] { return exam->checklistTable()->table()->model().rowCount() == 6; }, 3000));
    ASSERT_EQ(exam->records().size(), 6u);
    ASSERT_EQ(exam->checklist().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // The texts count from 1 while the rows count from 0: row 0 is "Patient Name 1", row 5 is
        // "Patient Name 6".
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(exam->records()[i].name, "Patient Name " + n);
        EXPECT_EQ(exam->records()[i].record, "Record " + n);
        EXPECT_EQ(exam->checklist()[i].name, "Patient Name " + n);
        EXPECT_EQ(exam->checklist()[i].recordedBy, "Doctor Name " + n);
        EXPECT_EQ(exam->records()[i].date, made);
        EXPECT_EQ(exam->checklist()[i].date, made);
        EXPECT_FALSE(exam->records()[i].voided);
    }
    // Six rows at ten to a page make a single page.
    EXPECT_EQ(exam->recordTable()->table()->holder().totalPage(), 1);
    // The rows carry their date as ISO text: the examination's date and time cells show it, and a
    // date cell shows its day.
    EXPECT_EQ(test::cellOf(exam->checklistTable()->table()->model(), 0, "date").toString(),
              QStringLiteral("2024-03-01 09:30"));
    {
        using R = DialysisChecklistTableModel;
        // A separate table over the same kind of row, with its column typed as a date: the type
        // decides what is shown, so 09:30 disappears and the day stays.
        auto meta = std::make_shared<AppTableMeta>();
        meta->columns = {{0, recordColumn<R>("date", "Date", &R::date, EnumTableColumnType::date)}};
        AppTable::Options options;
        options.rows = {TableRow::of(exam->checklist().front())};
        // A stack object with a parent: it is destroyed at the end of this block and detaches
        // itself from the window before the test goes on.
        AppTable dated(meta, std::move(options), window());
        EXPECT_EQ(test::cellOf(dated.model(), 0, "date").toString(), QStringLiteral("2024-03-01"));
    }
    auto* banner = child<QLabel>(exam, QStringLiteral("dialysisSampleBanner"));
    ASSERT_NE(banner, nullptr);
    // The banner marks the rows as samples, so it has to be visible and not merely present.
    EXPECT_TRUE(banner->isVisible());

    // A row's icons change nothing.
    const auto icons = exam->recordTable()->findChildren<AppIconButton*>(QStringLiteral("dialysisRowButton"));
    // Asserted before front(), which needs at least one icon.
    ASSERT_FALSE(icons.empty());
    click(icons.front());
    EXPECT_EQ(exam->recordTable()->table()->model().rowCount(), 6);

    // Save and Clear close each card's popup; the tables keep their rows; a reopened card is empty.
    struct Case {
        DialysisExaminationTable* table;
        const char* popup;
        const char* field;
        const char* closer;
    };
    // The control card runs twice, first closed by Clear and then by Save. The second opening thus
    // checks that the text left in the first is gone.
    for (const Case& c : {Case{exam->recordTable(), "dialysisTreatmentCardPopup", "dialysisCard_Comment", "popupSave"},
                          Case{exam->checklistTable(), "dialysisControlCardPopup", "dialysisCard_Comment", "popupClear"},
                          Case{exam->checklistTable(), "dialysisControlCardPopup", "dialysisCard_Comment", "popupSave"}}) {
        SCOPED_TRACE(std::string(c.popup) + " " + c.closer);
        click(child(c.table->table(), QStringLiteral("appTableAction")));
        ModalSurface* popup = surface(c.popup);
        ASSERT_NE(popup, nullptr);
        auto* comment = child<AppInputField>(popup, QString::fromLatin1(c.field));
        ASSERT_NE(comment, nullptr);
        // Checked before typing: on a reopened card this is where "kept?" from the pass before
        // would show up.
        EXPECT_EQ(comment->text(), QString());
        comment->editor()->setText(QStringLiteral("kept?"));
        click(child(popup, QString::fromLatin1(c.closer)));
        EXPECT_EQ(surface(c.popup), nullptr);
        ModalSurface* notice = surface("dialysisNotRecorded");
        // Save has to say that nothing was recorded, while Clear closes without a notice.
        EXPECT_EQ(notice != nullptr, std::string(c.closer) == "popupSave");
        // The notice is confirmed here so that the next pass starts without an open surface.
        if (notice) click(child(notice, QStringLiteral("popupConfirm")));
        EXPECT_EQ(exam->recordTable()->table()->model().rowCount(), 6);
        EXPECT_EQ(exam->checklistTable()->table()->model().rowCount(), 6);
    }
}

TEST_F(DialysisScreensTest, CardSuggestionsOfferTheSameFourItemsAndAChoiceIsWritten) {
    // Created before the card, so the delay between typing and the search runs on timers that the
    // test moves itself and no real time is spent waiting.
    ManualTimers timers;
    auto* card = show(new TreatmentCard(window()));
    auto* sign = child<AppAutoCompleteAsync>(card, QStringLiteral("dialysisCard_sign"));
    ASSERT_NE(sign, nullptr);
    // Joins label and value, such as "Sign 1=0", so one comparison covers both and their order.
    const auto labels = [](const AppAutoCompleteAsync* field) {
        QStringList out;
        for (const auto& item : field->suggestions()) out << item.label + QLatin1Char('=') + item.value;
        return out;
    };
    // The values count from 0 and the labels from 1, so a mix-up of the two would show.
    const QStringList four{"Sign 1=0", "Sign 2=1", "Sign 3=2", "Sign 4=3"};
    sign->input()->setFocus();
    // Text that fits no item, a number beyond the list and no text at all: the same four come back
    // each time, so the typed text does not filter.
    for (const char* typed : {"zz", "Sign 9", ""}) {
        SCOPED_TRACE(typed);
        // Select and Backspace remove what the pass before typed. For the empty text this is the
        // whole edit.
        sign->input()->selectAll();
        QTest::keyClick(sign->input(), Qt::Key_Backspace);
        QTest::keyClicks(sign->input(), QString::fromUtf8(typed));
        // The suggestions are fetched after a pause in typing; moving the timers by 400 ms lets
        // that pause run out.
        timers.advance(std::chrono::milliseconds(400));
        test::settle();
        EXPECT_EQ(labels(sign), four);
    }
    // Index 2 is "Sign 3=2". The field takes the label and not the value 2.
    sign->choose(sign->suggestions()[2]);
    test::settle();
    EXPECT_EQ(sign->text(), QStringLiteral("Sign 3"));
    // The card stores the text under the bare name "sign"; the prefix "dialysisCard_" belongs to
    // the widget's object name.
    EXPECT_EQ(card->text(QStringLiteral("sign")), QStringLiteral("Sign 3"));
    // Another source of the card, whatever was typed.
    auto* heparin = child<AppAutoCompleteAsync>(card, QStringLiteral("dialysisCard_heparin"));
    ASSERT_NE(heparin, nullptr);
    heparin->input()->setFocus();
    QTest::keyClicks(heparin->input(), QStringLiteral("5000"));
    timers.advance(std::chrono::milliseconds(400));
    test::settle();
    // The list belongs to the field: the same card offers heparin items here, again without regard
    // to the typed 5000.
    EXPECT_EQ(labels(heparin), (QStringList{"Heparin 1=0", "Heparin 2=1", "Heparin 3=2", "Heparin 4=3"}));
    // A new card starts empty.
    auto* fresh = show(new TreatmentCard(window()));
    // The first card still exists and holds "Sign 3", so an empty field shows that the two cards
    // share no state.
    EXPECT_EQ(fresh->text(QStringLiteral("sign")), QString());
}

TEST_F(DialysisScreensTest, ControlCardDatesAreIndependentADismissalClearsAndTheDiagnosisDateHintIsToday) {
    // Fixes today before the card is built. Both the hint of the diagnosis date and the month in
    // which the pickers open follow from it.
    ScopedClock clock(DateTime::local(2024, 5, 17, 10, 30));
    auto* card = show(new ControlCard(window()));
    auto* diagnosisDate = child<AppInputField>(card, QStringLiteral("dialysisCard_Diagnosis_date"));
    ASSERT_NE(diagnosisDate, nullptr);
    ASSERT_NE(diagnosisDate->editor()->lineEdit(), nullptr);
    // The date is a placeholder, so it is a hint and not a value of the field.
    EXPECT_EQ(diagnosisDate->editor()->lineEdit()->placeholderText(), QStringLiteral("2024-05-17"));
    EXPECT_EQ(child<AppInputField>(card, QStringLiteral("dialysisCard_Diagnosis"))->editor()->lineEdit()->placeholderText(),
              QStringLiteral("I15"));

    // Opens the named field's picker and clicks a day of the month on show, which is May 2024
    // here. If no button carries that day nothing is clicked, and the date checks after the call
    // fail.
    const auto pick = [&](const char* name, int day) {
        auto* field = child<AppDatePicker>(card, QString::fromLatin1(name));
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field->box(), Qt::LeftButton);
        ModalSurface* s = surface("datePickerSurface");
        ASSERT_NE(s, nullptr);
        for (auto* b : s->findChildren<QAbstractButton*>(QStringLiteral("datePickerDay")))
            if (b->property("value").toInt() == day) {
                QTest::mouseClick(b, Qt::LeftButton);
                // Stops after the click, because choosing a day can close the picker and take the
                // remaining buttons with it.
                break;
            }
        test::settle();
    };
    pick("dialysisCardDate_badStart1", 3);
    pick("dialysisCardDate_badStart2", 20);
    // Each field keeps its own day, at midnight: the second choice must not overwrite the first.
    EXPECT_EQ(card->date(QStringLiteral("badStart1")), DateTime::local(2024, 5, 3));
    EXPECT_EQ(card->date(QStringLiteral("badStart2")), DateTime::local(2024, 5, 20));
    EXPECT_EQ(child<AppDatePicker>(card, QStringLiteral("dialysisCardDate_badStart1"))->text(), QStringLiteral("2024-05-03"));
    // Dismissing the second picker clears only the second date.
    auto* second = child<AppDatePicker>(card, QStringLiteral("dialysisCardDate_badStart2"));
    QTest::mouseClick(second->box(), Qt::LeftButton);
    ModalSurface* s = surface("datePickerSurface");
    ASSERT_NE(s, nullptr);
    // A point near the surface's corner lies outside the calendar, so the click counts as a
    // dismissal.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(3, 3));
    test::settle();
    // Dismissing counts as choosing no date: the 20th is removed and not kept, and the field's
    // text goes with it.
    EXPECT_EQ(card->date(QStringLiteral("badStart2")), std::nullopt);
    EXPECT_EQ(second->text(), QString());
    EXPECT_EQ(card->date(QStringLiteral("badStart1")), DateTime::local(2024, 5, 3));
}

} // namespace dialysis_ui_test
} // namespace
} // namespace his
